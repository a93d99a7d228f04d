// Frames of N textured quads recorded into the command buffer and replayed, over a back
// end whose device operations do nothing: with one texture the quads merge into a few
// device draws; with a texture change per quad every quad is its own draw with its own
// shader-variable record.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/AllocationCounter.h"
#include "Core/Render/BufferDoubleCache.h"
#include "Core/Render/Shaders/Shader.h"
#include "Core/Resource/ResourcePtr.h"
#include "tests/support/RecordingRender.h"


namespace {

using render::SVertex2D;

class Scene {
 public:
  Scene() {
    render.log = false;
    render.Init(1024, 768);
    render.GetShaderTexturedMult(handle);
    shader = handle.As<render::ShaderTextured>();
    block.shader = shader->GetImpl();
    block.blend = render::BlendAlpha;
    textures.push_back(render.MakeTexture("a"));
    textures.push_back(render.MakeTexture("b"));
  }

  // Records one frame of `quads` quads; returns the bytes recorded.
  std::uint32_t Record(int quads, bool textureChanges) {
    render.RecordBeginScene();
    auto* vertices = render::GetVertexCache<SVertex2D>(render);
    auto* indices = render.GetIndexCache16();
    for (int i = 0; i < quads; ++i) {
      SVertex2D* v = nullptr;
      std::uint16_t* index = nullptr;
      render::BufferRange vertexRange, indexRange;
      if (vertices->Alloc(4, v, &vertexRange) != QS_OK || indices->Alloc(6, index, &indexRange) != QS_OK) break;
      const float x = static_cast<float>(i % 64) * 16.0f, y = static_cast<float>(i / 64 % 48) * 16.0f;
      v[0] = {x, y, 0, 1, 0xFFFFFFFF, 0xFF, 0, 0};
      v[1] = {x + 16, y, 0, 1, 0xFFFFFFFF, 0xFF, 1, 0};
      v[2] = {x + 16, y + 16, 0, 1, 0xFFFFFFFF, 0xFF, 1, 1};
      v[3] = {x, y + 16, 0, 1, 0xFFFFFFFF, 0xFF, 0, 1};
      const auto s = static_cast<std::uint16_t>(vertexRange.start);
      const std::uint16_t quad[6] = {s, static_cast<std::uint16_t>(s + 1), static_cast<std::uint16_t>(s + 2),
                                     s, static_cast<std::uint16_t>(s + 2), static_cast<std::uint16_t>(s + 3)};
      std::copy(quad, quad + 6, index);
      // A context changes its block only when a cache moved on to another buffer.
      const bool changed = block.vertexBuffer != vertexRange.buffer || block.indexBuffer != indexRange.buffer;
      block.vertexBuffer = vertexRange.buffer;
      block.indexBuffer = indexRange.buffer;
      render.SetState(&block, changed);
      shader->SetTexture(textures[textureChanges ? i & 1 : 0].get());
      shader->SetProjection(&render.GetProjection());
      render.RecordDrawIndexed(render::PrimitiveTriangleList, indexRange.start, 2, vertexRange.start, 4);
    }
    render.RecordEndScene();
    render.RecordPresent();
    return render.GetCommandBuffer().GetPosition();
  }

  // The device operations and records of one frame, counted on a logging replay.
  void Count(int quads, bool textureChanges, double& commands, double& draws) {
    Record(quads, textureChanges);
    render.log = true;
    render.calls.clear();
    render.Replay();
    render.log = false;
    commands = 0;
    draws = 0;
    for (const std::string& call : render.calls) {
      // A shader-variables record reaches the device as one call per variable, two here.
      commands += call.rfind("Set", 0) == 0 && call.find('.') != std::string::npos ? 0.5 : 1.0;
      draws += call.rfind("Draw", 0) == 0 ? 1 : 0;
    }
  }

  test::RecordingRender render;
  resource::ResourcePtr handle;
  render::ShaderTextured* shader = nullptr;
  render::RenderState block;
  std::vector<std::unique_ptr<test::MemoryTexture>> textures;
};

void Report(benchmark::State& state, int quads, double commands, double draws, std::uint32_t bytes) {
  state.counters["quads"] = quads;
  state.counters["device_draws"] = draws;
  state.counters["commands"] = commands;
  state.counters["stream_bytes"] = bytes;
  state.counters["commands_per_s"] = benchmark::Counter(commands, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["s_per_quad"] = benchmark::Counter(
      quads, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A whole frame: recording, then replay.
void BM_RecordAndReplay(benchmark::State& state) {
  const int quads = static_cast<int>(state.range(0));
  const bool textureChanges = state.range(1) != 0;
  Scene scene;
  double commands = 0, draws = 0;
  scene.Count(quads, textureChanges, commands, draws);  // also the warm-up: buffers grow here
  const std::uint32_t capacity = scene.render.GetCommandBuffer().GetCapacity();
  const std::size_t buffers = scene.render.GetBuffers().size();
  std::uint32_t bytes = 0;
  const long long allocationsBefore = bench::AllocationCount();
  for (auto _ : state) {
    bytes = scene.Record(quads, textureChanges);
    benchmark::DoNotOptimize(scene.render.Replay());
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
  state.counters["stream_grows"] = scene.render.GetCommandBuffer().GetCapacity() != capacity;
  state.counters["new_buffers"] = static_cast<double>(scene.render.GetBuffers().size() - buffers);
  Report(state, quads, commands, draws, bytes);
}

// Recording alone; the replay runs untimed.
void BM_Record(benchmark::State& state) {
  const int quads = static_cast<int>(state.range(0));
  const bool textureChanges = state.range(1) != 0;
  Scene scene;
  double commands = 0, draws = 0;
  scene.Count(quads, textureChanges, commands, draws);
  std::uint32_t bytes = 0;
  for (auto _ : state) {
    bytes = scene.Record(quads, textureChanges);
    state.PauseTiming();
    scene.render.Replay();
    state.ResumeTiming();
  }
  Report(state, quads, commands, draws, bytes);
}

// Replay alone; the recording runs untimed.
void BM_Replay(benchmark::State& state) {
  const int quads = static_cast<int>(state.range(0));
  const bool textureChanges = state.range(1) != 0;
  Scene scene;
  double commands = 0, draws = 0;
  scene.Count(quads, textureChanges, commands, draws);
  std::uint32_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bytes = scene.Record(quads, textureChanges);
    state.ResumeTiming();
    benchmark::DoNotOptimize(scene.render.Replay());
  }
  Report(state, quads, commands, draws, bytes);
}

void QuadCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"quads", "texture_changes"});
  for (int textureChanges : {0, 1}) {
    for (int quads : {1000, 10000, 50000}) benchmark->Args({quads, textureChanges});
  }
  benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_RecordAndReplay)->Apply(QuadCounts);
BENCHMARK(BM_Record)->Apply(QuadCounts);
BENCHMARK(BM_Replay)->Apply(QuadCounts);

}  // namespace
