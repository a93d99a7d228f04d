// A 1,000-glyph paragraph of a sample font (main_32_1 from the build tree), wrapped at 400
// pixels: laid out and measured only, and laid out and drawn through the drawing context
// into the command buffer and replayed over a back end whose device operations do nothing.
// Both report glyphs per second and the heap allocations of a call, the mean over the run (an
// allocation every few calls shows as a fraction).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/AllocationCounter.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Core/Resource/ResourceManager.h"
#include "Platform/System/Directory.h"
#include "tests/support/RecordingRender.h"

namespace {

constexpr std::size_t kGlyphs = 1000;
constexpr float kBoxWidth = 400.0f;

std::wstring Paragraph() {
  const std::wstring sentence = L"Towers guard the road while the waves come \u2014 \u0412\u043e\u043b\u043d\u0430 3. ";
  std::wstring text;
  while (text.size() < kGlyphs) text += sentence;
  text.resize(kGlyphs);
  return text;
}

// A count over the run divided by its iterations.
double PerIteration(const benchmark::State& state, std::uint64_t count) {
  return state.iterations() ? static_cast<double>(count) / static_cast<double>(state.iterations()) : 0.0;
}

struct Fixture {
  test::RecordingRender render;
  resource::ResourcePtr handle;
  render::BMFont* font = nullptr;
  std::wstring text = Paragraph();
  render::TextFormat format;

  bool Start() {
    if (!platform::ChangeDirectory(TD_CONTENT_DIR)) return false;
    render.log = false;
    if (render.Init(1024, 768) != QS_OK) return false;
    handle = resource::ResourceManager::Get<render::BMFont>(L"td/data/fonts/main_32_1");
    font = handle.As<render::BMFont>();
    if (!font) return false;
    font->SetRender(&render);
    format.boxWidth = kBoxWidth;
    format.lineAlignment = render::kTextAlignJustify;
    return font->Load() == QS_OK;
  }
  ~Fixture() {
    handle = {};
    base::SingletoneRegistry::DestroyAll();
  }
};

void BM_MeasureParagraph(benchmark::State& state) {
  Fixture fixture;
  if (!fixture.Start()) {
    state.SkipWithError("no sample font in the build tree");
    return;
  }
  std::uint64_t allocations = 0;
  float width = 0.0f, height = 0.0f;
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    fixture.font->DrawText(nullptr, nullptr, fixture.text, fixture.format, &width, &height);
    allocations += bench::AllocationCount() - before;
    benchmark::DoNotOptimize(height);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kGlyphs));
  state.counters["allocs/call"] = PerIteration(state, allocations);
  state.counters["height"] = height;
}

void BM_DrawParagraph(benchmark::State& state) {
  Fixture fixture;
  if (!fixture.Start()) {
    state.SkipWithError("no sample font in the build tree");
    return;
  }
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    fixture.render.RecordBeginScene();
    {
      render::Graphics graphics(&fixture.render);
      const std::uint64_t before = bench::AllocationCount();
      if (fixture.font->DrawText(&graphics, nullptr, fixture.text, fixture.format, nullptr, nullptr) != QS_OK) {
        state.SkipWithError("the paragraph did not draw");
        break;
      }
      allocations += bench::AllocationCount() - before;
    }
    fixture.render.RecordEndScene();
    fixture.render.RecordPresent();
    fixture.render.Replay();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kGlyphs));
  state.counters["allocs/call"] = PerIteration(state, allocations);
}

BENCHMARK(BM_MeasureParagraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace
