// Text conversions run for every name, path and line of data the game reads.

#include <benchmark/benchmark.h>

#include "Core/Base/Encoding.h"

namespace {

std::string SampleUtf8(std::size_t repeat) {
  std::string text;
  for (std::size_t i = 0; i < repeat; ++i) text += "td/data/towers/tower_01.png \xC3\xA9\xE2\x82\xAC ";
  return text;
}

void BM_Utf8ToWide(benchmark::State& state) {
  const std::string text = SampleUtf8(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(base::ToWide(text, base::EncodingUtf8));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToWide)->Arg(1)->Arg(64);

void BM_WideToUtf8(benchmark::State& state) {
  const std::wstring text = base::ToWide(SampleUtf8(static_cast<std::size_t>(state.range(0))), base::EncodingUtf8);
  for (auto _ : state) benchmark::DoNotOptimize(base::ToNarrow(text, base::EncodingUtf8));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WideToUtf8)->Arg(1)->Arg(64);

void BM_InvalidUtf8ToWide(benchmark::State& state) {
  std::string text = SampleUtf8(64);
  for (std::size_t i = 0; i < text.size(); i += 97) text[i] = '\xFF';
  for (auto _ : state) benchmark::DoNotOptimize(base::ToWide(text, base::EncodingUtf8));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_InvalidUtf8ToWide);

}  // namespace
