// One frame of the shop with eight plates while its list scrolls (the wheel turning back and
// forth, the pointer crossing a buy button), on the GL device (SDL's offscreen driver, which
// bench_hud's main sets): HUD update, the windows and the board's layers drawn, replayed and
// presented, one pixel read back so the GPU's work counts. Milliseconds and device draws per
// frame, and the heap allocations of an update.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/GlStage.h"
#include "Core/Render/Graphics.h"
#include "Framework/Layer/Layer.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/shop/HUDShopWindow.h"

namespace {

constexpr float kShopFrame = 1.0f / 60.0f;
constexpr int kPlates = 8;

std::string EightUpgrades() {
  std::string xml = "<upgrades>";
  for (int id = 1; id <= kPlates; ++id) {
    xml += "<upgrade id=\"" + std::to_string(id) +
           "\" section=\"0\" icon=\"up_dart_strength\"><unlock episode=\"0\" level=\"0\"/><targets><target "
           "id=\"-1\"/></targets><steps><step cost_g=\"0\" cost_r=\"" +
           std::to_string(id * 3) + "\"><attributes><param name=\"maxHP\" value=\"1\"/></attributes></step></steps></upgrade>";
  }
  return xml + "</upgrades>";
}

struct ShopWorld {
  bench::TempFolder folder{"td-shop-", TD_CONTENT_DIR};
  bench::GlStage gl;
  HUDBoard board;
  layer::Layer root;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDMap> map;

  bool Start() {
    bench::UseEmptyPlayerFolder(folder);
    if (!gl.Open(L"bench_shop")) return false;
    board.loadFonts(gl.render.get());
    board.rootLayer = &root;
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
    map->upgrades() = TDUpgrades::fromText(EightUpgrades(), L"bench");
    map->scoreKeeper().gems = 12;  // some plates short, some not
    map->showShop(0);
    hud->update(kShopFrame);
    auto* shop = dynamic_cast<HUDShopWindow*>(hud->topWindow());
    return shop && shop->plates().size() == kPlates;
  }

  ~ShopWorld() {
    map.reset();
    hud.reset();
    board.fonts = {};
    gl.Close();
  }
};

void BM_ShopFrameGl(benchmark::State& state) {
  ShopWorld world;
  if (!world.Start()) {
    state.SkipWithError("no GL device or no shop");
    return;
  }
  bench::FrameMeter meter;
  int wheel = -40;
  for (auto _ : state) {
    const bool ok = meter.Frame(
        state, world.gl,
        [&] {
          // Down to the end and back up, the pointer sweeping over the first buy button.
          if (meter.frames % 26 == 0) wheel = -wheel;
          world.hud->onMouseWheel(wheel);
          world.hud->onMouseMove(700 + static_cast<int>(meter.frames % 60), 228);
          return true;
        },
        [&] { world.hud->update(kShopFrame); },
        [&](render::Graphics& graphics) {
          world.hud->drawWindows(graphics, 0);
          world.hud->drawWindows(graphics, 1);
          world.root.DrawTree(&graphics);
        });
    if (!ok) return;
  }
  if (meter.Report(state)) state.counters["plates"] = kPlates;
}
BENCHMARK(BM_ShopFrameGl)->Unit(benchmark::kMillisecond);

}  // namespace
