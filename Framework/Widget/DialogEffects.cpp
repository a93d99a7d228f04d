/*
 * Base effect task that keeps the dialog's effect pointer consistent; forgetting clears it only
 * when it still names this effect.
 */
#include "Framework/Widget/DialogEffects.h"

#include "Framework/Widget/Dialog.h"

namespace widget {

DialogEffects::DialogEffects() : base::Task(true, false, true, false) {}

DialogEffects::~DialogEffects() { ForgetTarget(); }

void DialogEffects::ForgetTarget() {
  if (mTarget && mTarget->mEffects == this) mTarget->mEffects = nullptr;
  mTarget = nullptr;
}

void DialogEffects::Stop() {
  FinishAll();
  mTarget = nullptr;
}

}  // namespace widget
