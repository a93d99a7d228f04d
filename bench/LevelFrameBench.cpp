// One full frame of the game's largest sample level in the middle of a wave, a tower on every
// spot and a ring menu open, with the real HUD over it as the board has it: the level's update,
// its drawing (the HUD's with it), the replay into the GL device
// (SDL's offscreen driver unless the environment names another) and the present, with one
// pixel read back so that the GPU's work is counted. Milliseconds per frame and device draws
// per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/AllocationCounter.h"
#include "bench/GlMain.h"
#include "bench/GlStage.h"
#include "Core/Math/Random.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Core/Resource/ResourceManager.h"
#include "Src/td/TDContextMenu.h"
#include "Src/td/TDMap.h"
#include "Src/td/TDPrototypes.h"
#include "Src/td/TDScoreKeeper.h"
#include "Src/td/TDSpot.h"
#include "Src/td/TDSpotLayer.h"
#include "Src/td/TDTower.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDBoard.h"
#include "Src/td/TDWaves.h"

namespace {

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;
constexpr float kStep = 1.0f / 60.0f;

struct Bench {
  bench::TempFolder folder{"td-frame-", TD_CONTENT_DIR};
  bench::GlStage gl;
  // The board's context and the real HUD over the level, as the game's board has them.
  HUDBoard board;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDMap> map;

  bool Start() {
    bench::UseEmptyPlayerFolder(folder);
    if (!gl.Open(L"bench_frame", kWidth, kHeight)) return false;

    // The largest sample level: episode 2, level 17 (17 spots).
    math::SetRandomSeed(7);
    board.loadFonts(gl.render.get());
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
    map->menuFont = board.font(HUDBoard::kMain32_2);
    map->hintFont = board.font(HUDBoard::kMain42_3);
    map->episodeIndex = 1;
    map->levelIndex = 16;
    if (map->loadLevel() != QS_OK) return false;
    map->state = TDMap::kPlaying;
    map->speed = 1.0f;
    map->scoreKeeper().addGold(100000);
    // A tower on every free spot, darts and cannons in turn.
    int n = 0;
    for (const auto& frame : map->spotLayer()->frames()) {
      if (!frame->spot || !frame->active) continue;
      const TDUnitProto* proto = map->prototypes().find(n++ % 2 == 0 ? 10000 : 20000);
      if (!proto) return false;
      frame->spot->bought = true;
      if (!map->buildTower(*proto, *frame)) return false;
    }
    // Into the waves, then a tower's ring menu opened with a click.
    for (int i = 0; i < 60 * 40 && map->state == TDMap::kPlaying; ++i) map->update(kStep);
    const TDTower& tower = *map->towers.front();
    map->onMouseDown(static_cast<int>(tower.position.x), static_cast<int>(tower.position.y));
    map->onMouseUp(static_cast<int>(tower.position.x), static_cast<int>(tower.position.y));
    return map->state == TDMap::kPlaying && map->contextMenu != nullptr;
  }

  ~Bench() {
    map.reset();
    hud.reset();
    board.fonts = {};
    gl.Close();
  }
};

Bench* gBench = nullptr;

void BM_LevelFrame(benchmark::State& state) {
  Bench& b = *gBench;
  double total = 0.0, best = 1e30;
  std::uint64_t draws = 0, frames = 0, allocations = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t drawsBefore = b.gl.device->Stats().draws;
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    b.map->update(kStep);
    // Keeps the menu open (the level may close it when a wave ends).
    if (!b.gl.BeginFrame()) {
      state.SkipWithError("the device cannot draw");
      return;
    }
    {
      render::Graphics g(b.gl.render.get());
      g.Clear(render::kClearTarget, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
      g.SetBlendMode(render::BlendAlpha);
      b.map->draw(g);
    }
    if (!b.gl.EndFrame()) {
      state.SkipWithError("the frame failed");
      return;
    }
    allocations += bench::AllocationCount() - allocationsBefore;
    b.gl.ReadBack();
    draws += b.gl.device->Stats().draws - drawsBefore;
    ++frames;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total += ms;
    best = std::min(best, ms);
  }
  if (frames == 0) return;
  state.counters["ms_mean"] = total / static_cast<double>(frames);
  state.counters["ms_best"] = best;
  state.counters["draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(frames);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["towers"] = static_cast<double>(b.map->towers.size());
  state.counters["units"] = static_cast<double>(b.map->waves().units().size());
  state.counters["menu_open"] = b.map->contextMenu ? 1.0 : 0.0;
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnStage(argc, argv, gBench, "bench_frame: no GL 3.3 renderer, or the sample level did not start");
}
