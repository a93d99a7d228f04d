// The GL device on a hidden window (SDL's offscreen driver): what a draw and a discard lock
// cost, and that neither allocates. Timed on the wall clock: the driver's own threads and the
// wait for the frame are part of the cost, and the main thread's CPU time leaves them out.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "bench/AllocationCounter.h"
#include "Platform/Gpu/GlDevice.h"
#include "Platform/Gpu/ShaderCompiler.h"


namespace {

// This is compiled with entry point "vertex_shader" and profile "vs_1_1"; it multiplies the
// position as a row vector by Proj, which BindPipeline fills.
const char* const kVertexText = R"(//gBenchVertexShader
#version 330
uniform mat4 Proj;
in vec4 POSITION;
in vec4 COLOR0;
in vec2 TEXCOORD0;
out vec4 vColor;
out vec2 vUv;
void vertex_shader() {
  gl_Position = POSITION * Proj;
  vColor = COLOR0;
  vUv = TEXCOORD0;
}
)";

const char* const kPixelText = R"(//gBenchPixelShader
#version 330
uniform sampler2D TextureSampler;
in vec4 vColor;
in vec2 vUv;
out vec4 outColor;
void pixel_shader() {
  outColor = vColor * texture(TextureSampler, vUv);
}
)";

// The engine's image vertex: position x y z w, diffuse, specular, one texture set.
struct Vertex {
  // The field order follows kFvf: four floats, two 32-bit colours, then two floats, 32 bytes in
  // all, and sizeof(Vertex) serves as stride and buffer size.
  float x, y, z, w;
  std::uint32_t diffuse, specular;
  float u, v;
};
constexpr std::uint32_t kFvf = gpu::fvf::kXyzw | gpu::fvf::kDiffuse | gpu::fvf::kSpecular |
                               gpu::fvf::TexCount(1) | gpu::fvf::TexCoordSize(0, 2);
// With six vertices a quad this is 6,000 vertices (192,000 bytes) in the static buffer.
constexpr std::uint32_t kQuads = 1000;
constexpr std::uint32_t kCacheVertices = 40960;

// One device for the whole program.
struct Bench {
  SDL_Window* window = nullptr;
  std::unique_ptr<gpu::Factory> factory;
  std::unique_ptr<gpu::Device> device;
  gpu::CompiledShader vertexCode, pixelCode;
  gpu::Ref<gpu::VertexShader> vertexShader;
  gpu::Ref<gpu::PixelShader> pixelShader;
  gpu::Ref<gpu::VertexBuffer> quads;  // kQuads quads, six vertices each
  gpu::Ref<gpu::VertexBuffer> cache;  // a dynamic buffer the size of the engine's cache
  gpu::Ref<gpu::Texture> textures[2];

  // Start returns false at the first failure, and main then exits with 1; the context attributes
  // have to be set before SDL_CreateWindow so the window gets a GL 3.3 core context.
  bool Start() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("bench", 0, 0, 256, 256, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    factory = gpu::CreateGlFactory();
    if (!window || !factory) return false;
    gpu::PresentParameters params;
    params.presentationInterval = gpu::PresentInterval::Immediate;
    if (factory->CreateDevice(0, window, gpu::create::kHardwareVertexProcessing, params, device) != gpu::Result::Ok)
      return false;
    gpu::CompileShader(kVertexText, "vertex_shader", "vs_1_1", vertexCode);
    gpu::CompileShader(kPixelText, "pixel_shader", "ps_2_0", pixelCode);
    // Only the compiled code pointers are checked; a failed compile leaves them empty.
    if (!vertexCode.code || !pixelCode.code) return false;
    device->CreateVertexShader(*vertexCode.code, vertexShader);
    device->CreatePixelShader(*pixelCode.code, pixelShader);
    device->CreateVertexBuffer(kQuads * 6 * sizeof(Vertex), gpu::usage::kWriteOnly, kFvf, gpu::Pool::Managed, quads);
    device->CreateVertexBuffer(kCacheVertices * sizeof(Vertex), gpu::usage::kDynamic | gpu::usage::kWriteOnly, kFvf,
                               gpu::Pool::Default, cache);
    void* data = nullptr;
    if (!quads || quads->Lock(0, &data) != gpu::Result::Ok) return false;
    auto* v = static_cast<Vertex*>(data);
    for (std::uint32_t q = 0; q < kQuads; ++q) {
      // Quads sit on a 16 by 16 grid of 16-pixel cells, so quads q and q + 256 overlap; for
      // example q = 17 gives x = 15.5, y = 15.5.
      const float x = static_cast<float>(q % 16) * 16 - 0.5f, y = static_cast<float>(q / 16 % 16) * 16 - 0.5f;
      const Vertex corners[4] = {{x, y, 0, 1, 0xFFFFFFFFu, 0xFF0000FFu, 0, 0},
                                 {x + 16, y, 0, 1, 0xFFFFFFFFu, 0xFF0000FFu, 1, 0},
                                 {x + 16, y + 16, 0, 1, 0xFFFFFFFFu, 0xFF0000FFu, 1, 1},
                                 {x, y + 16, 0, 1, 0xFFFFFFFFu, 0xFF0000FFu, 0, 1}};
      // Two triangles per quad (corners 0-1-2 and 0-2-3) are why Frames draws 2 primitives
      // starting at vertex q * 6.
      const int order[6] = {0, 1, 2, 0, 2, 3};
      for (int k = 0; k < 6; ++k) v[q * 6 + k] = corners[order[k]];
    }
    quads->Unlock();
    for (int t = 0; t < 2; ++t) {
      device->CreateTexture(16, 16, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, textures[t]);
      gpu::LockedRect locked;
      if (!textures[t] || textures[t]->LockRect(0, locked, 0) != gpu::Result::Ok) return false;
      // Texture 0 is filled with 0xFF bytes and texture 1 with 0x80, so the two differ.
      std::memset(locked.bits, t ? 0x80 : 0xFF, 16 * 16 * 4);
      textures[t]->UnlockRect(0);
    }
    return vertexShader && pixelShader && cache;
  }

