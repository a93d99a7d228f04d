// The project's sample content, read headless the way the game reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Platform/System/Directory.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDSpellTable.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/data/TDUpgrades.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"

namespace {

// Runs against the content directory named by TD_CONTENT_DIR, with user data in a temporary root
// so profile writes land there.
class TDSampleContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The game opens content by relative paths such as td/ plus a level file, so the working
    // directory is moved there. TearDown moves it back.
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(user / "", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  // The shipped level files, sorted.
  static std::vector<std::string> Levels() {
    std::vector<std::string> names;
    // Only names that start with level_ and end in .xml are taken. Sorting gives a fixed order,
    // because directory_iterator promises none.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TD_CONTENT_DIR) + "/td")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("level_", 0) == 0 && entry.path().extension() == ".xml") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test::FakeSystem system;
  test::TempDir user;

 private:
  std::string mPrevious;
};

TEST_F(TDSampleContentTest, EveryLevelLoadsWithRoutesFromEverySpawnToTheGoal) {
  const std::vector<std::string> levels = Levels();
  ASSERT_GE(levels.size(), 2u);
  // One map loads every level in turn, so each loadMap call must work on a map that has already
  // been used.
  TDMap map;
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    ASSERT_EQ(map.loadMap(base::ToWide("td/" + level, base::EncodingUtf8)), QS_OK) << system.debugOutput;
    EXPECT_GT(map.levelBudget, 0);
    EXPECT_FALSE(map.spots().empty());
    ASSERT_NE(map.spotLayer(), nullptr);
    EXPECT_FALSE(map.spotLayer()->drawList().empty());
    for (const auto& frame : map.spotLayer()->frames()) EXPECT_NE(frame->image, nullptr) << frame->name;

    const TDPoint* goal = map.findGoal();
    ASSERT_NE(goal, nullptr);
    int spawns = 0;
    for (const auto& point : map.points()) {
      // A point counts as a spawn only when its spawn parameter is exactly 1.
      if (point->params.getFloat("spawn") != 1.0f) continue;
      ++spawns;
      // Each spawn must reach the goal in at least one step. Every pair of consecutive point ids
      // on the path must be joined by a link of positive length.
      const std::vector<int> path = map.findPath(*point, *goal);
      ASSERT_GE(path.size(), 2u) << "spawn " << point->id;
      for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const TDLink* link = map.findLink(*map.findPointById(path[i]), *map.findPointById(path[i + 1]));
        ASSERT_NE(link, nullptr);
        EXPECT_GT(map.linkLength(*link), 0.0f);
      }
    }
    EXPECT_GT(spawns, 0);
    for (const TDMap::PrebuiltTower& tower : map.prebuiltTowers) {
      EXPECT_NE(map.prototypes().find(tower.prototype), nullptr);
    }
  }
}

TEST_F(TDSampleContentTest, PrototypesHaveTheirSpritesAndUpgradesApply) {
  TDMap map;
  EXPECT_GT(map.startGems, 0);
  EXPECT_GT(map.sellRatio, 0.0f);
  const TDPrototypes& prototypes = map.prototypes();
  ASSERT_FALSE(prototypes.towers().empty());
  ASSERT_FALSE(prototypes.units().empty());
  ASSERT_FALSE(prototypes.ammo().empty());

  // Towers and units draw from frame groups of their sprite sets.
  auto framesOf = [](const TDUnitProto& proto, std::string_view group) {
    // A prototype without a sprite set counts as having zero frames instead of being dereferenced.
    return proto.spriteSet ? proto.spriteSet->frames(group).size() : 0u;
  };
  for (const auto& unit : prototypes.units()) {
    SCOPED_TRACE(unit->id);
    ASSERT_NE(unit->spriteSet, nullptr);
    EXPECT_GT(framesOf(*unit, "walk"), 0u);
    EXPECT_GT(framesOf(*unit, "death"), 0u);
  }
  for (const auto& tower : prototypes.towers()) {
    SCOPED_TRACE(tower->id);
    ASSERT_NE(tower->spriteSet, nullptr);
    EXPECT_TRUE(tower->spriteSet->hasFrames());
    // An ammoid of 0 or less is not looked up.
    if (tower->ammoid > 0) {
      EXPECT_NE(prototypes.find(tower->ammoid), nullptr);
    }
  }
  for (const auto& spell : map.spellTable().records()) EXPECT_NE(prototypes.find(spell->protoId), nullptr);

  // The first level unlocks towers to build; every upgrade targets something that exists.
  bool buildable = false;
  for (const auto& tower : prototypes.towers()) {
    // At least one tower of type 1 must be unlocked at episode 0, level 0.
    buildable = buildable || (tower->type == 1 && map.unlocks().isUnlocked(tower->id, TDLevelPair{0, 0}));
  }
  EXPECT_TRUE(buildable);
  for (const auto& upgrade : map.upgrades().upgrades()) {
    for (int target : upgrade->targets) {
      // Target entries of -1 are skipped.
      if (target != -1) {
        EXPECT_NE(prototypes.find(target), nullptr) << "upgrade " << upgrade->id;
      }
    }
  }

  // Owning the first step of an upgrade changes the upgraded copy of its first target.
  const TDUpgrade* changing = nullptr;
  for (const auto& upgrade : map.upgrades().upgrades()) {
    if (upgrade->targets.front() != -1 && upgrade->isAvailable(map.unlocks(), TDLevelPair{0, 0})) {
      changing = upgrade.get();
      break;
    }
  }
  ASSERT_NE(changing, nullptr);
  const int target = changing->targets.front();
  // The upgraded copy is made once while the upgrade is unbought and once after its level is set
  // to 0. The upgrades are invalidated between the two so they see the profile change.
  auto before = makeUpgradedProto(prototypes, map.upgrades(), map.profile(), map.unlocks(), target);
  map.profile().setUpgradeLevel(changing->id, 0);
  map.upgrades().invalidate();
  auto after = makeUpgradedProto(prototypes, map.upgrades(), map.profile(), map.unlocks(), target);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  // A change in any one of these fields is enough.
  EXPECT_TRUE(before->r != after->r || before->strength != after->strength || before->cost != after->cost ||
              before->cooldown != after->cooldown || before->goldIncome != after->goldIncome ||
              before->speed != after->speed);
}

TEST_F(TDSampleContentTest, ProfileRecordsPersist) {
  {
    TDMap map;
    map.profile().addOwnedSpot(L"#1", 0, 3);
    // The map lives only inside this scope, so it is gone before the singletons are destroyed.
    map.profile().saveLevelResult(0, 0, TDLevelResult{.kills = 40, .stars = 2, .gems = 3});
  }
  base::SingletoneRegistry::DestroyAll();  // as at the next start of the program
  base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
  file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(user / "", base::EncodingUtf8));
  file::Profiles::Instance()->Load();
  TDMap map;
  EXPECT_TRUE(map.profile().isSpotOwned(L"#1", 0, 3));
  EXPECT_FALSE(map.profile().isSpotOwned(L"#1", 3, 0));
  const auto record = map.profile().getLevelRecord(0, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->stars, 2);
  // No healthBonus was given, so high equals the 40 kills.
  EXPECT_EQ(record->high, 40);
  // Two stars on level 0 make level 1 the next level.
  EXPECT_EQ(map.profile().getNextLevel(0), 1);
}

}  // namespace
