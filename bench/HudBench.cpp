// The in-game HUD of the sample content ("td/ui": panels, own buttons, five spell buttons, the
// lives, gold, gems and waves texts) with the in-game menu open over it: HUD::update and
// HUD::draw (recorded and replayed) per frame on the null device and on the GL device (SDL's
// offscreen driver; presented, one pixel read back, on the wall clock), with the heap
// allocations of an update; and the tutorial's event handling per event.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/GlStage.h"
#include "Core/App/Window.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/Input/InputWin32.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/Texture.h"
#include "Platform/Gpu/NullDevice.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "Src/td/hud/select/HUDLevelSelect.h"
#include "Framework/Layer/Layer.h"
#include "Src/td/draw/sprites/TDRenderImageSource.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Pictures as blank textures of the layer's size, so that every draw reaches the device.
class TextureSource : public TDImageSource {
 public:
  explicit TextureSource(render::Render& render) : mRender(render) {}
  std::unique_ptr<render::Image> createImage(const std::wstring& name, file::ImageContainer* folder) override {
    std::unique_ptr<render::Image> sized = mHeadless.createImage(name, folder);
    const std::uint32_t w = sized && sized->GetWidth() ? sized->GetWidth() : 8;
    const std::uint32_t h = sized && sized->GetHeight() ? sized->GetHeight() : 8;
    std::unique_ptr<render::Texture> texture;
    if (mRender.CreateTexture(texture) != QS_OK || texture->CreateDynamic(w, h) != QS_OK) return sized;
    return std::make_unique<render::Image>(std::move(texture));
  }

 private:
  render::Render& mRender;
  TDHeadlessImageSource mHeadless;
};

// The sample content as the current folder, a player who reached every level, the HUD bound
// to a controller with its spell buttons and a window open.
struct World {
  explicit World(render::Render& render) : source(render) {
    bench::UseEmptyPlayerFolder(folder);
    TDResources::Instance()->setImageSource(&source);
    board.loadFonts(&render);
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
    for (int episode = 0; episode < 3; ++episode)
      for (int level = 0; level < 20; ++level) map->profile().ensureLevelRecord(episode, level);
    map->episodeIndex = 0;
    map->levelIndex = 0;
    if (map->loadLevel() != QS_OK) std::abort();
    map->state = TDMap::kPlaying;
    hud->clearSpellButtons();
    for (int id = 0; id < 5; ++id) hud->addSpellButton(id);
    hud->startCooldown(0);
    hud->pushIngameMenu();
    hud->update(kFrame);
  }
  ~World() {
    map.reset();
    hud.reset();
    board.fonts = {};
    if (TDResources* resources = TDResources::Existing()) resources->setImageSource(nullptr);
    base::SingletoneRegistry::DestroyAll();
  }

  bench::TempFolder folder{"td-hud-", TD_CONTENT_DIR};
  TextureSource source;
  HUDBoard board;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDMap> map;
};

// `readBack`, when given, is the back buffer: one pixel of it is read after each present, so
// that the GPU's work falls inside the frame that made it.
void Run(benchmark::State& state, render::RenderDX9& render, World& world, gpu::Surface* readBack = nullptr) {
  std::uint64_t updateAllocations = 0, frames = 0;
  std::uint32_t pixel = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    world.hud->update(kFrame);
    updateAllocations += bench::AllocationCount() - before;
    world.hud->startCooldown(0);  // keeps the overlay and its number in the frame
    if (!render.CheckDeviceReady() || render.RecordBeginScene() != QS_OK) {
      state.SkipWithError("the device cannot draw");
      return;
    }
    {
      render::Graphics graphics(&render);
      world.hud->draw(graphics);
      world.hud->drawWindows(graphics, 0);
      world.hud->drawWindows(graphics, 1);
    }
    if (render.RecordEndScene() != QS_OK || render.RecordPresent() != QS_OK || render.Replay() != QS_OK) {
      state.SkipWithError("the frame failed");
      return;
    }
    if (readBack) {
      render.GetDevice()->ReadSurface(readBack, {1, 1, 2, 2}, &pixel);
      benchmark::DoNotOptimize(pixel);
    }
    if (auto* null = dynamic_cast<gpu::NullDevice*>(render.GetDevice())) null->ClearCalls();
    ++frames;
  }
  // The time columns are per frame (one iteration), in microseconds.
  state.counters["update_allocs_per_frame"] =
      frames ? static_cast<double>(updateAllocations) / static_cast<double>(frames) : 0.0;
  state.counters["spell_buttons"] = world.hud->spellButtonCount();
}

