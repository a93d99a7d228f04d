// Particle effects at 10,000 live particles: one emitter of two types (one alpha blended, one
// additive), each born at 5,000 a second and living a second, run by our particle library
// through the engine's emitter. Measured: a frame's update (1/60 s), a frame's draw through
// the drawing context into the caches and the command buffer, replayed over a back end whose
// device operations do nothing, and both together; per particle, with the births of a frame
// and the heap allocations of a frame once the pools have grown.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/TempFolder.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Particles/ParticleEmitter.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/DrawParticlesParam.h"
#include "Core/Render/Graphics.h"
#include "Platform/Particles/ParticleLibrary.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

const char* kEffect =
    "<particles version='1' seed='11'>"
    "<atlas file='swarm.png' width='64' height='64'><frame name='dot' x='0' y='0' w='16' h='16'/></atlas>"
    "<emitter name='swarm' interval='3600000' loop='1' interval1='1' shape='rectangle' width='600' height='400'>"
    "<type frame='dot' rate='5000' life='1000 200' speed='60 30' spread='180' gravity='20' size='0:4 1:10'"
    " spin='90' colour='0:ffcc33 1:ff3300' alpha='0:1 1:0' cap='10000'/>"
    "<type frame='dot' additive='1' rate='5000' life='1000 200' speed='40 20' spread='180' size='6'"
    " alpha='0:0.8 1:0' cap='10000'/>"
    "</emitter></particles>";

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The effect loaded and running at its steady count, over a quiet recording back end.
struct Scene {
  Scene() : folder("particles_bench") {
    Write("fx/bench.ptc", kEffect);
    Write("fx/swarm.png", test::PngFile(std::vector<std::uint32_t>(64 * 64, 0xFFFFFFFFu), 64, 64));
    if (render.Init(1024, 768) != QS_OK) return;
    render.log = false;
    render::ParticleSystem& system = *render::ParticleSystem::Instance();
    system.SetBaseFolder("fx/");
    system.Load("bench", &render);
    emitter = system.CreateEmitter("swarm");
    if (!emitter) return;
    emitter->SetLoopMode(1);
    emitter->SetPosition({512, 384}, 0);
    emitter->SetState(render::ParticleEmitter::StatePlaying);
    // The births of one frame from an empty interval start.
    emitter->Update(kFrame);
    birthsPerFrame = Live();
    // Two lives' worth of frames: the count is steady and every pool has grown.
    for (int i = 0; i < 150; ++i) {
      emitter->Update(kFrame);
      Draw();
    }
  }
  ~Scene() {
    emitter.reset();
    base::SingletoneRegistry::DestroyAll();
  }

  int Live() const {
    ptc::Library& library = render::ParticleSystem::Instance()->GetLibrary();
    ptc::RenderedList list;
    int live = 0;
    for (int n = library.FirstRenderedList(emitter->GetHandle(), list); n > 0; n = library.NextRenderedList(list)) {
      live += n;
    }
    return live;
  }
  std::uint32_t Draw() {
    std::uint32_t drawn = 0;
    render.RecordBeginScene();
    {
      render::Graphics graphics(&render);
      auto param = graphics.DrawParticles(emitter.get());
      param->drawnCount = &drawn;
    }
    render.RecordEndScene();
    render.Replay();
    return drawn;
  }

  bench::TempFolder folder;
  test::RecordingRender render;
  std::unique_ptr<render::ParticleEmitter> emitter;
  int birthsPerFrame = 0;
};

void Report(benchmark::State& state, double particles, std::uint64_t allocations) {
  // Iterations x particles / time, inverted: seconds per particle.
  state.counters["per_particle"] =
      benchmark::Counter(particles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["particles"] = particles;
  state.counters["allocs/frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_ParticlesUpdate(benchmark::State& state) {
  Scene scene;
  if (!scene.emitter) {
    state.SkipWithError("the effect did not load");
    return;
  }
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) scene.emitter->Update(kFrame);
  const std::uint64_t allocations = bench::AllocationCount() - before;
  Report(state, scene.Live(), allocations);
  state.counters["births/frame"] = scene.birthsPerFrame;
}
BENCHMARK(BM_ParticlesUpdate)->Unit(benchmark::kMicrosecond);

void BM_ParticlesDraw(benchmark::State& state) {
  Scene scene;
  if (!scene.emitter) {
    state.SkipWithError("the effect did not load");
    return;
  }
  std::uint32_t drawn = 0;
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) drawn = scene.Draw();
  const std::uint64_t allocations = bench::AllocationCount() - before;
  Report(state, drawn, allocations);
}
BENCHMARK(BM_ParticlesDraw)->Unit(benchmark::kMicrosecond);

// A whole frame of the effect: update, then draw.
void BM_ParticlesFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.emitter) {
    state.SkipWithError("the effect did not load");
    return;
  }
  std::uint32_t drawn = 0;
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    scene.emitter->Update(kFrame);
    drawn = scene.Draw();
  }
  const std::uint64_t allocations = bench::AllocationCount() - before;
  Report(state, drawn, allocations);
}
BENCHMARK(BM_ParticlesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
