/*
 * Plays a dialog's show and hide animations as a task. Attach takes both animations; Show or Hide
 * builds a layer animation for the single object on the dialog's layer, and each update advances
 * its time until the animation's end. When the show finishes, the dialog's OnShown runs and any
 * hide asked for meanwhile starts. When the hide finishes, the effect lets go of the dialog,
 * finishes its task and then closes the dialog. Attach must come before Show, since Start fails
 * without a target and an animation object.
 */
#include "Framework/Widget/DialogAnimEffects.h"

#include "Core/Animation/AnimData.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Framework/Animation/LayerAnim.h"
#include "Framework/Widget/Dialog.h"
#include "Framework/Widget/DialogEffectsData.h"

namespace widget {

DialogAnimEffects::DialogAnimEffects() = default;

DialogAnimEffects::~DialogAnimEffects() = default;

// With preload the definition's loaded handles are shared; otherwise both are loaded by name here,
// and a failed load returns its result before the object check runs.
QSResultEnum DialogAnimEffects::Attach(Dialog* dialog, const DialogAnimEffectsData& data) {
  SetTarget(dialog);
  if (data.IsPreload()) {
    mShow = data.GetShow();
    mHide = data.GetHide();
  } else {
    if (const QSResultEnum r = DialogAnimEffectsData::LoadAnim(data.GetShowName(), mShow); r != QS_OK) return r;
    if (const QSResultEnum r = DialogAnimEffectsData::LoadAnim(data.GetHideName(), mHide); r != QS_OK) return r;
  }
  const auto* show = mShow.As<animation::AnimData>();
  const auto* hide = mHide.As<animation::AnimData>();
  // Start reads only object 0, so this check makes sure that object exists and is the whole
  // animation.
  if (!show || !hide || !show->IsLoaded() || !hide->IsLoaded() || show->GetObjectCount() != 1 ||
      hide->GetObjectCount() != 1) {
    QS_LOG(L"dialog effect %s, %s: each animation must hold exactly one object\n")
        << data.GetShowName() << data.GetHideName();
    return QS_FAIL;
  }
  return QS_OK;
}

QSResultEnum DialogAnimEffects::Start(const resource::ResourcePtr& data, State state) {
  const auto* anim = data.As<animation::AnimData>();
  const animation::AnimObject* object = anim ? anim->GetObject(0) : nullptr;
  // Fails without an object or without a target; the state is left as it was.
  if (!object || !mTarget) return QS_FAIL;
  // Replaces any layer animation still held; the previous one is destroyed here.
  mAnim = std::make_unique<animation::LayerAnim>(mTarget->GetLayer(), object);
  mTime = anim->GetStartTime();
  mEnd = anim->GetEndTime();
  // Poses the layer at the start time at once, so nothing shows an earlier pose before the first
  // update.
  mAnim->Update(mTime);
  mState = state;
  return QS_OK;
}

QSResultEnum DialogAnimEffects::Show() { return Start(mShow, Showing); }

QSResultEnum DialogAnimEffects::Hide() {
  // Showing is not cut short: the flag makes OnUpdate start the hide once the show has reached its
  // end.
  if (mState == Showing) {
    mHideRequested = true;
    return QS_OK;
  }
  return Start(mHide, Hiding);
}

void DialogAnimEffects::Stop() {
  mAnim.reset();
  DialogEffects::Stop();
}

QSResultEnum DialogAnimEffects::OnUpdate(float dt) {
  // Idle, Shown and Hidden have nothing to play.
  if (mState != Showing && mState != Hiding) return QS_OK;
  if (!mAnim) return QS_OK;
  mTime += dt;
  // Clamped so the last pose is exactly the end one: with end 1.0, time 0.9 and dt 0.2 give 1.1,
  // which becomes 1.0.
  const bool finished = mTime >= mEnd;
  if (finished) mTime = mEnd;
  mAnim->Update(mTime);
  if (!finished) return QS_OK;
  mAnim.reset();
  if (mState == Showing) {
    mState = Shown;
    QSResultEnum result = mTarget ? mTarget->OnShown() : QS_OK;
    // Hide runs in any case; its result replaces OnShown's only when OnShown returned QS_OK.
    if (mHideRequested) {
      mHideRequested = false;
      if (const QSResultEnum hidden = Hide(); result == QS_OK) result = hidden;
    }
    return result;
  }
  mState = Hidden;
  Dialog* dialog = mTarget;
  ForgetTarget();  // Close may destroy the dialog before this task goes
  // The task is finished before Close, and the dialog is reached through the local copy because
  // mTarget is already cleared.
  FinishAll();
  return dialog ? dialog->Close() : QS_OK;
}

}  // namespace widget
