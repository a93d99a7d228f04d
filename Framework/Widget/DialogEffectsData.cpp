/*
 * Reads animation effect definitions from XML and makes effects from them. LoadAnim fetches an
 * animation through the resource manager, gives it the effects manager's renderer and loads it if
 * needed. A preloading definition keeps both handles, and every effect made from it shares them;
 * otherwise each effect loads by name when attached.
 */
#include "Framework/Widget/DialogEffectsData.h"

#include <tinyxml2.h>

#include "Core/Animation/AnimData.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Resource/ResourceManager.h"
#include "Framework/Widget/DialogAnimEffects.h"
#include "Framework/Widget/DialogEffectsManager.h"

namespace widget {

QSResultEnum DialogAnimEffectsData::LoadAnim(const std::wstring& name, resource::ResourcePtr& out) {
  resource::ResourcePtr handle = resource::ResourceManager::Get<animation::AnimData>(name);
  auto* data = handle.As<animation::AnimData>();
  if (!data) {
    QS_LOG(L"dialog effect: no animation %s\n") << name;
    return QS_FAIL;
  }
  // The renderer is set before Load so the meshes load with it; it is set even on an animation
  // that is already loaded.
  data->SetRender(DialogEffectsManager::Instance()->GetRender());
  if (!data->IsLoaded()) {
    if (const QSResultEnum result = data->Load(); result != QS_OK) return result;
  }
  // The caller's handle is written only on success; on any failure it keeps its old value.
  out = std::move(handle);
  return QS_OK;
}

QSResultEnum DialogAnimEffectsData::Read(const tinyxml2::XMLElement* element) {
  const char* show = element->Attribute("show_anim_data");
  const char* hide = element->Attribute("hide_anim_data");
  if (!show || !hide) {
    QS_LOG(L"dialog effect %s: needs show_anim_data and hide_anim_data\n")
        << base::Utf8ToWide(element->Attribute("name") ? element->Attribute("name") : "");
    return QS_FAIL;
  }
  mShowName = base::Utf8ToWide(show);
  mHideName = base::Utf8ToWide(hide);
  // Only the attribute's presence counts; its value is not read.
  if (element->Attribute("preload")) {
    mPreload = true;
    if (const QSResultEnum r = LoadAnim(mShowName, mShow); r != QS_OK) return r;
    if (const QSResultEnum r = LoadAnim(mHideName, mHide); r != QS_OK) return r;
  }
  return QS_OK;
}

QSResultEnum DialogAnimEffectsData::CreateEffects(Dialog* dialog, std::unique_ptr<DialogEffects>& out) {
  auto effects = std::make_unique<DialogAnimEffects>();
  if (const QSResultEnum result = effects->Attach(dialog, *this); result != QS_OK) {
    // Clearing the target first makes the destructor's ForgetTarget leave the dialog's effect
    // pointer alone when the failed effect is destroyed.
    effects->SetTarget(nullptr);
    return result;
  }
  out = std::move(effects);
  return QS_OK;
}

}  // namespace widget
