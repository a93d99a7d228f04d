#pragma once
// What the game's GL benchmarks stand on: the sample content's copy as the current folder with
// an empty player folder beside it, a hidden window with the GL renderer, the game's pictures
// made on it, and one frame begun, closed, replayed, presented and read back.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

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
#include "Platform/Gpu/GlDevice.h"
#include "Src/td/draw/sprites/TDRenderImageSource.h"
#include "Src/td/draw/sprites/TDResources.h"

namespace bench {

// Profiles kept in "user" below the folder, loaded (none there yet).
inline void UseEmptyPlayerFolder(const TempFolder& folder) {
  std::filesystem::create_directories(folder.root() / "user");
  file::UserDataFileContainer::CreateInstance()->SetRoot(
      base::ToWide((folder.root() / "user").string() + "/", base::EncodingUtf8));
  file::Profiles::Instance()->Load();
}

struct GlStage {
  input::InputWin32 input{nullptr, nullptr};
  app::Window window{&input, false, false, true};
  std::unique_ptr<render::RenderDX9> render;
  std::unique_ptr<TDRenderImageSource> source;
  gpu::GlDevice* device = nullptr;
  gpu::Ref<gpu::Surface> backBuffer;

  // False when there is no window or no GL 3.3 device.
  bool Open(const wchar_t* title, std::uint32_t width = 1024, std::uint32_t height = 768) {
    if (window.Create({0, 0}, {static_cast<int>(width), static_cast<int>(height)}, true, title,
                      {nullptr, false}) != QS_OK)
      return false;
    render = std::make_unique<render::RenderDX9>();
    render::RenderInitParam param;
    param.width = width;
    param.height = height;
    if (render->InitRender(&window, param) != QS_OK) return false;
    device = dynamic_cast<gpu::GlDevice*>(render->GetDevice());
    if (!device || render->GetDevice()->GetRenderTarget(0, backBuffer) != gpu::Result::Ok) return false;
    source = std::make_unique<TDRenderImageSource>(*render);
    setImageSource(source.get());
    return true;
  }

  bool BeginFrame() { return render->CheckDeviceReady() && render->RecordBeginScene() == QS_OK; }

  // Closes, replays and presents the frame.
  bool EndFrame() {
    return render->RecordEndScene() == QS_OK && render->RecordPresent() == QS_OK && render->Replay() == QS_OK;
  }
  // One pixel read back, so that the GPU's work is counted.
  void ReadBack() {
    render->GetDevice()->ReadSurface(backBuffer.Get(), {1, 1, 2, 2}, &mPixel);
    benchmark::DoNotOptimize(mPixel);
  }

  // Pictures, device, window and the singletons go, in that order; whoever holds fonts or
  // layers made on the device lets them go first.
  void Close() {
    if (TDResources* resources = TDResources::Existing()) resources->clearSpriteSets();
    setImageSource(nullptr);
    backBuffer = nullptr;
    source.reset();
    render.reset();
    if (window.GetHandle()) window.GetHandle()->Destroy();
    base::SingletoneRegistry::DestroyAll();
  }

 private:
  std::uint32_t mPixel = 0;
};

// The figures of a GL benchmark per frame: wall time, device draws and the heap allocations of
// the update.
struct FrameMeter {
  double totalMs = 0.0, bestMs = 0.0;
  std::uint64_t draws = 0, frames = 0, updateAllocations = 0;

  // One frame: `input` (false when it told the state why it cannot go on), `update` with its
  // allocations counted, `draw` into the cleared target, then the frame closed, presented and
  // read back. False when the benchmark has to stop.
  template <class Input, class Update, class Draw>
  bool Frame(benchmark::State& state, GlStage& gl, Input&& input, Update&& update, Draw&& draw) {
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t drawsBefore = gl.device->Stats().draws;
    if (!input()) return false;
    const std::uint64_t before = AllocationCount();
    update();
    updateAllocations += AllocationCount() - before;
    if (!gl.BeginFrame()) {
      state.SkipWithError("the device cannot draw");
      return false;
    }
    {
      render::Graphics graphics(gl.render.get());
      graphics.Clear(render::kClearTarget, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
      draw(graphics);
    }
    if (!gl.EndFrame()) {
      state.SkipWithError("the frame failed");
      return false;
    }
    gl.ReadBack();
    draws += gl.device->Stats().draws - drawsBefore;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    bestMs = frames == 0 ? ms : std::min(bestMs, ms);
    ++frames;
    totalMs += ms;
    return true;
  }

  // ms_mean, ms_best, draws_per_frame and update_allocs_per_frame; false when no frame ran.
  bool Report(benchmark::State& state) const {
    if (frames == 0) return false;
    const double n = static_cast<double>(frames);
    state.counters["ms_mean"] = totalMs / n;
    state.counters["ms_best"] = bestMs;
    state.counters["draws_per_frame"] = static_cast<double>(draws) / n;
    state.counters["update_allocs_per_frame"] = static_cast<double>(updateAllocations) / n;
    return true;
  }
};

}  // namespace bench