void BM_HudNullDevice(benchmark::State& state) {
  render::RenderDX9 render([] { return std::make_unique<gpu::NullFactory>(); }, [](std::uint32_t) {});
  render::RenderInitParam param;
  param.width = 1024;
  param.height = 768;
  if (render.InitRender(nullptr, param) != QS_OK) {
    state.SkipWithError("no null device");
    return;
  }
  World world(render);
  Run(state, render, world);
}
BENCHMARK(BM_HudNullDevice)->Unit(benchmark::kMicrosecond);

// Runs `body` with a GL renderer on a hidden offscreen window.
template <class Body>
void WithGl(benchmark::State& state, const wchar_t* title, Body&& body) {
  input::InputWin32 input{nullptr, nullptr};
  app::Window window{&input, false, false, true};
  if (window.Create({0, 0}, {1024, 768}, true, title, {nullptr, false}) != QS_OK) {
    state.SkipWithError("no window");
    return;
  }
  {
    render::RenderDX9 render;
    render::RenderInitParam param;
    param.width = 1024;
    param.height = 768;
    if (render.InitRender(&window, param) != QS_OK) {
      state.SkipWithError("no GL 3.3 renderer");
    } else {
      body(render);
    }
  }
  if (window.GetHandle()) window.GetHandle()->Destroy();
}

