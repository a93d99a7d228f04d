/*
 * A dialog frame listens to itself and closes through its frame manager. When it has a name, it
 * runs show and hide effects from the effects manager. EndDialog stores the code, then closes at
 * once or lets the effect hide first. StopEffects clears the pointer before calling Stop, so a
 * re-entrant call finds no effect.
 */
#include "Framework/Widget/Dialog.h"

#include <utility>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Widget/DialogEffects.h"
#include "Framework/Widget/DialogEffectsManager.h"
#include "Framework/Widget/FrameManager.h"

namespace widget {

Dialog::Dialog(std::string name) : WidgetHitTestListener(this), mName(std::move(name)) {
  SetListener(this, true);
  GetLayer()->SetListener(static_cast<WidgetHitTestListener*>(this));
}

Dialog::~Dialog() { StopEffects(); }

void Dialog::StopEffects() {
  if (DialogEffects* effects = mEffects) {
    mEffects = nullptr;
    effects->Stop();
  }
}

QSResultEnum Dialog::Close() {
  FrameManager* manager = GetManager();
  if (!manager) {
    QS_LOG(L"dialog %s: closed while not shown\n") << base::Utf8ToWide(mName);
    return QS_FAIL;
  }
  // The low byte of the end code decides RemoveFrame's second argument: code 0x100 gives false,
  // and 0x101 gives true.
  return manager->RemoveFrame(this, (mEndCode & 0xFFu) != 0, true);
}

QSResultEnum Dialog::EndDialog(int code) {
  mEndCode = static_cast<std::uint32_t>(code);
  return mEffects ? mEffects->Hide() : Close();
}

QSResultEnum Dialog::SetEffects(DialogEffects* effects) {
  StopEffects();
  // Without an effect, OnShown runs at once.
  if (!effects) return OnShown();
  FrameManager* manager = GetManager();
  if (!manager) {
    QS_LOG(L"dialog %s: an effect given while not shown is dropped\n") << base::Utf8ToWide(mName);
    // The dialog takes over the effect, so one that cannot be attached is deleted here.
    delete effects;
    return QS_FAIL;
  }
  mEffects = effects;
  effects->SetTarget(this);
  manager->AddChild(effects);
  return effects->Show();
}

QSResultEnum Dialog::OnShow(FrameManager*) {
  if (mName.empty()) return SetEffects(nullptr);
  DialogEffects* effects = nullptr;
  if (DialogEffectsManager::Instance()->GetEffects(this, effects) != QS_OK) {
    // Failing the show would leave a disabled modal dialog that nothing can close.
    QS_LOG(L"dialog %s: shown without its effect\n") << base::Utf8ToWide(mName);
    effects = nullptr;
  }
  return SetEffects(effects);
}

QSResultEnum Dialog::OnDetach() {
  StopEffects();
  return QS_OK;
}

}  // namespace widget
