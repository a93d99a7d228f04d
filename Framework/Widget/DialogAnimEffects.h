#pragma once

#include <memory>

#include "Core/Resource/ResourcePtr.h"
#include "Framework/Widget/DialogEffects.h"

namespace animation {
class LayerAnim;
}

namespace widget {

class DialogAnimEffectsData;

// Shows a dialog by playing the show animation on its root layer and hides it by playing
// the hide animation; each animation holds exactly one object.
class DialogAnimEffects : public DialogEffects {
 public:
  enum State : int { Idle = 0, Showing = 1, Shown = 2, Hiding = 3, Hidden = 4 };

  DialogAnimEffects();
  ~DialogAnimEffects() override;

  // Takes the definition's animations (loading them unless preloaded); QS_FAIL, logged, unless
  // both are there with one object each.
  QSResultEnum Attach(Dialog* dialog, const DialogAnimEffectsData& data);

  QSResultEnum Show() override;
  // While showing, only remembered: the hide starts once showing has finished.
  QSResultEnum Hide() override;
  // Also drops a running animation: its layer may go with the dialog.
  void Stop() override;

  State GetState() const { return mState; }
  bool IsHideRequested() const { return mHideRequested; }
  float GetTime() const { return mTime; }
  const animation::LayerAnim* GetLayerAnim() const { return mAnim.get(); }

 protected:
  QSResultEnum OnUpdate(float dt) override;

 private:
  QSResultEnum Start(const resource::ResourcePtr& data, State state);

  resource::ResourcePtr mShow;
  resource::ResourcePtr mHide;
  State mState = Idle;
  std::unique_ptr<animation::LayerAnim> mAnim;
  float mTime = 0.0f;
  float mEnd = 0.0f;
  bool mHideRequested = false;
};

}  // namespace widget
