// libFuzzer entry: any bytes as "data/game.xml", read from the sample content's folder (so a
// "preload" of the sample animations loads them). The dialog effects are read or refused with
// a log line; a dialog the text assigns an effect to gets one or none, never a broken one.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/Base/SingletoneRegistry.h"
#include "Framework/Widget/DialogEffects.h"
#include "Framework/Widget/DialogEffectsManager.h"
#include "Framework/Widget/Dialog.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnterContent();
  const std::string text = fuzz::Text(data, size);
  tinyxml2::XMLDocument document;
  if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) return 0;
  const tinyxml2::XMLElement* game = document.FirstChildElement("Game");
  const tinyxml2::XMLElement* effects = game ? game->FirstChildElement("DialogEffects") : nullptr;
  {
    widget::DialogEffectsManager& manager = *widget::DialogEffectsManager::Instance();
    (void)manager.Read(effects);
    if (const tinyxml2::XMLElement* dialogs = effects ? effects->FirstChildElement("Dialogs") : nullptr) {
      for (const tinyxml2::XMLElement* d = dialogs->FirstChildElement(); d; d = d->NextSiblingElement()) {
        widget::Dialog dialog(d->Name());
        widget::DialogEffects* made = nullptr;
        if (manager.GetEffects(&dialog, made) != QS_OK && made) fuzz::Fail("a failed effect is handed out");
        if (made) made->Show();
        delete made;
      }
    }
  }
  // Every input starts from no definitions and no loaded animations.
  base::SingletoneRegistry::DestroyAll();
  return 0;
}
