// The searches of a frame (targets, blocking units, healing) allocate nothing once their
// storage is warm. It counts every allocation of the program, so it is a suite of its own.
#include <gtest/gtest.h>

#include <random>

#include "bench/AllocationCounter.h"
#include "Src/td/combat/modifiers/units/HealerModifier.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/combat/TDUnitGrid.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDPlacedWorld.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

// Builds a placed world with four unit kinds (ground 1, air 3, tower-blocking 4, healer 7) and two
// tower kinds (200 for ground, 201 also for air) so that every kind of search has something to
// look at.
class TDSearchAllocationTest : public test::TDPlacedWorld {
 protected:
  void SetUp() override {
    TDPlacedWorld::SetUp();
    using test::SheetRow;
    Put("td/units_sheet.csv",
        SheetRow({{"id", "1"}, {"health", "100"}, {"speed", "40"}}) +
            SheetRow({{"id", "3"}, {"health", "50"}, {"speed", "40"}, {"air", "1"}}) +
            SheetRow({{"id", "4"}, {"health", "100"}, {"speed", "40"}, {"r", "100"}, {"blocktower", "1"}}) +
            SheetRow({{"id", "7"}, {"health", "100"}, {"speed", "40"}, {"r", "100"}, {"healer", "1"},
                      {"cooldown", "1"}}));
    Put("td/towers_sheet.csv",
        SheetRow({{"id", "200"}, {"strength", "5"}, {"r", "200"}, {"cooldown", "1"}, {"speed", "300"}}) +
            SheetRow({{"id", "201"}, {"air", "1"}, {"strength", "5"}, {"r", "300"}, {"cooldown", "1"},
                      {"speed", "300"}}));
    Put("td/unlocks.csv", "0;0;-1\n");
    PutLevel("td/level.xml", "<li>x/td/data/none/</li><budget>1000</budget>"
                             "<waves><wave timeout=\"1000\"><u id=\"1\" upgrade=\"1\"/></wave></waves>" +
                                 Road() + "<spots/>");
    // An ASSERT in SetUp stops the test here, so a level that fails to load reports itself instead
    // of a zero allocation count.
    ASSERT_EQ(LoadMap(), QS_OK);
  }
};

TEST_F(TDSearchAllocationTest, AWarmFrameOfSearchesAllocatesNothing) {
  std::mt19937 random(5);
  auto anywhere = [&](float high) { return std::uniform_real_distribution<float>(0.0f, high)(random); };
  const int kinds[] = {1, 1, 3, 4, 7};
  // Kinds cycle through 1, 1, 3, 4, 7, so every fifth unit, starting at index 4, is a healer.
  for (int i = 0; i < 400; ++i) PlaceUnit(kinds[i % 5], anywhere(1500.0f), anywhere(1000.0f));
  for (int i = 0; i < 60; ++i) PlaceTower(i % 2 == 0 ? 200 : 201, anywhere(1500.0f), anywhere(1000.0f));
  const TDUnit& healer = *map->waves().units()[4];
  HealerModifier heal(*map, *healer.proto());

  int found = 0;
  auto frame = [&] {
    // One pass spans the whole frame, so all tower and healer searches of that frame share it.
    const TDUnitIndex::Pass pass(map->unitIndex());
    for (const auto& tower : map->towers) {
      if (tower->findTarget(nullptr, 0.0f)) ++found;
      (void)map->isTowerBlocked(*tower);
    }
    heal.apply(map->waves().units()[4].get(), 0.0f);
  };
  // Only this first frame may allocate; moving every unit afterwards changes what the searches
  // find but not how many units the storage must hold.
  frame();  // warms the storage
  // The units walk on; as many as before.
  for (const auto& unit : map->waves().units()) unit->position = {anywhere(1500.0f), anywhere(1000.0f)};
  found = 0;
  // Two frames are counted, so storage left behind by one measured frame must also serve the next.
  const std::uint64_t before = bench::AllocationCount();
  frame();
  frame();
  EXPECT_EQ(bench::AllocationCount() - before, 0u);
  // This counts hits over both frames of 60 towers, which shows the searches did real work.
  EXPECT_GT(found, 20);  // the searches did find targets
}

}  // namespace
