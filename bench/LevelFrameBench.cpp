// One full frame of the game's busiest sample level (the most spots, then the most units in its
// waves) in the middle of a wave, a top-level tower on every spot and a ring menu open, with the
// real HUD over it as the board has it: the level's update,
// its drawing (the HUD's with it), the replay into the GL device
// (SDL's offscreen driver unless the environment names another) and the present, with one
// pixel read back so that the GPU's work is counted. Milliseconds per frame and device draws
// per frame. The second case carries a wave: the same level with at least 150 units on the
// road at once (made to outlast the towers, so that the towers keep shooting and hitting and
// the count holds), their shots, hits and particles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/GlMain.h"
#include "bench/GlStage.h"
#include "Core/Math/Random.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Core/Resource/ResourceManager.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/draw/TDEngineParticles.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "Src/td/level/waves/TDWaves.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDBoard.h"

namespace {

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;
constexpr float kStep = 1.0f / 60.0f;

// The top level of each tower family, built straight away: two of each on sixteen spots.
constexpr int kTopTowers[] = {10100, 20100, 30100, 40100, 10200, 20200, 30200, 40200};

struct LevelPick {
  int episode = 0, level = 0, spots = -1, units = -1;
};

// The sample level with the most spots, and of those the one with the most units in its waves.
LevelPick BusiestLevel() {
  const auto count = [](const std::string& text, const char* tag) {
    int n = 0;
    for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) ++n;
    return n;
  };
  LevelPick best;
  for (int episode = 0; episode < 2; ++episode) {
    for (int level = 0; level < 20; ++level) {
      char path[512];
      std::snprintf(path, sizeof path, "%s/td/level_%02d_%02d.xml", TD_CONTENT_DIR, episode + 1, level + 1);
      std::ifstream file(path);
      const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      const LevelPick pick{episode, level, count(text, "<spot "), count(text, "<unit ")};
      if (pick.spots > best.spots || (pick.spots == best.spots && pick.units > best.units)) best = pick;
    }
  }
  return best;
}

struct Bench {
  bench::TempFolder folder{"td-frame-", TD_CONTENT_DIR};
  bench::GlStage gl;
  // The board's context and the real HUD over the level, as the game's board has them.
  HUDBoard board;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDEngineParticles> particles;
  std::unique_ptr<TDMap> map;
  LevelPick pick = BusiestLevel();

  bool Start() {
    bench::UseEmptyPlayerFolder(folder);
    if (!gl.Open(L"bench_frame", kWidth, kHeight)) return false;

    if (pick.spots <= 0) return false;
    math::SetRandomSeed(7);
    board.loadFonts(gl.render.get());
    // The game's particle file, as the board loads it: muzzle flashes, trails and hits.
    render::ParticleSystem* system = render::ParticleSystem::Instance();
    system->SetBaseFolder("td/fx/");
    system->Load("fx2.ptc", gl.render.get());
    if (system->GetTemplates().empty()) return false;
    particles = std::make_unique<TDEngineParticles>(*system);
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    ports.particles = particles.get();
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
    map->menuFont = board.font(HUDBoard::kMain32_2);
    map->hintFont = board.font(HUDBoard::kMain42_3);
    map->episodeIndex = pick.episode;
    map->levelIndex = pick.level;
    if (map->loadLevel() != QS_OK) return false;
    map->state = TDMap::kPlaying;
    map->speed = 1.0f;
    map->scoreKeeper().addGold(100000);
    // A top-level tower on every spot, the families in turn.
    std::size_t n = 0;
    for (const auto& frame : map->spotLayer()->frames()) {
      if (!frame->spot || !frame->active) continue;
      const TDUnitProto* proto = map->prototypes().find(kTopTowers[n++ % std::size(kTopTowers)]);
      if (!proto) return false;
      frame->spot->bought = true;
      if (!map->buildTower(*proto, *frame)) return false;
    }
    // Into the waves until one is on the map (a wave brings five to seven units), then a
    // tower's ring menu opened with a click.
    for (int i = 0; i < 60 * 60 && map->waves().units().size() < 5 && map->state == TDMap::kPlaying; ++i)
      map->update(kStep);
    const TDTower& tower = *map->towers.front();
    map->onMouseDown(static_cast<int>(tower.position.x), static_cast<int>(tower.position.y));
    map->onMouseUp(static_cast<int>(tower.position.x), static_cast<int>(tower.position.y));
    if (map->state != TDMap::kPlaying || !map->contextMenu) return false;
    // What happens once (the text table read at the first hint, the driver's first shader
    // builds) stays out of the figures.
    for (int i = 0; i < 10; ++i)
      if (!Frame(nullptr)) return false;
    return true;
  }

