#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Result.h"
#include "Core/Base/Singletone.h"

namespace render {
class Render;
}
namespace tinyxml2 {
class XMLElement;
}

namespace widget {

class Dialog;
class DialogEffects;
class DialogEffectsData;
class DialogEffectsDataCreatorBase;

// The named dialog effects of "data/game.xml" and which dialog uses which.
class DialogEffectsManager : public base::Singletone<DialogEffectsManager> {
 public:
  // Makes an effect without a definition; an extension point nothing fills yet.
  using Factory = std::function<std::unique_ptr<DialogEffects>()>;

  // Registers the "Anim" creator.
  DialogEffectsManager();
  ~DialogEffectsManager() override;

  // The definitions hold animations: the resource manager (and the log) must outlive them.
  std::vector<base::SingletoneBase*> GetDependencies() override;

  // Reads the effect definitions ("Data") and assignments ("Dialogs") under a
  // "DialogEffects" element. Definitions read before a failure stay.
  QSResultEnum Read(const tinyxml2::XMLElement* element);
  // A new effect for the dialog, owned by the caller; null when the dialog has none
  // assigned. QS_FAIL, logged, when the assigned effect cannot be made.
  QSResultEnum GetEffects(const Dialog* dialog, DialogEffects*& effects);

  // The renderer that loads the meshes of the effects' animations (the application's).
  void SetRender(render::Render* render) { mRender = render; }
  render::Render* GetRender() const { return mRender; }

  std::map<std::string, Factory>& GetFactories() { return mFactories; }
  const DialogEffectsData* FindData(const std::string& name) const;
  // The effect name assigned to a dialog; null when none.
  const std::string* FindAssignment(const std::string& dialog) const;

 private:
  std::map<std::string, Factory> mFactories;
  std::map<std::string, std::unique_ptr<DialogEffectsDataCreatorBase>> mCreators;
  std::map<std::string, std::unique_ptr<DialogEffectsData>> mData;
  std::map<std::string, std::string> mDialogs;
  render::Render* mRender = nullptr;
};

}  // namespace widget