// On the wall clock: the driver's threads and the read-back's wait are not the main thread's
// CPU time.
void BM_HudGlDevice(benchmark::State& state) {
  WithGl(state, L"bench_hud", [&](render::RenderDX9& render) {
    gpu::Ref<gpu::Surface> backBuffer;
    if (render.GetDevice()->GetRenderTarget(0, backBuffer) != gpu::Result::Ok) {
      state.SkipWithError("no back buffer");
      return;
    }
    World world(render);
    Run(state, render, world, backBuffer.Get());
  });
}
BENCHMARK(BM_HudGlDevice)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The level selection of the sample content over a profile of 120 records (both episodes in
// all three modes) on the GL device with the content's pictures: building the window (twenty
// plates, title and tabs read from the layout), and one frame of it (update, the window passes
// and the board's layer tree drawn, recorded, replayed, presented and read back): milliseconds
// and device draws per frame, with the heap allocations of an update.
struct SelectWorld {
  explicit SelectWorld(render::Render& render) : source(render) {
    bench::UseEmptyPlayerFolder(folder);
    TDResources::Instance()->setImageSource(&source);
    board.loadFonts(&render);
    board.rootLayer = &root;
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
    TDProfile& profile = map->profile();
    for (int mode = 0; mode < 3; ++mode) {
      profile.setMode(mode);
      for (int episode = 0; episode < 2; ++episode) {
        for (int level = 0; level < 20; ++level) {
          TDLevelResult result;
          result.mode = mode;
          result.stars = (level + mode) % 4;
          profile.saveLevelResult(episode, level, result);
        }
      }
    }
    profile.setMode(0);
    map->gameMode = 0;
    map->episodeIndex = 0;
  }
  ~SelectWorld() {
    map.reset();
    hud.reset();
    board.fonts = {};
    if (TDResources* resources = TDResources::Existing()) resources->setImageSource(nullptr);
    base::SingletoneRegistry::DestroyAll();
  }

  bench::TempFolder folder{"td-select-", TD_CONTENT_DIR};
  TDRenderImageSource source;
  layer::Layer root;
  HUDBoard board;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDMap> map;
};

void BM_LevelSelectBuild(benchmark::State& state) {
  WithGl(state, L"bench_level_select", [&](render::RenderDX9& render) {
    SelectWorld world(render);
    for (auto _ : state) {
      HUDLevelSelect window(world.board, *world.map);
      benchmark::DoNotOptimize(window.plates().data());
    }
    state.counters["records"] = 120;
  });
}
BENCHMARK(BM_LevelSelectBuild)->Unit(benchmark::kMicrosecond);

void BM_LevelSelectFrameGl(benchmark::State& state) {
  bench::GlStage gl;
  if (!gl.Open(L"bench_level_select")) {
    state.SkipWithError("no GL 3.3 renderer");
    gl.Close();
    return;
  }
  {
    SelectWorld world(*gl.render);
    world.map->showLevelSelect();
    world.hud->update(kFrame);
    world.hud->onMouseMove(160, 250);  // one plate grows
    bench::FrameMeter meter;
    for (auto _ : state) {
      const bool ok = meter.Frame(
          state, gl, [] { return true; }, [&] { world.hud->update(kFrame); },
          [&](render::Graphics& graphics) {
            world.hud->drawWindows(graphics, 0);
            world.hud->drawWindows(graphics, 1);
            world.root.DrawTree(&graphics);
          });
      if (!ok) break;
    }
    if (meter.Report(state)) state.counters["layers"] = static_cast<double>(world.root.GetChildren().size());
  }
  gl.Close();
}
BENCHMARK(BM_LevelSelectFrameGl)->Unit(benchmark::kMicrosecond);

// TDTutorial::onEvent as play sends it ("tower_built", "gem_dropped") to a script of 20
// steps, none of which waits for them, on a profile of 120 records (100 level records and the
// 20 steps, a third of them done): every step reads its state from the profile on every event.
void BM_TutorialEvent(benchmark::State& state) {
  constexpr int kSteps = 20;
  bench::TempFolder folder{"td-tutorial-"};
  std::filesystem::create_directories(folder.root() / "td");
  std::string script = "<tutorial>";
  for (int id = 0; id < kSteps; ++id) {
    const std::string n = std::to_string(id);
    script += "<step id=\"" + n + "\" activate=\"wait_" + n + "\" complete=\"end_" + n + "\"><condition shop=\"" +
              (id % 2 ? "-1" : "0") + "\" episode=\"0\" level=\"" + n + "\"/><show folder=\"step" + n +
              "\"/><cmds><cmd param=\"pause\" value=\"1\"/></cmds></step>";
  }
  script += "</tutorial>";
  {
    std::FILE* file = std::fopen("td/tutorial.xml", "wb");
    if (!file || std::fwrite(script.data(), 1, script.size(), file) != script.size()) std::abort();
    std::fclose(file);
  }
  bench::UseEmptyPlayerFolder(folder);
  {
    TDProfile profile(*file::Profiles::Instance());
    for (int episode = 0; episode < 5; ++episode)
      for (int level = 0; level < 20; ++level) profile.ensureLevelRecord(episode, level);
    for (int id = 0; id < kSteps; ++id) profile.setTutorialStepState(id, id % 3 == 0 ? 2 : 0);
  }
  TDTutorial& tutorial = *TDTutorial::instance();
  if (tutorial.steps().size() != kSteps || !tutorial.enabled()) {
    state.SkipWithError("the script did not load");
    base::SingletoneRegistry::DestroyAll();
    return;
  }
  const std::string events[] = {"tower_built", "gem_dropped"};
  std::uint64_t allocations = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    tutorial.onEvent(events[i++ & 1]);
    allocations += bench::AllocationCount() - before;
  }
  state.counters["steps"] = kSteps;
  state.counters["allocs_per_event"] =
      state.iterations() ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
  base::SingletoneRegistry::DestroyAll();
}
BENCHMARK(BM_TutorialEvent)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Headless unless the environment names a video driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
