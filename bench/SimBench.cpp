// The level update headless at a fixed step: units walking a long road, some of them
// healers, with their modifiers, and towers along the road firing homing shots (or turning
// and resting with no unit in reach); and a whole sample level played by a scripted player
// through the mouse handlers.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/FileManager.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Math/Random.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaves.h"
#include "bench/TempFolder.h"
#include "tests/td/support/TDMousePlayer.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A temporary world: sheets, and a level whose one wave puts `units` on a winding road of
// 120 curved links, every tenth unit a healer. The units keep to the first two links (y
// within about -25..45): busy towers stand in rows from y = 0 among them, resting ones
// (rotating, so they turn and rest) in rows from y = 300, out of everyone's reach.
class World {
 public:
  World(int towerCount, int units, bool resting) {
    std::filesystem::create_directories("td");
    std::filesystem::create_directories("user");
    std::ofstream("td/units_sheet.csv")
        << test::SheetRow({{"id", "1"}, {"health", "1000000000"}, {"strength", "1"}, {"speed", "12"}, {"cost", "5"},
                           {"fps", "10"}})
        << test::SheetRow({{"id", "2"}, {"health", "1000000000"}, {"strength", "1"}, {"r", "120"}, {"healer", "1"},
                           {"speed", "12"}, {"cooldown", "0.5"}, {"cost", "5"}, {"fps", "10"}});
    std::ofstream("td/towers_sheet.csv")
        << test::SheetRow({{"id", "10000"}, {"strength", "1"}, {"r", "300"}, {"type", "1"}, {"speed", "400"},
                           {"cooldown", "0.5"}, {"aimed", "1"}, {"fps", "10"}})
        << test::SheetRow({{"id", "10001"}, {"strength", "1"}, {"r", "300"}, {"type", "1"}, {"speed", "400"},
                           {"cooldown", "0.5"}, {"aimed", "1"}, {"rotating", "1"}, {"fps", "10"}});
    std::string level = "<map><li>x/td/data/none/</li><budget>100</budget><waves><wave spawn=\"-1\">";
    for (int i = 0; i < units; ++i) {
      level += "<u id=\"" + std::string(i % 10 == 9 ? "2" : "1") + "\" upgrade=\"1\" x=\"" +
               std::to_string(i % 40) + "\" y=\"" + std::to_string(-(i * 37 % 130)) + "\"/>";
    }
    level += "</wave></waves><points>";
    constexpr int kPoints = 121;
    for (int p = 0; p < kPoints; ++p) {
      level += "<p id=\"" + std::to_string(p) + "\" x=\"" + std::to_string(100 + (p % 2) * 800) + "\" y=\"" +
               std::to_string(p * 6) + "\">";
      if (p == 0) level += "<param name=\"spawn\" value=\"1\"/>";
      if (p == kPoints - 1) level += "<param name=\"goal\" value=\"1\"/>";
      level += "</p>";
    }
    level += "</points><links>";
    for (int p = 0; p + 1 < kPoints; ++p) {
      level += "<l sid=\"" + std::to_string(p) + "\" eid=\"" + std::to_string(p + 1) + "\" anchor_x=\"500\" anchor_y=\"" +
               std::to_string(p * 6 + 40) + "\"/>";
    }
    level += "</links><spots/></map>";
    std::ofstream("td/level_01_01.xml") << level;

    file::UserDataFileContainer::CreateInstance()->SetRoot(
        base::ToWide(std::filesystem::absolute("user").string() + "/", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
    math::SetRandomSeed(99);
    map = std::make_unique<TDMap>();
    if (map->loadLevel() != QS_OK) std::abort();
    // Past the unlock message, as its "ok" does.
    map->state = TDMap::kPlaying;
    map->speed = 1.0f;
    // Every unit is on the road after 40 / 45 s.
    for (int frame = 0; frame < 60; ++frame) map->update(1.0f);
    // Towers in rows of 40 along the first stretches of the road, or away from the units.
    const TDUnitProto* proto = map->prototypes().find(resting ? 10001 : 10000);
    if (!proto) std::abort();
    const float firstRow = resting ? 300.0f : 0.0f;
    for (int i = 0; i < towerCount; ++i) {
      auto tower = std::make_unique<TDTower>(*map);
      tower->initFromProto(*proto);
      tower->position = tower->anchor = {100.0f + static_cast<float>(i % 40) * 20.0f,
                                         firstRow + static_cast<float>(i / 40) * 60.0f};
      map->towers.push_back(std::move(tower));
    }
    for (int frame = 0; frame < 60; ++frame) map->update(kStep);  // shots in flight
  }
  ~World() {
    map.reset();
    base::SingletoneRegistry::DestroyAll();
  }

 private:
  bench::TempFolder mFolder{"td-sim-"};

 public:
  std::unique_ptr<TDMap> map;
};

void BM_LevelUpdate(benchmark::State& state) {
  const int towers = static_cast<int>(state.range(0));
  const int units = static_cast<int>(state.range(1));
  const bool resting = state.range(2) != 0;
  World world(towers, units, resting);
  TDMap& map = *world.map;
  std::int64_t unitFrames = 0;
  for (auto _ : state) {
    map.update(kStep);
    unitFrames += static_cast<std::int64_t>(map.waves().units().size());
  }
  if (map.waves().units().size() != static_cast<std::size_t>(units)) state.SkipWithError("units left the road");
  if (resting && !map.bullets().bullets().empty()) state.SkipWithError("a resting tower fired");
  state.counters["units"] = static_cast<double>(map.waves().units().size());
  state.counters["bullets"] = static_cast<double>(map.bullets().bullets().size());
  state.counters["ns_per_unit"] =
      benchmark::Counter(static_cast<double>(unitFrames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 3,000 frames = 50 s of game time: the units stay on the road. Busy towers at 100 and 1,000
// units; resting towers and 10,000 units for the cost that must not grow with either.
BENCHMARK(BM_LevelUpdate)
    ->ArgsProduct({{0, 10, 50, 200}, {100, 1000}, {0}})
    ->ArgsProduct({{0, 200}, {10000}, {0}})
    ->ArgsProduct({{200}, {1000, 10000}, {1}})
    ->ArgNames({"towers", "units", "resting"})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// One route across a level of 3,000 points: a lattice of 60 x 50 points 20 apart, each linked
// to its right and lower neighbours, so that many routes tie. Each search runs on a freshly
// loaded map (loading is not timed): the map keeps the routes it has found.
void BM_FindPath(benchmark::State& state) {
  bench::TempFolder folder("td-path-");
  std::filesystem::create_directories("td");
  std::filesystem::create_directories("user");
  constexpr int kCols = 60, kRows = 50;
  std::string level = "<map><li>x/td/data/none/</li><budget>0</budget><points>";
  for (int p = 0; p < kCols * kRows; ++p) {
    level += "<p id=\"" + std::to_string(p) + "\" x=\"" + std::to_string(p % kCols * 20) + "\" y=\"" +
             std::to_string(p / kCols * 20) + "\"/>";
  }
  level += "</points><links>";
  auto link = [&](int a, int b) {
    level += "<l sid=\"" + std::to_string(a) + "\" eid=\"" + std::to_string(b) + "\"/>";
  };
  for (int p = 0; p < kCols * kRows; ++p) {
    if (p % kCols + 1 < kCols) link(p, p + 1);
    if (p / kCols + 1 < kRows) link(p, p + kCols);
  }
  level += "</links><spots/></map>";
  std::ofstream("td/level_path.xml") << level;
  file::UserDataFileContainer::CreateInstance()->SetRoot(
      base::ToWide(std::filesystem::absolute("user").string() + "/", base::EncodingUtf8));
  file::Profiles::Instance()->Load();
  {
    TDMap map;
    std::size_t length = 0;
    for (auto _ : state) {
      state.PauseTiming();
      if (map.loadMap(L"td/level_path.xml") != QS_OK) std::abort();
      const TDPoint* from = map.findPointById(0);
      const TDPoint* to = map.findPointById(kCols * kRows - 1);
      state.ResumeTiming();
      length = map.findPath(*from, *to).size();
    }
    if (length != kCols + kRows - 1) state.SkipWithError("no shortest route");
  }
  base::SingletoneRegistry::DestroyAll();
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMillisecond);

// The sample content in the build tree as the current directory, and a temporary folder for
// the player profile; every singleton goes with it.
class SampleWorld {
 public:
  SampleWorld() {
    std::filesystem::create_directories(mFolder.root() / "user");
    file::UserDataFileContainer::CreateInstance()->SetRoot(
        base::ToWide((mFolder.root() / "user").string() + "/", base::EncodingUtf8));
  }
  ~SampleWorld() { base::SingletoneRegistry::DestroyAll(); }
  // A new player: nothing bought, no records.
  void freshProfile() {
    std::filesystem::remove(mFolder.root() / "user" / "profiles.xml");
    file::Profiles::Instance()->Load();
  }

 private:
  bench::TempFolder mFolder{"td-level-", TD_CONTENT_DIR};
};

// The script of the mouse player: the plan's towers in order as the gold pays for them, the
// first wave called early once `callAfter` of them stand, fireballs into crowds, a click on the
// first gem. False when a step failed.
bool PlayPlan(test::MousePlayer& player, const std::vector<std::pair<int, int>>& plan, std::size_t callAfter) {
  TDMap& map = *player.map;
  std::size_t next = 0;
  bool called = false, gem = false;
  while (map.state == TDMap::kPlaying && player.frames < 60 * 60 * 10) {
    if (next < plan.size() && map.scoreKeeper().gold >= player.price(plan[next].first, plan[next].second)) {
      if (!player.buildOn(plan[next].first, plan[next].second)) return false;
      ++next;
      continue;
    }
    if (!called && next >= callAfter && map.waveHint().showsMarkers()) {
      if (!player.callWave()) return false;
      called = true;
      continue;
    }
    if (player.castIntoCrowd(0)) continue;
    if (!gem && player.clickGem()) {
      gem = true;
      continue;
    }
    player.step();
  }
  return next == plan.size() && called;
}

// The largest sample level, "td/level_01_01.xml" (46 units in six waves, the biggest file),
// played whole by the mouse player. Setting up the controller (sprite sets, sheets, a fresh
// profile) is not timed; loading the level and playing it are.
void BM_ScriptedLevel(benchmark::State& state) {
  SampleWorld world;
  // Darts and cannons along the road, as the level's own test plays it; its pre-built dart stays.
  const std::vector<std::pair<int, int>> plan = {{0, 10000}, {10, 20000}, {2, 20000}, {6, 10000},
                                                 {1, 20000}, {9, 10000},  {7, 10000}, {8, 10000}};
  double simSeconds = 0.0;
  int frames = 0, won = 0, lives = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world.freshProfile();
    auto player = std::make_unique<test::MousePlayer>(0, 0);
    state.ResumeTiming();
    if (!player->start() || !PlayPlan(*player, plan, 2)) {
      state.SkipWithError("the script could not play its plan");
      break;
    }
    simSeconds += player->simSeconds;
    frames = player->frames;
    won = player->map->state == TDMap::kWon ? 1 : 0;
    lives = static_cast<int>(player->map->lives);
    state.PauseTiming();
    player.reset();
    state.ResumeTiming();
  }
  state.counters["sim_s_per_s"] = benchmark::Counter(simSeconds, benchmark::Counter::kIsRate);
  state.counters["frames"] = frames;
  state.counters["won"] = won;
  state.counters["lives"] = lives;
}
BENCHMARK(BM_ScriptedLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
