#pragma once

#include "Core/Base/Result.h"
#include "Core/Base/Task.h"

namespace widget {

class Dialog;

// A task that shows and hides a dialog through an animation, telling it when showing has
// finished (Dialog::OnShown) and when hiding has (Dialog::Close). It runs as an owned child
// task of the frame manager. This base animates nothing.
class DialogEffects : public base::Task {
 public:
  DialogEffects();
  // Clears the dialog's pointer to it.
  ~DialogEffects() override;

  virtual void SetTarget(Dialog* dialog) { mTarget = dialog; }
  virtual QSResultEnum Show() { return QS_OK; }
  virtual QSResultEnum Hide() { return QS_OK; }
  // Finishes the task and forgets the dialog.
  virtual void Stop();

  Dialog* GetTarget() const { return mTarget; }

 protected:
  // Clears the dialog's pointer to this effect and forgets the dialog: after Close the
  // dialog may be gone before the task is.
  void ForgetTarget();

  Dialog* mTarget = nullptr;
};

}  // namespace widget
