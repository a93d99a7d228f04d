// Decoding layered documents: every window layout and sprite set of the game loads one, so
// the layer decoder should run near memory speed. Throughput counts decoded pixel bytes
// (layers and merged image, 4 bytes a pixel). The file cases load the same documents from
// disk, as the game does.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/File/Psd/PsdReader.h"
#include "bench/TempFolder.h"
#include "tests/support/PsdWriter.h"

namespace {

constexpr std::uint32_t kSize = 2048;
constexpr int kLayers = 20;

// UI-like art: a transparent margin around a panel of gradients (runs of equal bytes) with
// a band of noise (literal runs), different for every layer.
std::vector<std::uint32_t> LayerPixels(int layer) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSize) * kSize);
  const std::uint32_t margin = 16u * static_cast<std::uint32_t>(layer);
  std::uint32_t noise = 0x12345678u + static_cast<std::uint32_t>(layer);
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * kSize + x];
      if (x < margin || y < margin || x >= kSize - margin || y >= kSize - margin) continue;
      if (y % 64 < 8) {
        noise = noise * 1664525u + 1013904223u;
        pixel = 0xFF000000u | noise >> 8;
        continue;
      }
      const std::uint32_t r = (x / 8 + static_cast<std::uint32_t>(layer)) & 0xFF, g = (y / 4) & 0xFF,
                          b = ((x + y) / 16) & 0xFF;
      pixel = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  return pixels;
}

// The document's bytes, written once per compression.
const test::PsdBytes& Document(std::uint16_t compression) {
  static std::map<std::uint16_t, test::PsdBytes> documents;
  test::PsdBytes& bytes = documents[compression];
  if (bytes.empty()) {
    test::PsdDocument doc{.width = kSize, .height = kSize};
    for (int i = 0; i < kLayers; ++i)
      doc.layers.push_back(test::PsdLayer::Argb("layer " + std::to_string(i), 0, 0, kSize, kSize, LayerPixels(i),
                                                compression));
    doc.mergedCompression = compression;
    bytes = test::WritePsd(doc);
  }
  return bytes;
}

// From memory, or from a file holding the same bytes.
void Decode(benchmark::State& state, std::uint16_t compression, bool fromFile = false) {
  const test::PsdBytes& bytes = Document(compression);
  std::unique_ptr<bench::TempFolder> folder;
  std::string path;
  if (fromFile) {
    folder = std::make_unique<bench::TempFolder>("td-psd-");
    path = (folder->root() / "document.psd").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  std::uint64_t decoded = 0;
  for (auto _ : state) {
    std::unique_ptr<psd::Context> context;
    const int status = fromFile ? psd::LoadImage(context, path) : psd::LoadImageFromMemory(bytes, context, psd::kLoadAll);
    if (status != psd::kOk) {
      state.SkipWithError("the document does not load");
      return;
    }
    decoded = context->merged.size() * 4;
    for (const psd::LayerRecord& record : context->layers) decoded += record.pixels.size() * 4;
    benchmark::DoNotOptimize(context->layers.back().pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(decoded * state.iterations()));
  state.counters["document MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_DecodeRaw(benchmark::State& state) { Decode(state, test::kPsdRaw); }
BENCHMARK(BM_DecodeRaw)->Unit(benchmark::kMillisecond);

void BM_DecodeRle(benchmark::State& state) { Decode(state, test::kPsdRle); }
BENCHMARK(BM_DecodeRle)->Unit(benchmark::kMillisecond);

void BM_DecodeZip(benchmark::State& state) { Decode(state, test::kPsdZip); }
BENCHMARK(BM_DecodeZip)->Unit(benchmark::kMillisecond);

void BM_DecodeZipPredicted(benchmark::State& state) { Decode(state, test::kPsdZipPredicted); }
BENCHMARK(BM_DecodeZipPredicted)->Unit(benchmark::kMillisecond);

void BM_LoadFileRaw(benchmark::State& state) { Decode(state, test::kPsdRaw, true); }
BENCHMARK(BM_LoadFileRaw)->Unit(benchmark::kMillisecond);

void BM_LoadFileRle(benchmark::State& state) { Decode(state, test::kPsdRle, true); }
BENCHMARK(BM_LoadFileRle)->Unit(benchmark::kMillisecond);

}  // namespace
