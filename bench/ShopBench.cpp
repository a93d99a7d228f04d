// One frame of the shop with eight plates while its list scrolls (the wheel turning back and
// forth, the pointer crossing a buy button), on the GL device (SDL's offscreen driver, which
// bench_hud's main sets): HUD update, the windows and the board's layers drawn, replayed and
// presented, one pixel read back so the GPU's work counts. Milliseconds and device draws per
// frame, and the heap allocations of an update.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/TempFolder.h"
#include "Core/App/Window.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Input/InputWin32.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/Graphics.h"
#include "Framework/Layer/Layer.h"
#include "Platform/Gpu/GlDevice.h"
#include "Src/td/TDMap.h"
#include "Src/td/TDRenderImageSource.h"
#include "Src/td/TDResources.h"
#include "Src/td/TDScoreKeeper.h"
#include "Src/td/TDUpgrades.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/shop/HUDShopWindow.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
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
  input::InputWin32 input{nullptr, nullptr};
  app::Window window{&input, false, false, true};
  std::unique_ptr<render::RenderDX9> render;
  std::unique_ptr<TDRenderImageSource> source;
  HUDBoard board;
  layer::Layer root;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDMap> map;
  gpu::GlDevice* device = nullptr;
  gpu::Ref<gpu::Surface> backBuffer;

  bool Start() {
    std::filesystem::create_directories(folder.root() / "user");
    file::UserDataFileContainer::CreateInstance()->SetRoot(
        base::ToWide((folder.root() / "user").string() + "/", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
    if (window.Create({0, 0}, {1024, 768}, true, L"bench_shop", {nullptr, false}) != QS_OK) return false;
    render = std::make_unique<render::RenderDX9>();
    render::RenderInitParam param;
    param.width = 1024;
    param.height = 768;
    if (render->InitRender(&window, param) != QS_OK) return false;
    device = dynamic_cast<gpu::GlDevice*>(render->GetDevice());
    if (!device || render->GetDevice()->GetRenderTarget(0, backBuffer) != gpu::Result::Ok) return false;
    source = std::make_unique<TDRenderImageSource>(*render);
    setImageSource(source.get());
    board.loadFonts(render.get());
    board.rootLayer = &root;
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
    map->upgrades() = TDUpgrades::fromText(EightUpgrades(), L"bench");
    map->scoreKeeper().gems = 12;  // some plates short, some not
    map->showShop(0);
    hud->update(kFrame);
    auto* shop = dynamic_cast<HUDShopWindow*>(hud->topWindow());
    return shop && shop->plates().size() == kPlates;
  }

  ~ShopWorld() {
    map.reset();
    hud.reset();
    board.fonts = {};
    if (TDResources* resources = TDResources::Existing()) resources->clearSpriteSets();
    setImageSource(nullptr);
    backBuffer = nullptr;
    source.reset();
    render.reset();
    if (window.GetHandle()) window.GetHandle()->Destroy();
    base::SingletoneRegistry::DestroyAll();
  }
};

void BM_ShopFrameGl(benchmark::State& state) {
  ShopWorld world;
  if (!world.Start()) {
    state.SkipWithError("no GL device or no shop");
    return;
  }
  double total = 0.0;
  std::uint64_t draws = 0, frames = 0, updateAllocations = 0;
  std::uint32_t pixel = 0;
  int wheel = -40;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t drawsBefore = world.device->Stats().draws;
    // Down to the end and back up, the pointer sweeping over the first buy button.
    if (frames % 26 == 0) wheel = -wheel;
    world.hud->onMouseWheel(wheel);
    world.hud->onMouseMove(700 + static_cast<int>(frames % 60), 228);
    const std::uint64_t before = bench::AllocationCount();
    world.hud->update(kFrame);
    updateAllocations += bench::AllocationCount() - before;
    if (!world.render->CheckDeviceReady() || world.render->RecordBeginScene() != QS_OK) {
      state.SkipWithError("the device cannot draw");
      return;
    }
    {
      render::Graphics graphics(world.render.get());
      graphics.Clear(render::kClearTarget, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
      world.hud->drawWindows(graphics, 0);
      world.hud->drawWindows(graphics, 1);
      world.root.DrawTree(&graphics);
    }
    if (world.render->RecordEndScene() != QS_OK || world.render->RecordPresent() != QS_OK ||
        world.render->Replay() != QS_OK) {
      state.SkipWithError("the frame failed");
      return;
    }
    world.render->GetDevice()->ReadSurface(world.backBuffer.Get(), {1, 1, 2, 2}, &pixel);
    benchmark::DoNotOptimize(pixel);
    draws += world.device->Stats().draws - drawsBefore;
    ++frames;
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  if (frames == 0) return;
  state.counters["ms_mean"] = total / static_cast<double>(frames);
  state.counters["draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(frames);
  state.counters["update_allocs_per_frame"] = static_cast<double>(updateAllocations) / static_cast<double>(frames);
  state.counters["plates"] = kPlates;
}
BENCHMARK(BM_ShopFrameGl)->Unit(benchmark::kMillisecond);

}  // namespace
