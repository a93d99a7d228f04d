// One frame of the game application (UpdateFrame: audio pump, device check, input, game and
// frame-manager updates, drawing through the command buffer into the null device) with an
// empty screen and with a screen of 10,000 image layers. The benchmark's time is the time per
// frame; allocs_per_frame counts heap allocations, which should be none.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/Image.h"
#include "Framework/App/GameApplication.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/RectHitLayer.h"
#include "Framework/Widget/BaseBoard.h"
#include "Framework/Widget/FrameManager.h"
#include "Platform/Gpu/NullDevice.h"
#include "Platform/Window/ScriptedWindowSystem.h"
#include "bench/AllocationCounter.h"
#include "tests/support/ImageFiles.h"

app::Application* createGame() { return nullptr; }  // the benchmark makes its own

namespace {

std::filesystem::path gFolder;

// The null device without its call log, which would allocate a line per call.
class QuietNullFactory final : public gpu::Factory {
 public:
  gpu::Result GetAdapterDisplayMode(std::uint32_t adapter, gpu::DisplayMode& out) override {
    return mInner.GetAdapterDisplayMode(adapter, out);
  }
  gpu::Result CheckDeviceFormat(std::uint32_t adapter, gpu::Format display, std::uint32_t usage,
                                gpu::Format check) override {
    return mInner.CheckDeviceFormat(adapter, display, usage, check);
  }

 protected:
  gpu::Result DoCreateDevice(SDL_Window* window, std::uint32_t behaviour, gpu::PresentParameters& params,
                             std::unique_ptr<gpu::Device>& out) override {
    const gpu::Result result = mInner.CreateDevice(0, window, behaviour, params, out);
    if (out) static_cast<gpu::NullDevice&>(*out).SetCallLog(false);
    return result;
  }

 private:
  gpu::NullFactory mInner;
};

// A screen of `count` layers of one shared 16 x 16 image in a grid.
class LayerScreen : public widget::BaseBoard {
 public:
  LayerScreen(render::Image* image, int count) {
    for (int i = 0; i < count; ++i) {
      auto layer = std::make_unique<layer::ImageLayer>(image, false);
      layer->SetPosition(static_cast<float>(i % 64) * 16.0f, static_cast<float>(i / 64 % 48) * 16.0f);
      mLayers.push_back(std::move(layer));
    }
  }
  QSResultEnum Init() override {
    for (auto& layer : mLayers) GetHitLayer()->AddChild(layer.get());
    return QS_OK;
  }

 private:
  std::vector<std::unique_ptr<layer::ImageLayer>> mLayers;
};

class BenchApp : public framework::GameApplication {
 public:
  BenchApp() {
    mDesignWidth = 1024;
    mDesignHeight = 768;
    mContentWidth = 1024;
    mUserFolder = L"Game";
    mUserSubFolder = L"AppBench";
  }
  QSResultEnum StartGame() override { return QS_OK; }
  QSResultEnum UpdateGame(float) override { return QS_OK; }
  using GameApplication::SetScreen;
};

void BM_UpdateFrame(benchmark::State& state) {
  const int layers = static_cast<int>(state.range(0));
  platform::ScriptedWindowSystem system;
  system.monitors = {{0, 0, 1920, 1080, 0, 0, 1920, 1040, true}};
  auto* app = new BenchApp;  // owned by the singleton registry
  framework::GameApplication::Environment environment;
  environment.windowSystem = &system;
  environment.deviceFactory = [] { return std::make_unique<QuietNullFactory>(); };
  environment.singleInstance = false;
  app->SetEnvironment(environment);
  std::unique_ptr<render::Image> image;
  if (app->InitSystem() != QS_OK || app->Init() != QS_OK) {
    state.SkipWithError("the application does not start");
  } else if (!(image = app->CreateImage(base::ToWide((gFolder / "tile.png").string(), base::EncodingUtf8)))) {
    state.SkipWithError("no image");
  } else if (app->SetScreen(new LayerScreen(image.get(), layers)) != QS_OK) {
    state.SkipWithError("no screen");
  } else {
    // The first frames grow the caches and the frame list.
    for (int i = 0; i < 3; ++i) app->UpdateFrame(1.0f / 60.0f);
    std::uint64_t allocations = 0, frames = 0;
    QSResultEnum result = QS_OK;
    for (auto _ : state) {
      const std::uint64_t before = bench::AllocationCount();
      result = app->UpdateFrame(1.0f / 60.0f);
      allocations += bench::AllocationCount() - before;
      ++frames;
    }
    if (result != QS_OK) state.SkipWithError("a frame failed");
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  }
  // The screen and the image go before the renderer does.
  image.reset();
  base::SingletoneRegistry::DestroyAll();
}
BENCHMARK(BM_UpdateFrame)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The per-user folder and the tile image live in a temporary folder.
  gFolder = std::filesystem::temp_directory_path() / ("td-appbench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(gFolder);
  setenv("XDG_DATA_HOME", gFolder.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    std::vector<std::uint32_t> pixels(16 * 16, 0xFF80C040u);
    const std::string png = test::PngFile(pixels, 16, 16);
    FILE* f = std::fopen((gFolder / "tile.png").c_str(), "wb");
    if (f) {
      std::fwrite(png.data(), 1, png.size(), f);
      std::fclose(f);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(gFolder);
  return 0;
}
