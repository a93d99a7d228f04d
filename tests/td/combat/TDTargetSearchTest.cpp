// The towers' searches through the unit grid against a plain scan of the unit list, the grid
// itself, and the lists a frame shares (blocking units, hurt units).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Src/td/combat/modifiers/units/HealerModifier.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/combat/TDUnitGrid.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDPlacedWorld.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool Targetable(const TDUnit& unit) { return unit.active && unit.state != TDUnit::kDying && unit.health > 0.0f; }
bool Flies(const TDUnitProto* proto) { return proto && proto->air; }

// The search as a tower made it before the grid: one pass over the whole unit list.
TDUnit* ListScanTarget(const TDMap& map, TDWaves& waves, const TDTower& tower) {
  const float reach = tower.range();
  const math::Vector2 at = tower.position;
  const TDUnitProto* own = tower.currentProto();
  const bool air = own && own->air;
  const TDUnit* focus = map.selectedUnit;
  TDUnit* firstFlyer = nullptr;
  TDUnit* weakest = nullptr;
  TDUnit* nearest = nullptr;
  float nearestD2 = 0.0f;
  for (const auto& owned : waves.units()) {
    TDUnit& unit = *owned;
    if (!Targetable(unit)) continue;
    if (!(distance(at.x, at.y, unit.position.x, unit.position.y) < reach)) continue;
    if (&unit == focus && (!Flies(unit.proto()) || air)) return &unit;
    if (Flies(unit.baseProto()) && !air) continue;
    if (air && !firstFlyer && Flies(unit.proto())) firstFlyer = &unit;
    if (!weakest || unit.health < weakest->health) weakest = &unit;
    const float dx = unit.drawPosition.x - at.x;
    const float dy = unit.drawPosition.y - at.y;
    const float d2 = dx * dx + dy * dy;
    if (!nearest || d2 < nearestD2 || (d2 == nearestD2 && unit.health < nearest->health)) {
      nearest = &unit;
      nearestD2 = d2;
    }
  }
  if (!weakest) return nullptr;
  if (firstFlyer) return firstFlyer;
  if (weakest->health != weakest->maxHealth()) return weakest;
  return nearest;
}

// Whether a tower was blocked, as every tower once found out: a scan of the unit list.
bool ListScanBlocked(TDWaves& waves, const TDTower& tower) {
  for (const auto& unit : waves.units()) {
    const TDUnitProto* proto = unit->proto();
    if (!unit->active || !proto || !proto->blocktower) continue;
    if (distance(unit->position.x, unit->position.y, tower.position.x, tower.position.y) <= 0.5f * proto->r) return true;
  }
  return false;
}

// Units: 1 walker (100), 2 small (30), 3 flyer (50), 4 tower blocker (r 100), 5 a walker whose
// variant 51 flies, 6 a flyer whose variant 61 walks, 7 a healer (r 100).
// Towers (range r / 2 off the spots): 200 ground (100), 201 air (100), 202 ground (300),
// 203 air (30).
class TDTargetSearchTest : public test::TDPlacedWorld {
 protected:
  void SetUp() override {
    TDPlacedWorld::SetUp();
    using test::SheetRow;
    Put("td/units_sheet.csv",
        SheetRow({{"id", "1"}, {"health", "100"}, {"speed", "40"}}) +
            SheetRow({{"id", "2"}, {"health", "30"}, {"speed", "40"}}) +
            SheetRow({{"id", "3"}, {"health", "50"}, {"speed", "40"}, {"air", "1"}}) +
            SheetRow({{"id", "4"}, {"health", "100"}, {"speed", "40"}, {"r", "100"}, {"blocktower", "1"}}) +
            SheetRow({{"id", "5"}, {"health", "100"}, {"speed", "40"}}) +
            SheetRow({{"id", "51"}, {"parent", "5"}, {"levelid", "1"}, {"health", "100"}, {"air", "1"}}) +
            SheetRow({{"id", "6"}, {"health", "100"}, {"speed", "40"}, {"air", "1"}}) +
            SheetRow({{"id", "61"}, {"parent", "6"}, {"levelid", "1"}, {"health", "100"}}) +
            SheetRow({{"id", "7"}, {"health", "100"}, {"speed", "40"}, {"r", "100"}, {"healer", "1"},
                      {"cooldown", "1"}}));
    Put("td/towers_sheet.csv",
        SheetRow({{"id", "200"}, {"strength", "5"}, {"r", "200"}, {"cooldown", "1"}, {"speed", "300"}}) +
            SheetRow({{"id", "201"}, {"air", "1"}, {"strength", "5"}, {"r", "200"}, {"cooldown", "1"},
                      {"speed", "300"}}) +
            SheetRow({{"id", "202"}, {"strength", "5"}, {"r", "600"}, {"cooldown", "1"}, {"speed", "300"}}) +
            SheetRow({{"id", "203"}, {"air", "1"}, {"strength", "5"}, {"r", "60"}, {"cooldown", "1"},
                      {"speed", "300"}}));
    Put("td/unlocks.csv", "0;0;-1\n");
    PutLevel("td/level.xml", "<li>x/td/data/none/</li><budget>1000</budget>"
                             "<waves><wave timeout=\"1000\"><u id=\"1\" upgrade=\"1\"/></wave></waves>" +
                                 Road() + "<spots/>");
    ASSERT_EQ(LoadMap(), QS_OK);
    map->gameMode = 1;  // full health is the sheet's
  }

