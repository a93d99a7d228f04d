// libFuzzer entry: the five csv sheets, given as one input whose parts are separated by a
// form feed ('\f'): towers, units, ammo, setup, spells. They are read as the level controller
// reads them (the three unit sheets into one prototype store), and every prototype is looked
// up and copied, without a crash or a hang.
#include <tinyxml2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/Base/Encoding.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/data/TDSheets.h"
#include "Src/td/data/TDSpellTable.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr std::array<const char*, 5> kSheets = {"towers.csv", "units.csv", "ammo.csv", "setup.csv", "spells.csv"};
// Sprite sets that prototypes made stay in the registry; beyond the sample's own few, drop them.
constexpr std::size_t kMaxSpriteSets = 256;

std::wstring Wide(const std::string& path) { return base::ToWide(path, base::EncodingUtf8); }

void Visit(const TDUnitProto& proto, const TDPrototypes& store) {
  if (store.find(proto.id) == nullptr) fuzz::Fail("a prototype's id finds nothing");
  proto.makeCopy();
  proto.childByLevel(proto.levelid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterContent();
    return true;
  }();
  (void)started;

  std::array<std::string, kSheets.size()> paths;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i < kSheets.size(); ++i) {
    const std::size_t end = i + 1 < kSheets.size() ? input.find('\f') : std::string_view::npos;
    const std::string_view part = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    paths[i] = fuzz::ScratchPath(kSheets[i]);
    fuzz::WriteFile(paths[i], reinterpret_cast<const std::uint8_t*>(part.data()), part.size());
  }

  {
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* sheets = buildSheetDocument(document, Wide(paths[0]), Wide(paths[1]), Wide(paths[2]));
    if (!sheets) fuzz::Fail("no sheet document");
    const TDPrototypes prototypes(*sheets);
    for (const auto& proto : prototypes.all()) {
      Visit(*proto, prototypes);
      for (const auto& child : proto->children) child->makeCopy();
    }
    int startGems = 0;
    float sellRatio = 0.0f;
    readSetupSheet(startGems, sellRatio, Wide(paths[3]));
    const TDSpellTable spells(Wide(paths[4]));
    for (int spell = -1; spell <= 5; ++spell) spells.find(spell);
  }
  TDResources& resources = *TDResources::Instance();
  if (resources.spriteSets().size() > kMaxSpriteSets) resources.clearSpriteSets();
  return 0;
}