  // At least kWaveUnits units spread along the road, each too strong to die and the lives
  // too many to run out while the figures are taken. Made once, for the wave case.
  static constexpr std::size_t kWaveUnits = 180;
  std::vector<std::unique_ptr<TDSpawnEntry>> waveEntries;
  bool FillWave() {
    if (!waveEntries.empty()) return true;
    const TDPoint* spawn = map->findSpawn();
    // The first unit of the level's last wave, the strongest kind it has.
    const auto& waves = map->waves().waves();
    if (!spawn || waves.empty() || waves.back()->entries.empty()) {
      std::fprintf(stderr, "bench_frame: %s\n", spawn ? "no wave to copy a unit from" : "no spawn point");
      return false;
    }
    const int id = waves.back()->entries.front()->id;
    map->lives = map->livesAtStart = 1.0e9f;
    // One unit every fifth frame: 15 s of road between the first and the last.
    for (std::size_t n = 0; n < kWaveUnits; ++n) {
      auto& entry = *waveEntries.emplace_back(std::make_unique<TDSpawnEntry>());
      entry.id = id;
      TDUnit* unit = map->spawnUnit(entry, spawn);
      if (!unit) return false;
      for (const auto& alive : map->waves().units()) alive->health = 1.0e9f;
      for (int i = 0; i < 5; ++i) {
        map->update(kStep);
        if (map->state != TDMap::kPlaying || !map->contextMenu) {
          std::fprintf(stderr, "bench_frame: the level left play or closed its menu after %zu units\n", n);
          return false;
        }
      }
    }
    for (int i = 0; i < 10; ++i)
      if (!Frame(nullptr)) return false;
    if (map->waves().units().size() < 150) {
      std::fprintf(stderr, "bench_frame: %zu units on the road\n", map->waves().units().size());
      return false;
    }
    return true;
  }

  // The level's update and drawing (their heap allocations added to `allocations`), then the
  // frame closed, replayed and presented.
  bool Frame(std::uint64_t* allocations) {
    const std::uint64_t before = bench::AllocationCount();
    map->update(kStep);
    if (!gl.BeginFrame()) return false;
    {
      render::Graphics g(gl.render.get());
      g.Clear(render::kClearTarget, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
      g.SetBlendMode(render::BlendAlpha);
      map->draw(g);
    }
    if (allocations) *allocations += bench::AllocationCount() - before;
    return gl.EndFrame();
  }

  ~Bench() {
    map.reset();
    hud.reset();
    board.fonts = {};
    if (render::ParticleSystem* system = render::ParticleSystem::Existing()) system->ReleaseAtlases();
    gl.Close();
  }
};

Bench* gBench = nullptr;

void BM_LevelFrame(benchmark::State& state) {
  Bench& b = *gBench;
  const bool wave = state.range(0) != 0;
  if (wave && !b.FillWave()) {
    state.SkipWithError("the wave did not come onto the road");
    return;
  }
  double total = 0.0, best = 1e30;
  std::uint64_t draws = 0, frames = 0, gameAllocations = 0, allocations = 0, units = 0;
  std::uint64_t uploads = 0, uploadBytes = 0;
  std::size_t fewestUnits = ~std::size_t{0};
  std::uint64_t bullets = 0;
  // The CPU time of every thread of the process (the driver's rasterising threads too), which a
  // loaded machine stretches less than the wall time.
  const auto processCpuMs = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  const double cpuBefore = processCpuMs();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const gpu::GlStats statsBefore = b.gl.device->Stats();
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    if (!b.Frame(&gameAllocations)) {
      state.SkipWithError("the frame failed");
      return;
    }
    allocations += bench::AllocationCount() - allocationsBefore;
    b.gl.ReadBack();
    const gpu::GlStats& stats = b.gl.device->Stats();
    draws += stats.draws - statsBefore.draws;
    uploads += stats.bufferUploads - statsBefore.bufferUploads;
    uploadBytes += stats.bufferBytes - statsBefore.bufferBytes;
    units += b.map->waves().units().size();
    fewestUnits = std::min(fewestUnits, b.map->waves().units().size());
    bullets += b.map->bullets().bullets().size();
    ++frames;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total += ms;
    best = std::min(best, ms);
  }
  if (frames == 0) return;
  const double n = static_cast<double>(frames);
  state.counters["ms_mean"] = total / n;
  state.counters["cpu_ms_mean"] = (processCpuMs() - cpuBefore) / n;
  state.counters["ms_best"] = best;
  state.counters["draws_per_frame"] = static_cast<double>(draws) / n;
  // Vertex and index data sent to GL: a count that grows with the draws would mean uploads
  // into stores that queued draws still read.
  state.counters["uploads_per_frame"] = static_cast<double>(uploads) / n;
  state.counters["upload_kb_per_frame"] = static_cast<double>(uploadBytes) / 1024.0 / n;
  // The game's (update and drawing) and all, the GL driver's shader compiles included.
  state.counters["game_allocs_per_frame"] = static_cast<double>(gameAllocations) / n;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["towers"] = static_cast<double>(b.map->towers.size());
  state.counters["units_mean"] = static_cast<double>(units) / n;
  state.counters["units_min"] = static_cast<double>(fewestUnits);
  state.counters["bullets_mean"] = static_cast<double>(bullets) / n;
  state.counters["menu_open"] = b.map->contextMenu ? 1.0 : 0.0;
  state.counters["playing"] = b.map->state == TDMap::kPlaying ? 1.0 : 0.0;
  state.counters["level"] = (b.pick.episode + 1) * 100 + b.pick.level + 1;  // 220: episode 2, level 20
  state.counters["spots"] = b.pick.spots;
}
// The busiest level as it comes (wave 0), then with a wave of at least 150 units (wave 1).
BENCHMARK(BM_LevelFrame)->ArgName("wave")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnStage(argc, argv, gBench, "bench_frame: no GL 3.3 renderer, or the sample level did not start");
}