  const TDUnitGrid::UnitList& Units() { return map->waves().units(); }
};

// Positions as the cases need them: a coarse lattice (ties in distance are common) over an
// area of many cells, or any value in it; now and then a value no search can reach or a far one.
struct Placer {
  std::mt19937 random;
  int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
  float anywhere(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
  float lattice(float low, float high) {
    return low + 25.0f * static_cast<float>(pick(static_cast<int>((high - low) / 25.0f) + 1));
  }
  float coordinate(float low, float high, bool onLattice) {
    switch (pick(60)) {
      case 0: return kNaN;
      case 1: return kInf;
      case 2: return -kInf;
      case 3: return 1e30f;
      case 4: return -3e38f;
      default: return onLattice ? lattice(low, high) : anywhere(low, high);
    }
  }
};

TEST_F(TDTargetSearchTest, GridVisitsEveryUnitWithinTheRadius) {
  Placer at{std::mt19937(7)};
  const float cells[] = {100.0f, 0.0f, kNaN, 1e-3f, 1e9f, 37.5f};
  const float radii[] = {0.0f, 1.0f, 24.0f, 25.0f, 150.0f, 1000.0f, 1e30f, kInf, -5.0f, kNaN};
  // Units on a map, and units some of which stand where no search reaches or very far away
  // (the grid then spans far more than the map).
  for (const bool wild : {false, true}) {
    SCOPED_TRACE(wild ? "wild" : "on the map");
    TDUnitGrid::UnitList units;
    for (int i = 0; i < 300; ++i) {
      TDSpawnEntry entry;
      entry.id = 1;
      units.push_back(std::make_unique<TDUnit>(*map, wave.addEntry(entry)));
      const bool onLattice = i % 2 == 0;
      units.back()->position = {wild ? at.coordinate(-500.0f, 2000.0f, onLattice) : at.anywhere(-500.0f, 2000.0f),
                                wild ? at.coordinate(-500.0f, 1500.0f, onLattice) : at.anywhere(-500.0f, 1500.0f)};
      if (!wild && onLattice) units.back()->position = {at.lattice(-500.0f, 2000.0f), at.lattice(-500.0f, 1500.0f)};
    }
    TDUnitGrid grid;
    for (const float cell : cells) {
      SCOPED_TRACE(testing::Message() << "cell " << cell);
      grid.build(units, cell);
      ASSERT_EQ(grid.built(), units.size());
      for (int q = 0; q < 400; ++q) {
        const bool onLattice = q % 4 == 0;
        const float x = at.coordinate(-800.0f, 2300.0f, onLattice);
        const float y = at.coordinate(-800.0f, 1800.0f, onLattice);
        float r = radii[at.pick(10)];
        // Half the queries reach exactly as far as some unit: it lies on the edge.
        if (q % 2 == 1) {
          const math::Vector2 p = units[static_cast<std::size_t>(at.pick(300))]->position;
          r = distance(x, y, p.x, p.y);
        }
        std::set<std::uint32_t> seen;
        grid.forEachNear(x, y, r, [&](const TDUnitGrid::Entry& e) {
          EXPECT_TRUE(seen.insert(e.index).second) << "twice: " << e.index;
          EXPECT_EQ(e.unit, units[e.index].get());
          EXPECT_EQ(e.x, e.unit->position.x);
          EXPECT_EQ(e.y, e.unit->position.y);
          return false;
        });
        for (std::uint32_t i = 0; i < units.size(); ++i) {
          const math::Vector2 p = units[i]->position;
          if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
          if (distance(x, y, p.x, p.y) <= r) {
            EXPECT_TRUE(seen.count(i)) << i << " near (" << x << ", " << y << ") r " << r;
          }
        }
      }
    }
    // Stopping early stops.
    grid.build(units, 100.0f);
    int visits = 0;
    grid.forEachNear(0.0f, 0.0f, kInf, [&](const TDUnitGrid::Entry&) { return ++visits == 3; });
    EXPECT_EQ(visits, 3);
  }
}

TEST_F(TDTargetSearchTest, GridSearchChoosesWhatTheListScanChose) {
  Placer at{std::mt19937(2024)};
  const int units[] = {1, 1, 2, 3, 4, 5, 6, 1, 2, 3};
  const int towerKinds[] = {200, 201, 202, 203};
  const float offsets[] = {0.0f, 20.0f, -20.0f};
  int chosen = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    map->towers.clear();
    map->waves().reset();
    map->selectedUnit = nullptr;
    // Crowds over many cells, or a few units around one tower where every rule of the choice
    // and its ties come up.
    const bool crowd = trial % 2 == 0;
    const int towerCount = crowd ? 1 + at.pick(8) : 1;
    for (int i = 0; i < towerCount; ++i) {
      const float x = crowd ? at.coordinate(-200.0f, 1400.0f, true) : 500.0f;
      const float y = crowd ? at.coordinate(-200.0f, 900.0f, true) : 400.0f;
      TDTower& tower = PlaceTower(towerKinds[at.pick(crowd ? 4 : 2)], x, y);
      const float oddReach[] = {kInf, kNaN, -1000.0f};
      if (at.pick(30) == 0) tower.bonus.r = oddReach[at.pick(3)];
    }
    const int count = crowd ? at.pick(120) : at.pick(9);
    // Around a single tower: the eight mirror images of one offset tie in distance, wherever
    // the cells put them; mostly drawn where they stand and mostly unhurt, so that the
    // nearest one is chosen.
    const float a = 25.0f * static_cast<float>(at.pick(4));
    const float b = 25.0f * static_cast<float>(at.pick(4));
    const bool unhurt = !crowd && at.pick(5) < 3;
    for (int i = 0; i < count; ++i) {
      const int id = units[at.pick(10)];
      TDUnit& unit = PlaceUnit(id, 0.0f, 0.0f, id >= 5 ? 1 + at.pick(2) : 1);
      if (crowd) {
        unit.position = {at.coordinate(-100.0f, 1300.0f, true), at.coordinate(-100.0f, 800.0f, true)};
      } else if (at.pick(3) > 0) {
        const float sx = at.pick(2) == 0 ? 1.0f : -1.0f;
        const float sy = at.pick(2) == 0 ? 1.0f : -1.0f;
        const bool swap = at.pick(2) == 0;
        unit.position = {500.0f + sx * (swap ? b : a), 400.0f + sy * (swap ? a : b)};
      } else {
        unit.position = {at.lattice(400.0f, 600.0f), at.lattice(300.0f, 500.0f)};
      }
      unit.drawPosition = unit.position;
      if (crowd || at.pick(4) == 0) {
        unit.drawPosition = {unit.position.x + offsets[at.pick(3)], unit.position.y + offsets[at.pick(3)]};
      }
      if (at.pick(crowd ? 100 : 12) == 0) unit.drawPosition.x = kNaN;
      const float healths[] = {unit.maxHealth(), unit.maxHealth(), 10.0f, 30.0f, 0.0f};
      if (!unhurt) unit.health = healths[at.pick(5)];
      if (at.pick(10) == 0) unit.state = TDUnit::kDying;
      if (at.pick(20) == 0) unit.active = false;
    }
    if (count > 0 && at.pick(4) == 0) map->selectedUnit = Units()[static_cast<std::size_t>(at.pick(count))].get();

    // As in a frame: one grid for every tower, made again when a unit joins meanwhile.
    const TDUnitIndex::Pass pass(map->unitIndex());
    for (std::size_t t = 0; t < map->towers.size(); ++t) {
      TDTower& tower = *map->towers[t];
      SCOPED_TRACE(testing::Message() << "tower " << t << " at " << tower.position.x << ", " << tower.position.y);
      TDUnit* expected = ListScanTarget(*map, map->waves(), tower);
      EXPECT_EQ(tower.findTarget(nullptr, 0.0f), expected);
      EXPECT_EQ(map->isTowerBlocked(tower), ListScanBlocked(map->waves(), tower));
      if (expected) ++chosen;
      if (t == 0 && at.pick(3) == 0) {
        const math::Vector2 next = map->towers.back()->position;
        PlaceUnit(at.pick(2) == 0 ? 4 : 2, next.x + 10.0f, next.y);
      }
    }
  }
  EXPECT_GT(chosen, 300);  // the cases do choose, not only find nothing
}

TEST_F(TDTargetSearchTest, AHealerSeesUnitsHurtEarlierInThePass) {
  TDUnit& a = PlaceUnit(1, 0.0f, 0.0f);
  TDUnit& b = PlaceUnit(1, 50.0f, 0.0f);
  TDUnit& healer = PlaceUnit(7, 20.0f, 0.0f);
  a.health = 50.0f;  // before the pass
  const TDUnitIndex::Pass pass(map->unitIndex());
  EXPECT_EQ(map->unitIndex().hurt(Units()), std::vector<TDUnit*>{&a});
  // Hurt after the list was made, as a tower's beam or a damage-over-time modifier does.
  b.takeDamage(10.0f);
  HealerModifier heal(*map, *healer.proto());
  heal.apply(&healer, 0.0f);
  EXPECT_FLOAT_EQ(a.health, 60.0f);
  EXPECT_FLOAT_EQ(b.health, 100.0f);
  EXPECT_EQ(healer.state, TDUnit::kSpecial);
}

}  // namespace
