// N alpha-blended 32 x 32 sprites a frame (the scene of SpriteScene.h) through render::Graphics,
// the command buffer and render::RenderDX9 on the GL device (SDL's offscreen driver unless the
// environment names another), with one pixel read back each frame so that the GPU's work is
// counted. bench_sdl_sprites draws the same with SDL_Renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/GlMain.h"
#include "bench/SpriteScene.h"
#include "Core/App/Window.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Input/InputWin32.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/Texture.h"
#include "Platform/Gpu/GlDevice.h"


namespace {

using bench::sprites::kHeight;
using bench::sprites::kSprite;
using bench::sprites::kWidth;

// Owns the GL-backed renderer, its window and the sprite; Start builds them in order and gives
// false at the first failing step.
struct Bench {
  input::InputWin32 input{nullptr, nullptr};
  app::Window window{&input, false, false, true};
  std::unique_ptr<render::RenderDX9> render;
  std::unique_ptr<render::Image> sprite;
  gpu::GlDevice* device = nullptr;
  gpu::Ref<gpu::Surface> backBuffer;

  bool Start() {
    if (window.Create({0, 0}, {static_cast<int>(kWidth), static_cast<int>(kHeight)}, true, L"bench_sprites",
                      {nullptr, false}) != QS_OK)
      return false;
    render = std::make_unique<render::RenderDX9>();
    render::RenderInitParam param;
    param.width = kWidth;
    param.height = kHeight;
    if (render->InitRender(&window, param) != QS_OK) return false;
    // The cast is null unless the device is a GlDevice, and that null is rejected on the next
    // check; BM_Sprites reads draw counts from this pointer.
    device = dynamic_cast<gpu::GlDevice*>(render->GetDevice());
    // A round, soft-edged sprite in a dynamic texture.
    std::unique_ptr<render::Texture> texture;
    if (!device || render->CreateTexture(texture) != QS_OK || texture->CreateDynamic(kSprite, kSprite) != QS_OK)
      return false;
    std::uint32_t size = 0, pitch = 0;
    void* bits = nullptr;
    if (texture->Lock(size, pitch, bits) != QS_OK) return false;
    for (std::uint32_t y = 0; y < kSprite; ++y) {
      // The lock's pitch may be wider than kSprite * 4 bytes, so each row is found by its byte
      // offset y * pitch.
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(bits) + y * pitch);
      for (std::uint32_t x = 0; x < kSprite; ++x) row[x] = bench::sprites::Texel(x, y);
    }
    if (texture->Unlock() != QS_OK) return false;
    sprite = std::make_unique<render::Image>(std::move(texture));
    // Kept so each frame can read a pixel back without asking for the target again.
    return render->GetDevice()->GetRenderTarget(0, backBuffer) == gpu::Result::Ok;
  }

  // Released roughly in reverse of creation: the back buffer, image and renderer before the
  // window, and the singletons last.
  ~Bench() {
    backBuffer = nullptr;
    sprite.reset();
    render.reset();
    if (window.GetHandle()) window.GetHandle()->Destroy();
    base::SingletoneRegistry::DestroyAll();
  }
};

Bench* gBench = nullptr;

void BM_Sprites(benchmark::State& state) {
  Bench& b = *gBench;
  const auto count = static_cast<std::uint32_t>(state.range(0));
  // Placing the sprites happens once, outside the timed loop; sprite i sits at (i * 37 % 480, i *
  // 53 % 352), so sprite 20 sits at (260, 2).
  std::vector<math::Vector2> places(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    places[i] = {static_cast<float>(bench::sprites::PlaceX(i)), static_cast<float>(bench::sprites::PlaceY(i))};
  }
  bench::sprites::FrameTimes times;
  std::uint64_t allocations = 0, draws = 0;
  std::uint32_t pixel = 0;
  for (auto _ : state) {
    times.Start();
    // Both counters are sampled before the frame, so each difference below is this frame's alone.
    const std::uint64_t drawsBefore = b.device->Stats().draws;
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    if (!b.render->CheckDeviceReady() || b.render->RecordBeginScene() != QS_OK) {
      state.SkipWithError("the device cannot draw");
      return;
    }
    {
      // The Graphics lives only inside this block, so it ends before RecordEndScene.
      render::Graphics g(b.render.get());
      const float* clear = bench::sprites::kClear;
      g.Clear(render::kClearTarget, {clear[0], clear[1], clear[2], 1.0f}, 1.0f, 0);
      g.SetBlendMode(render::BlendAlpha);
      for (std::uint32_t i = 0; i < count; ++i) g.DrawImage(b.sprite.get()).Translate(places[i]);
    }
    // Scene end and present are recorded first; Replay then runs the recorded frame on the device.
    if (b.render->RecordEndScene() != QS_OK || b.render->RecordPresent() != QS_OK || b.render->Replay() != QS_OK) {
      state.SkipWithError("the frame failed");
      return;
    }
    // Taken before the readback, so the allocations of ReadSurface are not counted.
    allocations += bench::AllocationCount() - allocationsBefore;
    // Reading one pixel of the presented target makes the frame's time include the GPU's work.
    b.render->GetDevice()->ReadSurface(b.backBuffer.Get(), {1, 1, 2, 2}, &pixel);
    benchmark::DoNotOptimize(pixel);
    draws += b.device->Stats().draws - drawsBefore;
    times.Stop();
  }
  // No frames were timed if the first iteration was skipped; returning avoids dividing by zero.
  if (times.Frames() == 0) return;
  const auto frames = static_cast<double>(times.Frames());
  times.Report(state, count);
  state.counters["draws_per_frame"] = static_cast<double>(draws) / frames;
  // For example, 3,000 allocations over 100 frames of 1,000 sprites give 0.03.
  state.counters["allocs_per_sprite"] = static_cast<double>(allocations) / (frames * count);
}
BENCHMARK(BM_Sprites)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOnStage(argc, argv, gBench, "bench_sprites: no GL 3.3 renderer");
}
