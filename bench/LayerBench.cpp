// The layer tree: frames of 100 x 100 image layers drawn through the drawing context into the
// back end on the null device (ns per layer, allocations per frame); a mouse hit test through
// them against a walk that visits every layer; bounds brought up to date after one leaf moved,
// in trees of growing depth.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/Texture.h"
#include "Framework/Layer/HitTest.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/RectHitLayer.h"
#include "Platform/Gpu/NullDevice.h"
#include "bench/AllocationCounter.h"

namespace {

constexpr int kFrames = 100;
constexpr int kPerFrame = 100;
constexpr std::uint32_t kSize = 8;

// An 8 x 8 image opaque everywhere, with a mask for hit tests.
class OpaqueTexture final : public render::Texture {
 public:
  OpaqueTexture() : render::Texture(nullptr) { mWidth = mHeight = kSize; }
  QSResultEnum CreateFromImage(render::ImageData&) override { return QS_FAIL; }
  QSResultEnum CreateRenderTarget(std::uint32_t, std::uint32_t) override { return QS_FAIL; }
  QSResultEnum CreateDynamic(std::uint32_t, std::uint32_t) override { return QS_FAIL; }
  bool IsPixelOpaque(int, int) const override { return true; }
  QSResultEnum OnRestore() override { return QS_OK; }
  QSResultEnum OnLost() override { return QS_OK; }
  QSResultEnum Lock(std::uint32_t&, std::uint32_t&, void*&) override { return QS_FAIL; }
  QSResultEnum Unlock() override { return QS_FAIL; }
};

// root → 100 frames in a 10 x 10 grid → 100 images each, in a 10 x 10 grid inside the frame.
struct Scene {
  layer::Layer root;
  std::vector<std::unique_ptr<layer::Layer>> frames;
  std::vector<std::unique_ptr<layer::ImageLayer>> images;
  layer::HitTestListener listener;