  void BindPipeline() {
    device->SetVertexShader(vertexShader.Get());
    device->SetPixelShader(pixelShader.Get());
    device->SetFVF(kFvf);
    device->SetStreamSource(0, quads.Get(), 0, sizeof(Vertex));
    device->SetRenderState(gpu::RenderState::AlphaBlendEnable, 1u);
    device->SetRenderState(gpu::RenderState::SrcBlend, gpu::Blend::SrcAlpha);
    device->SetRenderState(gpu::RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
    device->SetRenderState(gpu::RenderState::ZEnable, 0u);
    device->SetSamplerState(0, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
    device->SetSamplerState(0, gpu::SamplerState::MagFilter, gpu::TextureFilter::Linear);
    device->SetTexture(0, textures[0].Get());
    // When read as a row vector times this matrix, the last row holds the translation: x = 0 maps
    // to -1 and x = 256 to 1, while y = 0 maps to 1 and y = 256 to -1.
    const float m[16] = {2.0f / 256, 0, 0, 0, 0, -2.0f / 256, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    const gpu::ConstantTable& table = *vertexCode.constants;
    table.SetMatrix(*device, table.GetConstantByName("Proj"), m);
  }

  // Objects made on the device are released before the device, the device before the factory, and
  // the window before SDL_Quit.
  ~Bench() {
    for (auto& t : textures) t = nullptr;
    quads = cache = nullptr;
    vertexShader = nullptr;
    pixelShader = nullptr;
    device.reset();
    factory.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// This is set only while main runs the benchmarks, and the benchmarks dereference it without a
// check.
Bench* gBench = nullptr;

void Frames(benchmark::State& state, bool switchTextures) {
  Bench& b = *gBench;
  // The pipeline is bound once, before timing; in the texture-switch run the bound texture
  // alternates through q & 1.
  b.BindPipeline();
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    // The allocation count covers BeginScene to EndScene only, not Present.
    const std::uint64_t before = bench::AllocationCount();
    b.device->BeginScene();
    for (std::uint32_t q = 0; q < kQuads; ++q) {
      if (switchTextures) b.device->SetTexture(0, b.textures[q & 1].Get());
      if (b.device->DrawPrimitive(gpu::PrimitiveType::TriangleList, q * 6, 2) != gpu::Result::Ok) {
        state.SkipWithError("a draw failed");
        // Returning here skips the counters below.
        return;
      }
    }
    b.device->EndScene();
    allocations += bench::AllocationCount() - before;
    b.device->Present();  // lets GL finish the frame's work
  }
  const double draws = static_cast<double>(state.iterations()) * kQuads;
  // kIsRate with kInvert reports seconds per draw; for example, a 2 ms frame of 1,000 draws
  // reports 2 us.
  state.counters["per_draw"] = benchmark::Counter(draws, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_draw"] = static_cast<double>(allocations) / draws;
}

// 1,000 one-quad draws a frame, nothing changed between them.
void BM_QuadDrawsUnchangedState(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_QuadDrawsUnchangedState)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with another texture for every draw.
void BM_QuadDrawsTextureSwitch(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_QuadDrawsTextureSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's vertex cache: a whole 40,960-vertex buffer locked with discard, then
// unlocked (which hands it to GL).
void BM_DiscardLockUnlockFullBuffer(benchmark::State& state) {
  Bench& b = *gBench;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    void* data = nullptr;
    if (b.cache->Lock(gpu::lock::kDiscard, &data) != gpu::Result::Ok) {
      state.SkipWithError("the lock failed");
      return;
    }
    // One write touches the mapping, so the lock has to hand back writable memory.
    static_cast<Vertex*>(data)[0].x = 1.0f;
    benchmark::DoNotOptimize(data);
    b.cache->Unlock();
    allocations += bench::AllocationCount() - before;
  }
  const auto locks = static_cast<double>(state.iterations());
  state.counters["per_lock"] = benchmark::Counter(locks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_lock"] = static_cast<double>(allocations) / locks;
  // The whole 1,310,720-byte buffer is counted per lock, though only one vertex is written.
  state.SetBytesProcessed(state.iterations() * std::int64_t{kCacheVertices} * std::int64_t{sizeof(Vertex)});
}
BENCHMARK(BM_DiscardLockUnlockFullBuffer)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Headless unless a display is asked for.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Initialize runs before Start so that flags such as --help are handled without creating a
  // device; bench is destroyed at the end of main, on the error path too, which calls SDL_Quit.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Bench bench;
  if (!bench.Start()) {
    std::fprintf(stderr, "bench_gpu: no GL 3.3 device: %s\n", SDL_GetError());
    return 1;
  }
  gBench = &bench;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gBench = nullptr;
  return 0;
}
