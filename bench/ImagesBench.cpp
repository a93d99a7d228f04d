// Images into textures and image draws. A 1024 x 1024 PNG, a font page of the sample
// content (rows of every filter, as its maker compressed it) and a DXT5 DDS
// (our reader, its mask decoded from the blocks) go through the image loader into a texture
// in memory, the alpha mask built in the same pass; frames of image draws are recorded by
// the drawing context and replayed over a back end whose device operations do nothing,
// with one texture (the draws merge) and with two alternating.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/ImageLoader.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"


namespace {

constexpr std::uint32_t kSize = 1024;

// A count over the run divided by its iterations: the allocation figures are means, so that
// an allocation every few calls shows.
double PerIteration(const benchmark::State& state, std::uint64_t count) {
  return state.iterations() ? static_cast<double>(count) / static_cast<double>(state.iterations()) : 0.0;
}

// A picture with soft edges: colour gradients and an alpha that is 0 in places.
const std::string& PngBytes() {
  static const std::string bytes = [] {
    std::vector<std::uint32_t> pixels(kSize * kSize);
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        const std::uint32_t alpha = ((x / 64 + y / 64) % 3) * 127;
        pixels[y * kSize + x] = alpha << 24 | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF);
      }
    }
    return test::PngFile(pixels, kSize, kSize);
  }();
  return bytes;
}

const std::string& DdsBytes() {
  static const std::string bytes = [] {
    std::mt19937 random(7);
    std::string blocks(std::size_t{kSize / 4} * (kSize / 4) * 16, '\0');
    for (char& byte : blocks) byte = static_cast<char>(random());
    return test::DdsFile(kSize, kSize, "DXT5", blocks);
  }();
  return bytes;
}

// One load before the run makes what the first load alone makes (the loader, the decoder's
// set-up); the run's figures are the loads that follow.
void LoadImage(benchmark::State& state, const std::string& bytes, const wchar_t* extension,
               std::uint64_t pixels = std::uint64_t{kSize} * kSize) {
  test::RecordingRender render;
  std::uint64_t surfaceBytes = 0;
  auto load = [&] {
    base::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::unique_ptr<render::ImageData> image = render::ImageLoader::Instance()->Load(stream, extension);
    test::MemoryTexture texture(&render, "t");
    if (!image || texture.CreateFromImage(*image) != QS_OK) return false;
    surfaceBytes = std::uint64_t{image->GetRowBytes()} * image->GetSurfaceRows();
    benchmark::DoNotOptimize(texture.IsPixelOpaque(5, 5));
    return true;
  };
  std::uint64_t allocations = 0;
  if (!load()) state.SkipWithError("the image did not load");
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    if (!load()) {
      state.SkipWithError("the image did not load");
      break;
    }
    allocations += bench::AllocationCount() - before;
  }
  // Pixels per second, as 32-bit pixels, and what lands in the texture per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels * 4));
  state.counters["surface_MB/s"] =
      benchmark::Counter(static_cast<double>(surfaceBytes) * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
  state.counters["allocs/load"] = PerIteration(state, allocations);
  base::SingletoneRegistry::DestroyAll();
}

void BM_LoadPng1024(benchmark::State& state) { LoadImage(state, PngBytes(), L".png"); }
void BM_LoadDxt5Dds1024(benchmark::State& state) { LoadImage(state, DdsBytes(), L".dds"); }
// A 512 x 512 font page of the sample content, as its maker compressed it: rows of every
// filter, as the game loads hundreds of pictures at start.
void BM_LoadSampleFontPagePng(benchmark::State& state) {
  std::ifstream in(TD_CONTENT_DIR "/td/data/fonts/main_80_0.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoadImage(state, bytes, L".png", 512 * 512);
}

// Frames of `state.range(0)` 32 x 32 images drawn at spread positions. One frame before the run
// grows the command buffer and the caches to the frame's size.
void DrawImages(benchmark::State& state, bool alternate) {
  test::RecordingRender render;
  render.log = false;
  render.Init(1024, 768);
  render::Image a(render.MakeTexture("a", 32, 32));
  render::Image b(render.MakeTexture("b", 32, 32));
  const int draws = static_cast<int>(state.range(0));
  auto frame = [&] {
    render.RecordBeginScene();
    {
      render::Graphics graphics(&render);
      for (int i = 0; i < draws; ++i) {
        const float x = static_cast<float>(i % 32) * 32.0f, y = static_cast<float>(i / 32 % 24) * 32.0f;
        graphics.DrawImage(alternate && (i & 1) ? &b : &a).Translate({x, y});
      }
    }
    render.RecordEndScene();
    render.RecordPresent();
    render.Replay();
  };
  frame();
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    frame();
    allocations += bench::AllocationCount() - before;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * draws);
  state.counters["allocs/frame"] = PerIteration(state, allocations);
}

void BM_DrawImageOneTexture(benchmark::State& state) { DrawImages(state, false); }
void BM_DrawImageAlternatingTextures(benchmark::State& state) { DrawImages(state, true); }

BENCHMARK(BM_LoadPng1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDxt5Dds1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSampleFontPagePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawImageOneTexture)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawImageAlternatingTextures)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
