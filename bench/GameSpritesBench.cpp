// The game's animated effect sprites updated and drawn into the caches and the command
// buffer over the tests' recording back end with its device operations switched off, and
// the relabelling of an attributed text that did not change.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/TempFolder.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Src/td/hud/AttributedText.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "tests/support/RecordingRender.h"
#include "tests/td/support/TDLayerFolder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

void BM_AnimatedSprites(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  bench::TempFolder folder("bench_game_sprites");
  std::vector<test::Layer> frames;
  for (int i = 0; i < 10; ++i) frames.push_back({std::to_string(i), 24 * i, 0, 24, 24});
  WriteFile(folder.root() / "td/fx10/layers.xml", test::LayersXml(frames));

  test::RecordingRender render;
  render.log = false;
  if (render.Init(1024, 768) != QS_OK) std::abort();
  std::vector<std::unique_ptr<render::Image>> pictures;
  std::vector<std::unique_ptr<TDAnimatedSprite>> sprites;
  for (int i = 0; i < count; ++i) {
    auto sprite = std::make_unique<TDAnimatedSprite>(L"td/fx10");
    sprite->x = static_cast<float>(i % 40) * 25.0f;
    sprite->y = static_cast<float>(i / 40 % 30) * 25.0f;
    sprite->loop = true;
    sprite->update(static_cast<float>(i % 10) * 0.05f);  // not all on one frame
    sprites.push_back(std::move(sprite));
  }
  // One picture per frame of the set, as a layer folder gives them.
  for (const auto& entry : sprites.front()->player.spriteSet()->frames("")) {
    pictures.push_back(std::make_unique<render::Image>(render.MakeTexture("frame", 24, 24)));
    entry->image = pictures.back().get();
  }

  auto frame = [&] {
    render.RecordBeginScene();
    {
      render::Graphics graphics(&render);
      for (const auto& sprite : sprites) {
        sprite->update(kFrame);
        sprite->draw(graphics);
      }
    }
    render.RecordEndScene();
    render.Replay();
  };
  frame();  // warms the caches and the command buffer
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) frame();
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) /
                                       static_cast<double>(state.iterations());
  state.counters["sprites_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
  for (const auto& entry : sprites.front()->player.spriteSet()->frames("")) entry->image = nullptr;
  sprites.clear();
  base::SingletoneRegistry::DestroyAll();
}
BENCHMARK(BM_AnimatedSprites)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The ring menu relabels its items every frame: an unchanged text keeps its chunks.
void BM_AttributedTextSameText(benchmark::State& state) {
  render::Image coin(16, 16);
  AttributedText text;
  text.setIcon(L'$', &coin);
  const std::wstring label = L"62.5$; 3#";
  text.setIcon(L'#', &coin);
  text.setText(label);
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    text.setText(label);
    benchmark::DoNotOptimize(text.chunks().data());
  }
  state.counters["allocs_per_call"] = static_cast<double>(bench::AllocationCount() - before) /
                                      static_cast<double>(state.iterations());
}
BENCHMARK(BM_AttributedTextSameText);

}  // namespace
