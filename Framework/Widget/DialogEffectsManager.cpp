/*
 * Holds the named effect definitions and the dialog-to-effect assignments read from XML, and makes
 * a new effect each time a dialog asks. Read builds each definition through the creator registered
 * under its element name, then records each dialog's effect name. GetEffects turns a dialog's name
 * into its effect name, then makes the effect from a definition of that name or, only when there
 * is none, from a factory of that name. Effect names are checked only there, so an assignment to
 * an unknown effect shows up when its dialog opens.
 */
#include "Framework/Widget/DialogEffectsManager.h"

#include <tinyxml2.h>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/MainLog.h"
#include "Core/Resource/ResourceManager.h"
#include "Framework/Widget/Dialog.h"
#include "Framework/Widget/DialogAnimEffects.h"
#include "Framework/Widget/DialogEffectsData.h"

namespace widget {

DialogEffectsManager::DialogEffectsManager() {
  // A child of "Data" named "Anim" is read as a DialogAnimEffectsData.
  mCreators.emplace("Anim", std::make_unique<DialogEffectsDataCreator<DialogAnimEffectsData>>());
}

DialogEffectsManager::~DialogEffectsManager() = default;

std::vector<base::SingletoneBase*> DialogEffectsManager::GetDependencies() {
  std::vector<base::SingletoneBase*> dependencies;
  // Only singletons that exist when this runs are listed.
  if (resource::ResourceManager* resources = resource::ResourceManager::Existing()) dependencies.push_back(resources);
  if (base::MainLog* log = base::MainLog::Existing()) dependencies.push_back(log);
  return dependencies;
}

const DialogEffectsData* DialogEffectsManager::FindData(const std::string& name) const {
  auto found = mData.find(name);
  return found != mData.end() ? found->second.get() : nullptr;
}

const std::string* DialogEffectsManager::FindAssignment(const std::string& dialog) const {
  auto found = mDialogs.find(dialog);
  return found != mDialogs.end() ? &found->second : nullptr;
}

QSResultEnum DialogEffectsManager::Read(const tinyxml2::XMLElement* element) {
  // A null element reads nothing and succeeds.
  if (!element) return QS_OK;
  if (const tinyxml2::XMLElement* data = element->FirstChildElement("Data")) {
    // Each child is one definition: its element name picks the creator and its "name" attribute is
    // its key.
    for (const tinyxml2::XMLElement* e = data->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const std::wstring kind = base::Utf8ToWide(e->Name());
      auto creator = mCreators.find(e->Name());
      if (creator == mCreators.end()) {
        QS_LOG(L"dialog effects: no creator %s\n") << kind;
        return QS_FAIL;
      }
      const char* name = e->Attribute("name");
      if (!name) {
        QS_LOG(L"dialog effects: a %s without a name\n") << kind;
        return QS_FAIL;
      }
      std::unique_ptr<DialogEffectsData> definition = creator->second->Create();
      if (const QSResultEnum result = definition->Read(e); result != QS_OK) {
        QS_LOG(L"dialog effects: %s not read\n") << base::Utf8ToWide(name);
        return result;
      }
      // Keys compare case-sensitively, as std::string does; a repeated name fails the read and the
      // first definition of that name stays.
      if (!mData.emplace(name, std::move(definition)).second) {
        QS_LOG(L"dialog effects: %s defined twice\n") << base::Utf8ToWide(name);
        return QS_FAIL;
      }
    }
  }
  if (const tinyxml2::XMLElement* dialogs = element->FirstChildElement("Dialogs")) {
    // Each child's element name is the dialog name that GetEffects matches against
    // Dialog::GetName.
    for (const tinyxml2::XMLElement* d = dialogs->FirstChildElement(); d; d = d->NextSiblingElement()) {
      const char* effects = d->Attribute("effects");
      if (!effects) {
        QS_LOG(L"dialog effects: dialog %s names no effects\n") << base::Utf8ToWide(d->Name());
        return QS_FAIL;
      }
      if (!mDialogs.emplace(d->Name(), effects).second) {
        QS_LOG(L"dialog effects: dialog %s assigned twice\n") << base::Utf8ToWide(d->Name());
        return QS_FAIL;
      }
    }
  }
  return QS_OK;
}

QSResultEnum DialogEffectsManager::GetEffects(const Dialog* dialog, DialogEffects*& effects) {
  effects = nullptr;
  if (!dialog) return QS_OK;
  const std::string* name = FindAssignment(dialog->GetName());
  // Without an assignment the result is QS_OK with a null effect, so the dialog shows without one.
  if (!name) return QS_OK;
  // The effect binds to the dialog it animates; the dialog asks for its own.
  Dialog* target = const_cast<Dialog*>(dialog);
  std::unique_ptr<DialogEffects> made;
  if (auto data = mData.find(*name); data != mData.end()) {
    if (const QSResultEnum result = data->second->CreateEffects(target, made); result != QS_OK) {
      QS_LOG(L"dialog %s: effect %s not made\n") << base::Utf8ToWide(dialog->GetName()) << base::Utf8ToWide(*name);
      return result;
    }
  } else if (auto factory = mFactories.find(*name); factory != mFactories.end() && factory->second) {
    made = factory->second();
    // Factory-made effects have no Attach step, so the target is set here.
    if (made) made->SetTarget(target);
  }
  if (!made) {
    QS_LOG(L"dialog %s: no effect %s\n") << base::Utf8ToWide(dialog->GetName()) << base::Utf8ToWide(*name);
    // An unknown name, an empty factory and a factory that returned null all end here.
    return QS_FAIL;
  }
  // Released as a raw pointer: the caller owns the effect from here on.
  effects = made.release();
  return QS_OK;
}

}  // namespace widget
