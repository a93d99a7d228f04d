// Text conversions run for every name, path and line of data the game reads.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/FormatSpec.h"

namespace {

// Each copy is 34 bytes (28 ASCII bytes, then six escaped non-ASCII bytes and a space), so the
// benchmarks' arguments 1 and 64 give 34 and 2,176 bytes of input.
std::string SampleUtf8(std::size_t repeat) {
  std::string text;
  for (std::size_t i = 0; i < repeat; ++i) text += "td/data/towers/tower_01.png \xC3\xA9\xE2\x82\xAC ";
  return text;
}

void BM_Utf8ToWide(benchmark::State& state) {
  const std::string text = SampleUtf8(static_cast<std::size_t>(state.range(0)));
  // Comparing Arg 1 with Arg 64 separates the fixed cost of a call from the cost per byte.
  for (auto _ : state) benchmark::DoNotOptimize(base::ToWide(text, base::EncodingUtf8));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToWide)->Arg(1)->Arg(64);

void BM_WideToUtf8(benchmark::State& state) {
  // The wide input is whatever ToWide produced from the same sample, so both directions convert
  // the same text.
  const std::wstring text = base::ToWide(SampleUtf8(static_cast<std::size_t>(state.range(0))), base::EncodingUtf8);
  for (auto _ : state) benchmark::DoNotOptimize(base::ToNarrow(text, base::EncodingUtf8));
  // This counts items as wide characters rather than bytes, because the wide length differs from
  // the UTF-8 byte length; its rate is not in the same unit as BM_Utf8ToWide's.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WideToUtf8)->Arg(1)->Arg(64);

void BM_InvalidUtf8ToWide(benchmark::State& state) {
  std::string text = SampleUtf8(64);
  // This overwrites every 97th byte, starting at 0, with 0xFF, a byte that never occurs in
  // well-formed UTF-8: 23 of the 2,176 bytes, some of them inside the escaped sequences.
  for (std::size_t i = 0; i < text.size(); i += 97) text[i] = '\xFF';
  for (auto _ : state) benchmark::DoNotOptimize(base::ToWide(text, base::EncodingUtf8));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_InvalidUtf8ToWide);

}  // namespace

// HUD numbers: base::ValueFormat at width 0, precision 0 against snprintf of the same
// values. The formatter's figure includes building its result string.
namespace {

constexpr int kValues = 256;

std::vector<int> IntValues() {
  std::vector<int> values;
  // For example, i = 0 gives -20000, i = 1 gives 7919 - 20000 = -12081, and i = 255 gives 2019345
  // % 100000 - 20000 = -655; values span -20000 to 79999, so signs and digit counts vary.
  for (int i = 0; i < kValues; ++i) values.push_back((i * 7919) % 100000 - 20000);
  return values;
}

std::vector<float> FloatValues() {
  std::vector<float> values;
  // The same spread divided by 37 gives mostly non-integral values, for example i = 1 gives 7919 /
  // 37, about 214.03, so the float path formats fractions.
  for (int i = 0; i < kValues; ++i) values.push_back(static_cast<float>((i * 7919) % 100000) / 37.0f);
  return values;
}

void BM_ValueFormatInt(benchmark::State& state) {
  const auto values = IntValues();
  std::size_t i = 0;
  for (auto _ : state) {
    // The formatter is constructed in every iteration, so its setup is part of each timed call.
    base::ValueFormat format(0, 0);
    // The index cycles through all 256 values, so each iteration formats a different number.
    format << values[i++ % kValues];
    benchmark::DoNotOptimize(format.Str().data());
  }
}
BENCHMARK(BM_ValueFormatInt);

void BM_SnprintfInt(benchmark::State& state) {
  const auto values = IntValues();
  std::size_t i = 0;
  char buffer[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%d", values[i++ % kValues]));
    // snprintf writes into a stack buffer; ClobberMemory makes those writes count as observable so
    // they are not dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SnprintfInt);

void BM_ValueFormatFloat(benchmark::State& state) {
  const auto values = FloatValues();
  std::size_t i = 0;
  for (auto _ : state) {
    base::ValueFormat format(0, 0);
    format << values[i++ % kValues];
    benchmark::DoNotOptimize(format.Str().data());
  }
}
BENCHMARK(BM_ValueFormatFloat);

void BM_SnprintfFloat(benchmark::State& state) {
  const auto values = FloatValues();
  std::size_t i = 0;
  char buffer[64];
  for (auto _ : state) {
    // %g takes a double; the float is widened here as it would be for any variadic argument.
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(values[i++ % kValues])));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SnprintfFloat);

}  // namespace