  explicit Scene(render::Image* image) {
    root.SetListener(&listener);
    for (int f = 0; f < kFrames; ++f) {
      frames.push_back(std::make_unique<layer::Layer>());
      frames.back()->SetPosition(static_cast<float>(f % 10) * 100.0f, static_cast<float>(f / 10) * 100.0f);
      root.AddChild(frames.back().get());
      for (int i = 0; i < kPerFrame; ++i) {
        images.push_back(std::make_unique<layer::ImageLayer>(image));
        images.back()->SetPosition(static_cast<float>(i % 10) * 10.0f, static_cast<float>(i / 10) * 10.0f);
        frames.back()->AddChild(images.back().get());
      }
    }
  }
};

void BM_LayerDrawTree(benchmark::State& state) {
  render::RenderDX9 render([] { return std::make_unique<gpu::NullFactory>(); }, [](std::uint32_t) {});
  render::RenderInitParam param;
  param.width = 1024;
  param.height = 1024;
  std::unique_ptr<render::Texture> texture;
  if (render.InitRender(nullptr, param) != QS_OK || render.CreateTexture(texture) != QS_OK ||
      texture->CreateDynamic(kSize, kSize) != QS_OK) {
    state.SkipWithError("no null device");
    return;
  }
  auto* device = static_cast<gpu::NullDevice*>(render.GetDevice());
  render::Image image(std::move(texture));
  Scene scene(&image);
  std::uint64_t allocations = 0, replayAllocations = 0, frames = 0;
  for (auto _ : state) {
    device->ClearCalls();  // the null device logs every call; not part of the frame
    const std::uint64_t before = bench::AllocationCount();
    if (render.RecordBeginScene() != QS_OK) {
      state.SkipWithError("the frame could not begin");
      return;
    }
    {
      render::Graphics graphics(&render);
      benchmark::DoNotOptimize(scene.root.DrawTree(&graphics));
    }
    const std::uint64_t recorded = bench::AllocationCount();
    allocations += recorded - before;
    if (render.RecordEndScene() != QS_OK || render.RecordPresent() != QS_OK || render.Replay() != QS_OK) {
      state.SkipWithError("the frame failed");
      return;
    }
    replayAllocations += bench::AllocationCount() - recorded;
    ++frames;
  }
  const double layers = static_cast<double>(kFrames) * kPerFrame;
  state.counters["ns_per_layer"] = benchmark::Counter(static_cast<double>(state.iterations()) * layers,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The tree's walk and the drawing context; the replay adds the null device's call log.
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["replay_allocs_per_frame"] =
      frames ? static_cast<double>(replayAllocations) / static_cast<double>(frames) : 0.0;
  state.counters["device_draws_per_frame"] =
      frames ? static_cast<double>(device->Draws()) / static_cast<double>(frames) : 0.0;
}

// What the hit test would cost without the boxes: every visible layer carried into local
// space and its content asked.
int FullWalk(layer::Layer& l, const math::Vector3& point) {
  if (!l.IsVisible()) return 0;
  const math::Vector3 local = l.ParentToLocal(point);
  int hits = l.HitTestPoint(local) ? 1 : 0;
  for (layer::Layer* child : l.GetChildren()) hits += FullWalk(*child, local);
  return hits;
}

render::Image& HitImage() {
  static render::Image image(std::make_unique<OpaqueTexture>());
  return image;
}

void BM_LayerHitTest(benchmark::State& state) {
  Scene scene(&HitImage());
  const math::Vector3 point{555.0f, 555.0f, 0.0f};  // frame 55, image 55
  std::uint64_t allocations = 0, handledCount = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    bool handled = false;
    benchmark::DoNotOptimize(layer::HitTestMouseMove(&scene.root, point, {}, handled));
    handledCount += handled ? 1 : 0;
    allocations += bench::AllocationCount() - before;
  }
  if (handledCount != static_cast<std::uint64_t>(state.iterations())) state.SkipWithError("the point missed");
  state.counters["allocs_per_test"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_LayerHitTestFullWalk(benchmark::State& state) {
  Scene scene(&HitImage());
  const math::Vector3 point{555.0f, 555.0f, 0.0f};
  for (auto _ : state) benchmark::DoNotOptimize(FullWalk(scene.root, point));
}

// A tree of fan-out 10 and the given depth (10^depth leaves); one leaf moves each time.
void BM_LayerUpdateBoundsAfterOneMove(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<layer::Layer>> layers;
  layers.push_back(std::make_unique<layer::Layer>());
  std::vector<layer::Layer*> level{layers.back().get()};
  for (int d = 1; d <= depth; ++d) {
    std::vector<layer::Layer*> next;
    for (layer::Layer* parent : level) {
      for (int i = 0; i < 10; ++i) {
        if (d == depth) {
          layers.push_back(std::make_unique<layer::RectHitLayer>(0.0f, 0.0f, 4.0f, 4.0f));
        } else {
          layers.push_back(std::make_unique<layer::Layer>());
        }
        layers.back()->SetPosition(static_cast<float>(i) * 5.0f, static_cast<float>(d));
        parent->AddChild(layers.back().get());
        next.push_back(layers.back().get());
      }
    }
    level = std::move(next);
  }
  layer::Layer& root = *layers.front();
  root.UpdateBounds();
  layer::Layer* leaf = level[level.size() / 2];
  float x = 0.0f;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    x = x == 0.0f ? 1.0f : 0.0f;
    leaf->SetPosition(x, 0.0f);
    benchmark::DoNotOptimize(root.UpdateBounds());
    allocations += bench::AllocationCount() - before;
  }
  state.counters["leaves"] = static_cast<double>(level.size());
  state.counters["allocs_per_update"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_LayerDrawTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerHitTest)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LayerHitTestFullWalk)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LayerUpdateBoundsAfterOneMove)->DenseRange(2, 5)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
