/*
 * Tests the tower's target choice, turning and firing timeline, beam and hold shots, build,
 * upgrade and tier prices, gold payouts, boost towers and blocking units. Every test runs on the
 * level written in SetUp, where towers are built on spot frames and units are placed directly.
 * Updates use a fixed step of 1/32 s, so the frame numbers in the expectations are exact.
 * ReferenceTarget restates the target rule in a sorted, two-step form, and a randomized test
 * checks the tower's own search against it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Core/Math/Random.h"
#include "Src/td/combat/modifiers/units/HoldAndTeleport.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/draw/TDBeamParticle.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDLayerFolder.h"
#include "tests/td/support/TDPlacedWorld.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

// 1/32 s: sums stay exact, and a turn at 360 degrees per second is one sector per frame.
constexpr float kTowerDt = 1.0f / 32.0f;

// Units: 1 walker (100), 2 small (30), 3 flyer (50), 4 tower blocker (r 100).
// Towers (range = r / 2 on a spot with radius_mult 1):
//   100 rotating gun, 101 cannon with blast and idle art (ammo id naming no prototype),
//   102 air tower, 110 gold tower, 120 boost tower, 130 tiered tower with its upgrade 1301,
//   140 teleport tower with muzzle marks, 141 the same without art, 150 flame tower,
//   160 a tower whose upgrade 1601 is a boost tower.
// Spots: 0 (100, 50) all multipliers 1; 1 (100, 150) radius 2, income 3; 2 (300, 50) no
// parameters; 3 (160, 50); 4 (600, 50); 5 (40, 50); 6 (330, 50).
class TDTowerTest : public test::TDPlacedWorld {
 protected:
  // Writes every sheet and the level before LoadMap reads them, so any change to a row must happen
  // before the load at the end of this method.
  void SetUp() override {
    TDPlacedWorld::SetUp();
    // The fields after the layer name give left, top, width and height. The beamer marks give the
    // muzzle offset that BeamStartsAtTheMuzzleOrTheTower works out.
    std::vector<test::Layer> layers{{"cannon/body", 0, 0, 60, 80}};
    for (int i = 0; i < 2; ++i) layers.push_back({"cannon/idle/" + std::to_string(i), 0, 0, 60, 80});
    for (int i = 0; i < 3; ++i) layers.push_back({"cannon/blast/" + std::to_string(i), 0, 0, 60, 80});
    layers.push_back({"beamer/body", 0, 0, 50, 90});
    layers.push_back({"beamer/s_point/p", 30, 5, 2, 2});
    layers.push_back({"beamer/base_point/p", 25, 80, 2, 2});
    // Cannon art has two idle frames and three blast frames. At fps 8 the three blast frames take
    // 0.375 s, which is the 12 frames of blast in the firing timeline.
    Put("td/towers/dart/layers.xml", test::LayersXml(layers));

    using test::SheetRow;
    // Unit 4 blocks a tower when it stands within half its r, so 50 away.
    Put("td/units_sheet.csv",
        SheetRow({{"id", "1"}, {"health", "100"}, {"speed", "40"}}) +
            SheetRow({{"id", "2"}, {"health", "30"}, {"speed", "40"}}) +
            SheetRow({{"id", "3"}, {"health", "50"}, {"speed", "40"}, {"air", "1"}}) +
            SheetRow({{"id", "4"}, {"health", "100"}, {"speed", "40"}, {"r", "100"}, {"blocktower", "1"}}));
    // Tower 101 names ammo 999, which no row defines. Tower 150 names ammo 2003, which the ammo
    // sheet does define.
    Put("td/towers_sheet.csv",
        SheetRow({{"id", "100"}, {"rotating", "1"}, {"strength", "5"}, {"r", "200"}, {"cooldown", "1"},
                  {"fps", "8"}, {"speed", "300"}}) +
            SheetRow({{"id", "101"}, {"psd", "cannon"}, {"strength", "5"}, {"r", "200"}, {"cooldown", "2"},
                      {"fps", "8"}, {"speed", "300"}, {"ammoid", "999"}}) +
            SheetRow({{"id", "102"}, {"air", "1"}, {"strength", "5"}, {"r", "200"}, {"cooldown", "1"},
                      {"speed", "300"}}) +
            SheetRow({{"id", "110"}, {"goldIncome", "7"}, {"strength", "-1"}, {"health", "50"}, {"cooldown", "5"},
                      {"r", "200"}, {"cost", "30"}}) +
            SheetRow({{"id", "120"}, {"towerBoost", "1"}, {"strength", "-1"}, {"health", "20"}, {"r", "200"},
                      {"cost", "30"}}) +
            SheetRow({{"id", "130"}, {"strength", "10"}, {"r", "100"}, {"cooldown", "1"}, {"speed", "300"},
                      {"tierUpdates", "2"}, {"tierK", "0.5"}, {"tierCost", "15"}, {"cost", "40"}}) +
            SheetRow({{"id", "1301"}, {"parent", "130"}, {"levelid", "1"}, {"strength", "20"}, {"r", "120"},
                      {"cost", "60"}, {"tierCost", "25"}}) +
            SheetRow({{"id", "140"}, {"psd", "beamer"}, {"teleport", "1"}, {"speed", "-1"}, {"strength", "1"},
                      {"r", "200"}, {"cooldown", "1"}, {"fps", "8"}}) +
            SheetRow({{"id", "141"}, {"teleport", "1"}, {"speed", "-1"}, {"strength", "1"}, {"r", "200"}}) +
            SheetRow({{"id", "150"}, {"psd", "cannon"}, {"strength", "5"}, {"r", "200"}, {"cooldown", "2"},
                      {"fps", "8"}, {"speed", "100"}, {"ammoid", "2003"}}) +
            SheetRow({{"id", "160"}, {"strength", "5"}, {"r", "200"}, {"cost", "10"}}) +
            SheetRow({{"id", "1601"}, {"parent", "160"}, {"levelid", "1"}, {"towerBoost", "1"}, {"strength", "-1"},
                      {"health", "20"}, {"r", "200"}, {"cost", "10"}}));
    // The flame tower's ammo is the only ammo row these tests need.
    Put("td/ammo_sheet.csv", SheetRow({{"id", "2003"}, {"r", "50"}, {"speed", "100"}}));
    // The unlocks line leaves every spell locked, since these tests cast none.
    Put("td/unlocks.csv", "0;0;-1\n");
    // Upgrade 1 halves the prices and doubles the income of its targets.
    Put("td/upgrades.xml",
        "<upgrades><upgrade id=\"1\" section=\"0\" icon=\"u\"><targets><target id=\"130\"/>"
        "<target id=\"1301\"/><target id=\"110\"/></targets><steps><step cost_g=\"0\" cost_r=\"1\"><attributes>"
        "<p name=\"cost\" value=\"-50\"/><p name=\"goldIncome\" value=\"100\"/></attributes></step></steps>"
        "</upgrade></upgrades>");

    // std::to_string prints a float with six decimals, so a value of 1 is written as "1.000000".
    auto param = [](const char* name, float value) {
      return std::string("<param name=\"") + name + "\" value=\"" + std::to_string(value) + "\"/>";
    };
    auto spot = [](float x, float y, const std::string& params) {
      return "<spot x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\">" + params + "</spot>";
    };
    // The plain spot has all three multipliers at 1, so range is exactly r / 2. Tower 100 at r 200
    // gives a range of 100.
    const std::string plain = param("radius_mult", 1) + param("damage_mult", 1) + param("income_mult", 1);
    // A wave due far in the future keeps the level running.
    PutLevel("td/level.xml",
             "<li>x/td/data/none/</li><budget>1000</budget>"
             "<waves><wave timeout=\"1000\"><u id=\"1\" upgrade=\"1\"/></wave></waves>" +
                 Road() + "<spots>" +
                 spot(100, 50, plain) + spot(100, 150, param("radius_mult", 2) + param("income_mult", 3)) +
                 spot(300, 50, "") + spot(160, 50, plain) + spot(600, 50, plain) + spot(40, 50, plain) +
                 spot(330, 50, plain) + "</spots>");
    // The map must load, because every later helper goes through map.
    ASSERT_EQ(LoadMap(), QS_OK);
    map->gameMode = 1;  // no difficulty offset: full health is the sheet's
    // A fixed seed repeats the random turns and rests that RandomTurnsAndRests checks.
    math::SetRandomSeed(4321);
  }

  // Finds the spot frame by the identity of its spot pointer, because spots and frames are held in
  // separate lists.
  TDSpotFrame& Frame(int spot) {
    const TDSpot* wanted = map->spots().at(static_cast<std::size_t>(spot)).get();
    for (const auto& frame : map->spotLayer()->frames())
      if (frame->spot == wanted) return *frame;
    // The failure is recorded, and the front frame is returned only so that the test keeps
    // running.
    ADD_FAILURE() << "no frame for spot " << spot;
    return *map->spotLayer()->frames().front();
  }
  // Returns nullptr when the prototype is missing or the build is refused, and it leaves gold as
  // it finds it.
  TDTower* TryBuild(int protoId, int spot) {
    const TDUnitProto* proto = map->prototypes().find(protoId);
    EXPECT_NE(proto, nullptr) << protoId;
    return proto ? map->buildTower(*proto, Frame(spot)) : nullptr;
  }
  // Sets gold to 100000 first, so a price never stops these builds.
  TDTower& Build(int protoId, int spot) {
    map->scoreKeeper().gold = 100000;
    TDTower* tower = TryBuild(protoId, spot);
    EXPECT_NE(tower, nullptr);
    return *tower;
  }
  // A unit at a path position, drawn there unless a drawn position is given.
  TDUnit& Spawn(int id, float x, float y, std::optional<math::Vector2> drawn = std::nullopt) {
    // PlaceUnit gives a unit at the path position. The drawn position is replaced only when one is
    // given.
    TDUnit& unit = PlaceUnit(id, x, y);
    if (drawn) unit.drawPosition = *drawn;
    return unit;
  }
  // Makes the level record for level 0 before marking upgrade 1 as bought. Tests that call this
  // then pay the halved prices and earn double income.
  void OwnUpgrade() {
    map->profile().ensureLevelRecord(0, 0);
    map->profile().setUpgradeLevel(1, 0);
  }
  // Counts every played sound with this exact tag, so a repeated shot shows up as more than one.
  int Played(const std::string& tag) const {
    return static_cast<int>(std::count(recorded.sounds.played.begin(), recorded.sounds.played.end(), tag));
  }
};

// A null prototype counts as not flying.
bool IsFlier(const TDUnitProto* proto) { return proto && proto->air; }

// The choice written the long way: collect, sort by health (stably), take the first when it
// is damaged, else search the sorted list for the nearest drawn position.
const TDUnit* ReferenceTarget(const TDMap& map, TDWaves& waves, const TDTower& tower) {
  // The tower's current prototype decides whether it fires at air units. It must not be null here.
  const bool air = tower.currentProto()->air;
  std::vector<TDUnit*> candidates;
  for (const auto& owned : waves.units()) {
    TDUnit* unit = owned.get();
    // Units that are inactive, dying or at zero health or below are never candidates.
    if (!unit->active || unit->state == TDUnit::kDying || unit->health <= 0.0f) continue;
    // Range uses the path position and a strict less-than, so a unit exactly at range is out.
    // Written as a negated test, a NaN distance is out as well.
    if (!(distance(tower.position.x, tower.position.y, unit->position.x, unit->position.y) < tower.range())) continue;
    // A focused unit in range wins at once in list order, unless it flies and the tower is a
    // ground tower.
    if (unit == map.selectedUnit && (!IsFlier(unit->proto()) || air)) return unit;
    // A ground tower drops units whose base prototype flies. An air tower keeps every unit.
    if (!IsFlier(unit->baseProto()) || air) candidates.push_back(unit);
  }
  if (candidates.empty()) return nullptr;
  // An air tower takes the first candidate, in list order, whose current prototype flies, before
  // health matters at all.
  if (air) {
    for (TDUnit* unit : candidates)
      if (IsFlier(unit->proto())) return unit;
  }
  // A stable sort keeps list order among equal healths, so ties go to the unit placed first.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TDUnit* a, const TDUnit* b) { return a->health < b->health; });
  // The least healthy candidate wins only when it is damaged. If it has full health, every
  // candidate has full health, and distance decides.
  if (candidates.front()->health != candidates.front()->maxHealth()) return candidates.front();
  const TDUnit* nearest = nullptr;
  // Starting at 1e9, a NaN drawn distance can never win.
  float best = 1e9f;
  for (const TDUnit* unit : candidates) {
    const float dx = unit->drawPosition.x - tower.position.x;
    const float dy = unit->drawPosition.y - tower.position.y;
    // A strict less-than keeps the earlier unit of the sorted list on equal distances. Between
    // equal distances, the unit with less health therefore wins.
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = unit;
    }
  }
  return nearest;
}

// Each case rebuilds tower 101 or 102 on spot 0 at (100, 50) and places its units in list order.
// findTarget must then name the expected index.
TEST_F(TDTowerTest, TargetChoice) {
  // The tower stands at (100, 50) with range 100. Health -1 is full health.
  struct U {
    int id;
    float health;
    float x, y;
    std::optional<math::Vector2> drawn = std::nullopt;
    bool dying = false;
  };
  struct Case {
    const char* name;
    int tower;
    std::vector<U> units;
    int focus;     // index or -1
    int expected;  // index or -1
  };
  // The distance from (100, 0) to (100, 50) is 50. From (170, 0) it is sqrt(70² + 50²), about 86.
  const math::Vector2 d50{100, 0};   // 50 away
  const math::Vector2 d86{170, 0};   // 86 away
  // In "just inside", (100, 149.5) is 99.5 away and inside range. In "range is strict", (100, 150)
  // is exactly 100 away and out.
  const std::vector<Case> cases = {
      {"nothing in range", 101, {}, -1, -1},
      {"damaged least health wins wherever it stands", 101, {{2, 20, d86.x, d86.y}, {1, 50, d50.x, d50.y}}, -1, 0},
      {"undamaged least health: the nearest, not the damaged", 101,
       {{2, -1, d86.x, d86.y}, {1, 50, d50.x, d50.y}}, -1, 1},
      {"undamaged least health that is nearest", 101, {{2, -1, d50.x, d50.y}, {1, 50, d86.x, d86.y}}, -1, 0},
      {"range is strict", 101, {{1, 50, 100, 150}}, -1, -1},
      {"just inside", 101, {{1, 50, 100, 149.5f}}, -1, 0},
      {"equal distances and health: list order", 101, {{1, -1, 50, 0}, {1, -1, 150, 0}}, -1, 0},
      {"equal distances: less health first", 101, {{1, -1, 50, 0}, {2, -1, 150, 0}}, -1, 1},
      {"nearest by drawn position, range by path position", 101,
       {{1, -1, 100, 0, math::Vector2{100, -40}}, {1, -1, 170, 0, math::Vector2{120, 40}}}, -1, 1},
      {"the focus unit beats a damaged one", 101, {{1, 10, d50.x, d50.y}, {1, -1, d86.x, d86.y}}, 1, 1},
      {"a focus unit out of range does not count", 101, {{1, -1, d50.x, d50.y}, {1, 10, 100, 150}}, 1, 0},
      {"a ground tower ignores a focused flyer", 101, {{3, 10, d50.x, d50.y}, {1, -1, d86.x, d86.y}}, 0, 1},
      {"a ground tower with only flyers", 101, {{3, 10, d50.x, d50.y}}, -1, -1},
      {"an air tower takes the first flyer", 102,
       {{1, 10, d50.x, d50.y}, {3, -1, d86.x, d86.y}, {3, 5, d50.x, d50.y}}, -1, 1},
      {"an air tower takes a focused walker", 102, {{3, -1, d50.x, d50.y}, {1, -1, d86.x, d86.y}}, 1, 1},
      {"an air tower without flyers", 102, {{1, -1, d50.x, d50.y}, {1, 40, d86.x, d86.y}}, -1, 1},
      {"corpses are no targets", 101, {{1, 0, d50.x, d50.y, std::nullopt, true}, {1, 0, d50.x, d50.y}, {1, -1, d86.x, d86.y}},
       -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    map->towers.clear();
    map->waves().reset();
    TDTower& tower = Build(c.tower, 0);
    // The rule that range is r / 2 on a plain spot is what makes every distance in the cases mean
    // what its name says.
    ASSERT_FLOAT_EQ(tower.range(), 100.0f);
    std::vector<TDUnit*> units;
    for (const U& u : c.units) {
      TDUnit& unit = Spawn(u.id, u.x, u.y, u.drawn);
      // Health -1 means the unit keeps the full health its sheet gives.
      if (u.health >= 0.0f) unit.health = u.health;
      if (u.dying) unit.state = TDUnit::kDying;
      units.push_back(&unit);
    }
    map->selectedUnit = c.focus >= 0 ? units[static_cast<std::size_t>(c.focus)] : nullptr;
    TDUnit* expected = c.expected >= 0 ? units[static_cast<std::size_t>(c.expected)] : nullptr;
    EXPECT_EQ(tower.findTarget(nullptr, 0.0f), expected);
    EXPECT_EQ(tower.findTarget(nullptr, 100.0f), expected);  // the extra reach only keeps
  }
}

// A kept target is checked against range plus extra, again with a strict bound. The unit stands at
// (100, y), which is y − 50 from the tower.
TEST_F(TDTowerTest, KeepingATargetUsesRangePlusExtra) {
  struct Case {
    float y;
    float extra;
    bool dying;
    bool kept;
  };
  // At y 150 the unit is 100 away, so with no extra it is out. With extra 10 the bound is 110, so
  // 150 is kept and 160, exactly 110 away, is not.
  const std::vector<Case> cases = {
      {149.0f, 0.0f, false, true},   {150.0f, 0.0f, false, false}, {150.0f, 10.0f, false, true},
      {160.0f, 10.0f, false, false}, {100.0f, 0.0f, true, false},
  };
  // One tower serves every case, and each case adds a new unit.
  TDTower& tower = Build(101, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " +" << c.extra << (c.dying ? " dying" : ""));
    TDUnit& unit = Spawn(1, 100, c.y);
    if (c.dying) unit.state = TDUnit::kDying;
    EXPECT_EQ(tower.findTarget(&unit, c.extra), c.kept ? &unit : nullptr);
  }
}

// Randomized trials compare findTarget with ReferenceTarget. Every third trial uses air tower 102,
// and the others use ground tower 101.
TEST_F(TDTowerTest, OnePassChoiceMatchesTheSortedChoice) {
  std::mt19937 random(99);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int protos[] = {1, 2, 3};
  const float offsets[] = {0.0f, 20.0f, -20.0f};
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    map->towers.clear();
    map->waves().reset();
    // Clearing towers and resetting the waves each trial leaves only this trial's units in the
    // list.
    TDTower& tower = Build(trial % 3 == 0 ? 102 : 101, 0);
    std::vector<TDUnit*> units;
    const int count = pick(9);
    for (int i = 0; i < count; ++i) {
      // A coarse grid and few health values, so that ties in distance and health are common.
      const float x = 25.0f * static_cast<float>(pick(9));
      const float y = -50.0f + 25.0f * static_cast<float>(pick(9));
      const math::Vector2 drawn{x + offsets[pick(3)], y + offsets[pick(3)]};
      TDUnit& unit = Spawn(protos[pick(3)], x, y, drawn);
      // Full health appears twice among the six values, so undamaged crowds, where distance
      // decides, come up often. Units with health 0 test the corpse rule.
      const float healths[] = {unit.maxHealth(), unit.maxHealth(), 10.0f, 20.0f, 30.0f, 0.0f};
      unit.health = healths[pick(6)];
      if (pick(10) == 0) unit.state = TDUnit::kDying;
      units.push_back(&unit);
    }
    // About one trial in four focuses a random unit, which may be out of range or a flyer.
    map->selectedUnit = !units.empty() && pick(4) == 0 ? units[static_cast<std::size_t>(pick(count))] : nullptr;
    EXPECT_EQ(tower.findTarget(nullptr, 0.0f), ReferenceTarget(*map, map->waves(), tower));
  }
}

// Turning exactly 180 degrees, or not at all, gives +1. A turn from 200 to 10 gives +1, because
// going up through 360 is the shorter way, 170 degrees.
TEST_F(TDTowerTest, TurnDirectionAndAimSectors) {
  struct Turn {
    float from, to;
    int direction;
  };
  for (const Turn& t : std::vector<Turn>{{0, 180, 1}, {0, 181, -1}, {10, 350, -1}, {350, 10, 1}, {180, 0, -1},
                                         {90, 90, 1}, {200, 10, 1}}) {
    EXPECT_EQ(TDTower::turnDirection(t.from, t.to), t.direction) << t.from << " -> " << t.to;
  }
  struct Aim {
    float before, a, after;
  };
  // Each aim case starts from a given previous aim, because the result depends on the earlier aim
  // as well as on the new angle.
  TDTower& tower = Build(101, 0);
  // The wanted angle moves only when the target enters another 11.25-degree sector.
  for (const Aim& a : std::vector<Aim>{{0, 100, 0}, {0, 102, 12}, {0, 45, 315}, {315, 46, 315}, {315, 44, 314}}) {
    // Setting aimAngle by hand stands for the aim left by an earlier frame.
    tower.aimAngle = a.before;
    tower.setAimAngle(a.a);
    EXPECT_FLOAT_EQ(tower.aimAngle, a.after) << a.before << " aim " << a.a;
  }
}

// For tower 100, frame 82 minus frame 34 is 48 frames: 16 of animation plus 32 of the 1 s
// cooldown. A bonus of 0.25 s removes 8 of those cooldown frames. The cannon fires 4 frames
// earlier, because its blast is 12 frames and not 16.
TEST_F(TDTowerTest, FiringTimelineAtAFixedStep) {
  // A target straight up: aim 180, sixteen one-sector turning steps from 0. Then the firing
  // animation (4 / fps for a rotating tower, blast frames / fps otherwise) and the cooldown
  // less the bonus cooldown.
  struct Case {
    int tower;
    float bonusCooldown;
    std::vector<int> shots;  // frames on which a bullet left
  };
  const std::vector<Case> cases = {
      {100, 0.0f, {34, 82}},   // 16 frames of animation, 32 of cooldown
      {100, 0.25f, {34, 74}},  // 24 frames of cooldown
      {101, 0.0f, {30, 106}},  // 12 frames of blast, 64 of cooldown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tower << " bonus " << c.bonusCooldown);
    map->towers.clear();
    map->waves().reset();
    map->bullets().clear();
    recorded.sounds.played.clear();
    TDTower& tower = Build(c.tower, 0);
    TDUnit& unit = Spawn(1, 100, 0);
    tower.bonus.cooldown = c.bonusCooldown;
    std::vector<int> shots;
    std::vector<float> angles;
    // 110 frames are enough for the second shot of every case, the last being at frame 106.
    for (int frame = 1; frame <= 110; ++frame) {
      const std::size_t before = map->bullets().bullets().size();
      tower.update(kTowerDt);
      angles.push_back(tower.angle);
      if (map->bullets().bullets().size() > before) shots.push_back(frame);
      // The target and the aim are already set after the first update.
      if (frame == 1) {
        EXPECT_EQ(tower.state, TDTower::kAiming);
        EXPECT_EQ(tower.target, &unit);
        EXPECT_FLOAT_EQ(tower.aimAngle, 180.0f);
      }
    }
    EXPECT_EQ(shots, c.shots);
    // angles[i] holds the angle after frame i + 1. The turn starts on the second frame and reaches
    // 180 on the seventeenth.
    EXPECT_FLOAT_EQ(angles[1], 11.25f);
    EXPECT_FLOAT_EQ(angles[15], 168.75f);
    EXPECT_FLOAT_EQ(angles[16], 180.0f);
    EXPECT_EQ(Played("tower" + std::to_string(c.tower) + "shot"), static_cast<int>(c.shots.size()));
  }
}

// The flame tower reaches kFlameWait on frame 30, the frame on which the cannon of the same
// timeline fires.
TEST_F(TDTowerTest, FlameAndBeamShotsHoldTheTower) {
  // A flame tower waits for its shot with the blast's last frame shown; nothing turns it.
  TDTower& flame = Build(150, 0);
  Spawn(1, 100, 0);
  int frame = 0;
  while (flame.state != TDTower::kFlameWait && frame < 40) {
    flame.update(kTowerDt);
    ++frame;
  }
  // Once waiting, the flame tower keeps no target.
  EXPECT_EQ(frame, 30);
  EXPECT_EQ(flame.target, nullptr);
  // 3 / 8 s is where the third blast frame starts at fps 8, which is the last frame shown.
  EXPECT_FLOAT_EQ(flame.animClock, 3.0f / 8.0f);
  const float angle = flame.angle;
  for (int i = 0; i < 10; ++i) flame.update(kTowerDt);
  EXPECT_EQ(flame.state, TDTower::kFlameWait);
  EXPECT_EQ(flame.angle, angle);

  // A beam tower holds its target; the beam shows for 0.2 s.
  map->towers.clear();
  map->waves().reset();
  // Tower 140 is the teleport tower with art. Its shot catches the unit, and the tower then holds
  // it.
  TDTower& beamer = Build(140, 0);
  TDUnit& unit = Spawn(1, 100, 0);
  frame = 0;
  while (beamer.state != TDTower::kHolding && frame < 40) {
    beamer.update(kTowerDt);
    ++frame;
  }
  ASSERT_EQ(beamer.state, TDTower::kHolding);
  EXPECT_EQ(beamer.target, &unit);
  EXPECT_EQ(unit.state, TDUnit::kCaught);
  ASSERT_NE(beamer.beam, nullptr);
  // The beam made when the hold began is still there after six more updates, and gone after the
  // seventh.
  for (int i = 0; i < 6; ++i) beamer.update(kTowerDt);
  EXPECT_NE(beamer.beam, nullptr);  // 0.1875 s
  beamer.update(kTowerDt);
  EXPECT_EQ(beamer.beam, nullptr);  // 0.21875 s
  EXPECT_EQ(beamer.state, TDTower::kHolding);
}

TEST_F(TDTowerTest, BeamStartsAtTheMuzzleOrTheTower) {
  struct Case {
    int tower;
    math::Vector2 muzzle;
  };
  // With marks: (x - w + base.left + s.left, y + s.top - base.top); without art: the tower.
  for (const Case& c : std::vector<Case>{{140, {105, -25}}, {141, {100, 50}}}) {
    // For tower 140 at (100, 50), the muzzle is 100 − 50 + 25 + 30 = 105 across and 50 + 5 − 80 =
    // −25 down. Tower 141 has no art, so the beam starts at the tower itself.
    SCOPED_TRACE(c.tower);
    map->towers.clear();
    map->waves().reset();
    map->levelParticles.clear();
    TDTower& tower = Build(c.tower, 0);
    TDUnit& unit = Spawn(1, 100, 0);
    tower.target = &unit;
    tower.fire();
    ASSERT_EQ(map->levelParticles.size(), 1u);
    auto* beam = dynamic_cast<TDBeamParticle*>(map->levelParticles.front().get());
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(tower.beam, beam);
    // Particles are cleared each case, so the one beam found is this shot's beam.
    EXPECT_FLOAT_EQ(beam->start.x, c.muzzle.x);
    EXPECT_FLOAT_EQ(beam->start.y, c.muzzle.y);
    EXPECT_EQ(beam->target(), &unit);
    EXPECT_EQ(unit.state, TDUnit::kCaught);
    EXPECT_LT(unit.health, unit.maxHealth());  // the direct hit
    EXPECT_EQ(Played("tower" + std::to_string(c.tower) + "shot"), 1);
    // A second shot while the beam lives changes nothing.
    tower.fire();
    EXPECT_EQ(map->levelParticles.size(), 1u);
  }
}

// A finished beam's storage carries the next one: it grows afresh from its own start towards its
// own target.
TEST_F(TDTowerTest, ABeamInTheStorageOfAFinishedOneDrawsFromItsOwnStart) {
  // The two units stand apart, so a reused beam that kept the old target or the old start would
  // show.
  TDUnit& first = Spawn(1, 100, 0);
  TDUnit& second = Spawn(1, 300, 200);
  // update(0.5) grows the beam fully, and finish() ends it.
  TDBeamParticle& old = map->addBeam({10.0f, 20.0f}, first, "t_line");
  old.update(0.5f);
  ASSERT_EQ(old.growth, 1.0f);
  old.finish();
  // With no towers and the map in kPlaying, this map update removes the finished beam and makes
  // nothing new.
  map->towers.clear();
  map->state = TDMap::kPlaying;
  map->update(kTowerDt);
  ASSERT_TRUE(map->levelParticles.empty());

  const math::Vector2 start{400.0f, 60.0f};
  TDBeamParticle& beam = map->addBeam(start, second, "t_line");
  EXPECT_EQ(&beam, &old) << "made in the finished one's storage";
  ASSERT_EQ(map->levelParticles.size(), 1u);
  EXPECT_EQ(map->levelParticles.front().get(), &beam);
  EXPECT_EQ(beam.target(), &second);
  EXPECT_EQ(beam.growth, 0.0f);
  EXPECT_EQ(beam.start.x, start.x);
  EXPECT_EQ(beam.start.y, start.y);
  EXPECT_TRUE(beam.isPlaying());
  const float length = std::hypot(second.drawPosition.x - start.x, second.drawPosition.y - start.y);
  // There is one emitter per spacing along the beam, counting a part of a spacing as one more.
  EXPECT_EQ(beam.emitters.size(), static_cast<std::size_t>(std::ceil(length / beam.spacing)));
  // The growth of the beam scales where its emitters are drawn. At half growth, emitter 1, one
  // spacing along, is drawn half a spacing from the start.
  beam.update(0.05f);  // half grown
  const math::Vector2 p = beam.emitterPosition(1);
  EXPECT_NEAR(p.x, start.x + (second.drawPosition.x - start.x) * 0.5f * beam.spacing / length, 1e-3f);
  EXPECT_NEAR(p.y, start.y + (second.drawPosition.y - start.y) * 0.5f * beam.spacing / length, 1e-3f);
}

TEST_F(TDTowerTest, ReleasingAHeldUnit) {
  struct Case {
    const char* name;
    bool dies;
    int unitState;  // afterwards
  };
  // Both cases set up the hold by hand: a HoldAndTeleport modifier, the tower in kHolding and the
  // unit in kCaught. They then end the hold in different ways.
  for (const Case& c : std::vector<Case>{{"left the range: walks again", false, TDUnit::kWalking},
                                         {"died while held: stays dying", true, TDUnit::kDying}}) {
    SCOPED_TRACE(c.name);
    map->towers.clear();
    map->waves().reset();
    TDTower& tower = Build(141, 0);
    TDUnit& unit = Spawn(1, 100, 0);
    unit.addModifier(std::make_unique<HoldAndTeleport>(*map, &tower));
    tower.state = TDTower::kHolding;
    tower.target = &unit;
    unit.state = TDUnit::kCaught;
    tower.update(kTowerDt);
    EXPECT_EQ(tower.state, TDTower::kHolding);  // still in range
    if (c.dies) {
      unit.health = 0.0f;
      unit.state = TDUnit::kDying;
    } else {
      // At (100, 200) the unit is 150 away, outside range 100.
      unit.position = {100, 200};
    }
    // The cooldown is set to 5 so that the check below shows the release resets it to 0.
    tower.cooldownTimer = 5.0f;
    tower.update(kTowerDt);
    EXPECT_EQ(tower.state, TDTower::kIdle);
    EXPECT_EQ(tower.target, nullptr);
    EXPECT_EQ(tower.cooldownTimer, 0.0f);
    EXPECT_TRUE(unit.modifiers.empty());
    EXPECT_EQ(unit.state, c.unitState);
  }
}

// After fire(), the tower is held in kHolding by hand. The loop then drives only the unit's
// modifiers, not the tower, until the tower lets go.
TEST_F(TDTowerTest, TeleportLetsTheHoldingTowerGo) {
  TDTower& tower = Build(140, 0);
  TDUnit& unit = Spawn(1, 100, 0);
  tower.target = &unit;
  tower.fire();
  tower.state = TDTower::kHolding;
  ASSERT_NE(tower.beam, nullptr);
  TDBeamParticle* beam = tower.beam;
  // The modifier is added here only if fire() did not already attach one.
  if (unit.modifiers.empty()) unit.addModifier(std::make_unique<HoldAndTeleport>(*map, &tower));
  // 3 s of holding; the teleport comes on the update after the one that ends them.
  int updates = 0;
  // The cap of 200 keeps the loop finite if the tower never lets go.
  while (tower.target && updates < 200) {
    unit.updateModifiers(kTowerDt);
    ++updates;
  }
  EXPECT_EQ(updates, 98);
  EXPECT_EQ(tower.state, TDTower::kIdle);
  EXPECT_EQ(tower.target, nullptr);
  EXPECT_EQ(tower.beam, nullptr);
  EXPECT_FALSE(beam->isPlaying());
}

// There is no unit on the map, so the tower only idles, turns at random and rests.
TEST_F(TDTowerTest, RandomTurnsAndRests) {
  TDTower& tower = Build(100, 0);
  std::vector<int> states;
  std::vector<float> angles;
  std::vector<float> aims;
  for (int frame = 0; frame < 200; ++frame) {
    tower.update(kTowerDt);
    states.push_back(tower.state);
    angles.push_back(tower.angle);
    aims.push_back(tower.aimAngle);
  }
  // The first rest ends at once (cooldown 0); then a random turn.
  EXPECT_EQ(states[0], TDTower::kIdle);
  EXPECT_EQ(states[1], TDTower::kRandomTurn);
  // Rounds an angle to the nearest 11.25-degree sector. For example, 170 / 11.25 + 0.5 is about
  // 15.6, which truncates to sector 15.
  auto sector = [](float a) { return static_cast<int>(a / 11.25f + 0.5f); };
  std::size_t i = 1;
  while (i < states.size() && states[i] == TDTower::kRandomTurn) {
    if (i > 1) {
      const float step = std::fabs(angles[i] - angles[i - 1]);
      const bool landed = angles[i] == aims[i];
      // Each turning frame moves one sector either way, 348.75 being one sector across 0, or it
      // lands exactly on the aim.
      EXPECT_TRUE(landed || std::fabs(step - 11.25f) < 1e-3f || std::fabs(step - 348.75f) < 1e-3f) << i;
    }
    ++i;
  }
  ASSERT_LT(i, states.size());
  // The turn ends in the aim's sector, even when it does not land exactly on the aim.
  EXPECT_EQ(sector(angles[i]), sector(aims[i]));
  // The rest: cooldown 3.0 counted down twice a frame, 48 frames = 1.5 s.
  int rest = 0;
  while (i < states.size() && states[i] == TDTower::kResting) {
    ++rest;
    ++i;
  }
  EXPECT_EQ(rest, 48);
  ASSERT_LT(i, states.size());
  EXPECT_EQ(states[i], TDTower::kIdle);

  // A unit in range ends a rest at once.
  while (tower.state != TDTower::kResting) tower.update(kTowerDt);
  // The unit is placed while the tower rests. The next update must find the unit and start aiming
  // at it.
  TDUnit& unit = Spawn(1, 100, 0);
  tower.update(kTowerDt);
  EXPECT_EQ(tower.state, TDTower::kAiming);
  EXPECT_EQ(tower.target, &unit);
}

TEST_F(TDTowerTest, BuildAndUpgradePayTheUpgradedPrices) {
  OwnUpgrade();  // prices of 130 and 1301 halved: 20 and 30
  TDScoreKeeper& score = map->scoreKeeper();
  // 19 gold is one short of the halved price of 20 for tower 130, so the build fails. The frame
  // stays free and no gold is taken.
  score.gold = 19;
  EXPECT_EQ(TryBuild(130, 0), nullptr);
  EXPECT_TRUE(Frame(0).active);
  EXPECT_EQ(score.gold, 19);
  score.gold = 100;
  // With 100 gold the build costs 20, which leaves 80, and the frame is taken.
  TDTower* built = TryBuild(130, 0);
  ASSERT_NE(built, nullptr);
  TDTower& tower = *built;
  EXPECT_EQ(score.gold, 80);
  EXPECT_FALSE(Frame(0).active);

  score.gold = 29;
  // The halved price of level 1301 is 30, so 29 gold is not enough, and the level and the gold are
  // unchanged.
  EXPECT_FALSE(tower.upgrade(1));
  EXPECT_EQ(tower.levelid, 0);
  EXPECT_EQ(score.gold, 29);
  // Level 7 names no prototype, so it is refused even though gold is left.
  EXPECT_FALSE(tower.upgrade(7));  // no such level

  score.gold = 30;
  // The state is set to kAiming so that the check below shows the upgrade resets it to kIdle.
  tower.state = TDTower::kAiming;
  EXPECT_TRUE(tower.upgrade(1));
  EXPECT_EQ(score.gold, 0);
  EXPECT_EQ(tower.levelid, 1);
  EXPECT_EQ(tower.currentProto()->id, 1301);
  EXPECT_EQ(tower.state, TDTower::kIdle);
  EXPECT_EQ(Played("upgradeTower"), 1);
  EXPECT_EQ(recorded.tutorial.events.back(), "tower_upgraded");
  // The upgrade effect sits 15 units below the tower's anchor.
  const test::EmitterRecord* effect = particles.last("upgrade");
  ASSERT_NE(effect, nullptr);
  EXPECT_FLOAT_EQ(effect->x, tower.anchor.x);
  EXPECT_FLOAT_EQ(effect->y, tower.anchor.y + 15.0f);
  EXPECT_EQ(effect->state, TDEmitter::kRunning);

  // An upgrade into a boost tower moves it to the front of the update order.
  TDTower& gun = Build(100, 3);
  // Tower 160 is built last, so it sits at the back of the list. Its level 1601 is a boost tower.
  TDTower& riser = Build(160, 4);
  ASSERT_EQ(map->towers.back().get(), &riser);
  // After the upgrade the tower has one modifier, and it is moved to the front of the tower list.
  ASSERT_TRUE(riser.upgrade(1));
  EXPECT_EQ(map->towers.front().get(), &riser);
  EXPECT_EQ(riser.modifiers.size(), 1u);
  EXPECT_NE(map->towers.back().get(), &riser);
  (void)gun;
}

// Each tier adds tierK times the base values, 5 strength and 50 r, for 15 gold. An upgrade drops
// the tiers and the bonus. The upgrade to 1301 costs the full 60 here, because no upgrade is
// owned.
TEST_F(TDTowerTest, TiersAddTheBaseOnceAndStayUntilAnUpgrade) {
  // Tower 130: strength 10, r 100, tierK 0.5, two tiers at 15 gold.
  TDTower& tower = Build(130, 0);
  TDScoreKeeper& score = map->scoreKeeper();
  struct Step {
    const char* action;
    int gold;  // before
    bool done;
    int goldAfter;
    int tier;
    float strength, r;  // the tower's bonus after a frame
  };
  // Every step runs one map update, so a tier bonus is seen after the frame. The "frame" step
  // shows that a second frame keeps the bonus and does not add it twice.
  const std::vector<Step> steps = {
      {"tier", 14, false, 14, 0, 0, 0},      // short of gold
      {"tier", 100, true, 85, 1, 5, 50},     // one tierK of the base
      {"frame", 85, true, 85, 1, 5, 50},     // kept, not added again
      {"tier", 85, true, 70, 2, 10, 100},
      {"tier", 70, false, 70, 2, 10, 100},   // all tiers bought: only an upgrade is left
      {"upgrade", 59, false, 59, 2, 10, 100},  // a refused upgrade keeps the tiers
      {"upgrade", 60, true, 0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.action << " with " << s.gold);
    score.gold = s.gold;
    const std::string action = s.action;
    bool done = true;
    if (action == "tier") done = tower.buyTier();
    else if (action == "upgrade") done = tower.upgrade(1);
    // The assert after this update makes sure the frame ran in play, with the level not ended.
    map->update(kTowerDt);
    ASSERT_EQ(map->state, TDMap::kPlaying);
    EXPECT_EQ(done, s.done);
    EXPECT_EQ(score.gold, s.goldAfter);
    EXPECT_EQ(tower.tier, s.tier);
    EXPECT_FLOAT_EQ(tower.bonus.strength, s.strength);
    EXPECT_FLOAT_EQ(tower.bonus.r, s.r);
  }
  // After the upgrade, range is half of 1301's r of 120.
  EXPECT_FLOAT_EQ(tower.range(), 60.0f);  // level 1: r 120
}

// Income is 7, multiplied by the spot's income_mult. A missing multiplier gives 0. The upgrade
// doubles the income.
TEST_F(TDTowerTest, GoldIncomePayout) {
  struct Case {
    int spot;
    bool upgraded;
    std::string icon;
  };
  // The upgraded case comes last, since nothing in the loop takes the bought upgrade back.
  const std::vector<Case> cases = {
      {0, false, "4:+7"},
      {1, false, "4:+21"},  // income_mult 3
      {2, false, "4:+0"},   // no income_mult: nothing, but the payout still shows
      {1, true, "4:+42"},   // the upgraded income
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    map->towers.clear();
    // Towers are cleared, but gold is set to 0 only after the build, so the price does not show in
    // the payout.
    if (c.upgraded) OwnUpgrade();
    TDTower& tower = Build(110, c.spot);
    TDScoreKeeper& score = map->scoreKeeper();
    score.gold = 0;
    map->floatingIcons().clear();
    // The period is the cooldown, 5 s: the payout comes once the clock has passed it.
    for (int i = 0; i < 160; ++i) tower.update(kTowerDt);
    EXPECT_EQ(score.gold, 0);
    EXPECT_TRUE(map->floatingIcons().icons().empty());
    // The 161st update of 1/32 s passes the 5 s period, that is 160 updates, and pays.
    tower.update(kTowerDt);
    // The gold gained is read from the icon text after its first three characters.
    EXPECT_EQ(score.gold, std::stoi(c.icon.substr(3)));
    const std::vector<std::string> icons = test::iconTexts(map->floatingIcons());
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0], c.icon);
    EXPECT_EQ(tower.state, TDTower::kFiring);
    EXPECT_EQ(Played("tower110shot"), 1);
    // The firing animation ends without a shot: a gold tower has no target.
    tower.update(kTowerDt);
    // After the payout the tower returns to idle, and no bullet was made.
    EXPECT_EQ(tower.state, TDTower::kIdle);
    EXPECT_TRUE(map->bullets().bullets().empty());
    recorded.sounds.played.clear();
  }
}

// Tower 120's factor 0.2 applied to the gun's strength of 5 and r of 200 gives the bonus of 1 and
// 40 checked below.
TEST_F(TDTowerTest, BoostTowersRaiseTheirNeighboursInTheSameFrame) {
  // Boost 120: health 20 (factor 0.2), r 200: reach 100 x the spot's radius_mult as read.
  struct Case {
    int boostSpot, gunSpot;
    bool boosted;
  };
  // Spot 0 at (100, 50) is 60 from spot 3, which is within reach 100, and 500 from spot 4. Spot 2
  // is 30 from spot 6, but it has no radius_mult.
  const std::vector<Case> cases = {
      {0, 3, true},   // 60 away
      {0, 4, false},  // 500 away
      {2, 6, false},  // 30 away, but the boost's spot has no radius_mult: no reach
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boostSpot << " -> " << c.gunSpot);
    map->towers.clear();
    TDTower& gun = Build(100, c.gunSpot);
    TDTower& boost = Build(120, c.boostSpot);
    // The boost tower is built second but moves to the front, so it raises the gun in the same
    // frame.
    ASSERT_EQ(map->towers.front().get(), &boost);
    map->update(kTowerDt);
    ASSERT_EQ(map->state, TDMap::kPlaying);
    EXPECT_EQ(gun.boosted, c.boosted);
    EXPECT_FLOAT_EQ(gun.bonus.strength, c.boosted ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(gun.bonus.r, c.boosted ? 40.0f : 0.0f);
    map->update(kTowerDt);  // cleared and raised again, not summed
    EXPECT_FLOAT_EQ(gun.bonus.strength, c.boosted ? 1.0f : 0.0f);
  }
  // A boost tower does not boost another one.
  map->towers.clear();
  // Spot 3 is 60 from spot 0, within reach, so only the kind of tower keeps the second boost tower
  // unraised.
  Build(120, 0);
  TDTower& other = Build(120, 3);
  map->update(kTowerDt);
  EXPECT_FALSE(other.boosted);
  EXPECT_FLOAT_EQ(other.bonus.r, 0.0f);
}

// The first three updates give the tower a target. Its state, cooldown, angle and sprite count are
// then recorded for comparison.
TEST_F(TDTowerTest, ABlockingUnitDisablesTheTower) {
  TDTower& tower = Build(101, 0);
  TDUnit& target = Spawn(1, 100, 0);
  for (int i = 0; i < 3; ++i) tower.update(kTowerDt);
  ASSERT_EQ(tower.target, &target);
  const int state = tower.state;
  const float cooldown = tower.cooldownTimer;
  const float angle = tower.angle;
  const std::size_t sprites = map->effectSprites.size();

  // While blocked, the tower shows one looping overlay sprite. Its state, target, cooldown and
  // angle stay frozen.
  TDUnit& blocker = Spawn(4, 100, 90);  // 40 away, within half its r
  for (int i = 0; i < 5; ++i) tower.update(kTowerDt);
  EXPECT_TRUE(tower.disabledShown);
  ASSERT_EQ(map->effectSprites.size(), sprites + 1);
  EXPECT_EQ(map->effectSprites.back().get(), tower.disabledSprite);
  EXPECT_TRUE(tower.disabledSprite->loop);
  EXPECT_EQ(tower.state, state);
  EXPECT_EQ(tower.target, &target);
  EXPECT_EQ(tower.cooldownTimer, cooldown);
  EXPECT_EQ(tower.angle, angle);

  // At 51 away the blocker is past half its r of 100, so the overlay goes and the tower turns
  // again.
  blocker.position = {100, 101};  // 51 away
  tower.update(kTowerDt);
  EXPECT_FALSE(tower.disabledShown);
  EXPECT_EQ(tower.disabledSprite, nullptr);
  EXPECT_EQ(map->effectSprites.size(), sprites);
  EXPECT_NE(tower.angle, angle);  // turning again

  // A tower that goes while disabled takes its overlay with it.
  blocker.position = {100, 60};
  // At 10 away the blocker stops the tower again, and one overlay is added.
  tower.update(kTowerDt);
  ASSERT_EQ(map->effectSprites.size(), sprites + 1);
  // Clearing the towers must also take the overlay out of the map's effect sprites.
  map->towers.clear();
  EXPECT_EQ(map->effectSprites.size(), sprites);
}

// The unit is placed at (0, 0), which is about 112 from spot 0 and so out of range, but it is
// drawn elsewhere. Only the drawn position can put it within a gold tower's reach.
TEST_F(TDTowerTest, GoldBonusFactorOfGoldTowersInRange) {
  // Gold tower 110: health 50 (0.5 each), range 100 x radius_mult; the edge counts.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> towers;  // prototype, spot
    math::Vector2 drawn;
    float factor;
  };
  // Spots 0 and 5 are each 30 from (70, 50), so two towers give 1.0. Spot 1 at (100, 150) has
  // radius 2, so its reach is 200, and (100, 349) is 199 away.
  const std::vector<Case> cases = {
      {"on the edge", {{110, 0}}, {100, 150}, 0.5f},
      {"just outside", {{110, 0}}, {100, 150.5f}, 0.0f},
      {"two in range", {{110, 0}, {110, 5}}, {70, 50}, 1.0f},
      {"not a gold tower", {{101, 0}}, {100, 60}, 0.0f},
      {"a spot's radius_mult widens it", {{110, 1}}, {100, 349}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    map->towers.clear();
    map->waves().reset();
    for (const auto& [proto, spot] : c.towers) Build(proto, spot);
    // Waves are reset each case, so the only unit is this case's unit.
    TDUnit& unit = Spawn(1, 0, 0, c.drawn);
    EXPECT_FLOAT_EQ(unit.goldBonusFactor(), c.factor);
  }
}

}  // namespace
