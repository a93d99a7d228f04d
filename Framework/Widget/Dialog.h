#pragma once

#include <cstdint>
#include <string>

#include "Framework/Widget/Frame.h"
#include "Framework/Widget/WidgetHitTestListener.h"
#include "Framework/Widget/WidgetListener.h"

namespace widget {

class DialogEffects;

// A frame that is its own listener, shown and hidden through the dialog effect its name
// selects. Without an effect it shows at once (OnShown while being shown) and closes at once
// on EndDialog.
class Dialog : public Frame, public WidgetListener, public WidgetHitTestListener {
 public:
  explicit Dialog(std::string name = {});
  // Stops a running effect.
  ~Dialog() override;

  // Called by the opener before showing.
  virtual QSResultEnum Init() { return QS_OK; }
  // Showing has finished.
  virtual QSResultEnum OnShown() { return QS_OK; }
  // Removes the dialog from its frame manager at its next update, destroying it when the
  // end code's low byte is not 0. QS_FAIL (logged) when it is not shown.
  virtual QSResultEnum Close();
  // Stores the code; the effect hides the dialog and closes it, or it closes now.
  virtual QSResultEnum EndDialog(int code);
  // Stops and forgets the current effect. A new one becomes a child task of the frame
  // manager and is shown; without one OnShown runs now. The dialog owns a new effect until
  // the frame manager takes it; one given while the dialog is not shown is deleted (QS_FAIL).
  virtual QSResultEnum SetEffects(DialogEffects* effects);

  // Looks the effect up by the dialog's name (none without a name) and sets it; an effect
  // that cannot be made is logged and the dialog shows without one.
  QSResultEnum OnShow(FrameManager* manager) override;
  // Stops a running effect.
  QSResultEnum OnDetach() override;

  const std::string& GetName() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }
  DialogEffects* GetEffects() const { return mEffects; }
  std::uint32_t GetEndCode() const { return mEndCode; }

 private:
  friend class DialogEffects;

  void StopEffects();

  std::string mName;
  DialogEffects* mEffects = nullptr;  // owned by the frame manager's task list
  std::uint32_t mEndCode = 0;
};

}  // namespace widget
