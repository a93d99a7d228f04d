// libFuzzer entry: any bytes as "td/upgrades.xml". The table is read, listed by shop section,
// and applied as a level applies it (towers' bonuses, upgraded prototype copies, the global
// start values) for a player who owns steps of the sample's upgrades, with the sample's
// prototypes and unlocks, without a crash or a hang.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Base/TextFile.h"
#include "Core/File/Profiles.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDSheets.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/data/TDUpgrades.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The sample game data and a player who reached the second episode and bought steps.
struct World {
  World() {
    fuzz::EnterContent();
    fuzz::UseScratchUserFolder();
    file::Profiles::Instance()->Load();
    profile = std::make_unique<TDProfile>(*file::Profiles::Instance());
    profile->ensureLevelRecord(1, 0);
    for (int id = -1; id <= 12; ++id) profile->setUpgradeLevel(id, id % 4 - 1);
    for (int id : {100, 101, 102, 200, 201, 300, 301}) profile->setUpgradeLevel(id, id % 3);
    buildSheetDocument(sheets);
    prototypes.load(*sheets.FirstChildElement("data"));
  }
  std::unique_ptr<TDProfile> profile;
  tinyxml2::XMLDocument sheets;
  TDPrototypes prototypes;
  TDUnlocks unlocks{kUnlocksPath};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  TDProfile& profile = *world.profile;
  TDUpgrades upgrades = TDUpgrades::fromText(fuzz::Text(data, size), L"upgrades.xml");

  std::vector<const TDUpgrade*> listed;
  for (int section = -1; section <= 3; ++section) upgrades.listSection(section, listed);
  for (const int id : upgrades.ids()) {
    const TDUpgrade* upgrade = upgrades.find(id);
    if (!upgrade) fuzz::Fail("a listed id finds no upgrade");
    for (int step = -2; step <= 3; ++step) {
      upgrade->getStep(step);
      upgrade->ownedStep(step);
    }
    upgrade->isAvailable(world.unlocks, profile);
  }
  for (const auto& proto : world.prototypes.all()) {
    TDUnitBoosts bonus;
    upgrades.applyToTower(*proto, bonus, profile, world.unlocks);
    makeUpgradedProto(world.prototypes, upgrades, profile, world.unlocks, proto->id);
    if (upgrades.ownedSteps(proto->id, profile, world.unlocks) !=
        upgrades.collectOwnedSteps(proto->id, profile, world.unlocks))
      fuzz::Fail("cached owned steps differ from the computed ones");
  }
  int extraLives = 0;
  float enemyCost = 0.0f, startBudget = 0.0f;
  upgrades.setup(profile, extraLives, enemyCost, startBudget);
  return 0;
}
