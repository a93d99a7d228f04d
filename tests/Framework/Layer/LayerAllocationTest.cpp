// Once warm, a frame of the layer tree allocates nothing: the walk with its world transforms
// and hooks, bounds after moves, hit tests, and a text drawn in its font. It counts every
// allocation of the program, so it is a suite of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Delegate.h"
#include "Core/Render/Font.h"
#include "Core/Render/Graphics.h"
#include "Framework/Layer/HitTest.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/RectHitLayer.h"
#include "Framework/Layer/TextLayer.h"
#include "bench/AllocationCounter.h"
#include "tests/support/RecordingRender.h"

namespace {

// Measures without allocating: ten pixels a character.
class QuietFont final : public render::Font {
 public:
  QSResultEnum Destroy() override { return QS_OK; }
  QSResultEnum DoLoad() override { return QS_OK; }
  QSResultEnum DoUnLoad() override { return QS_OK; }
  bool HasChar(std::uint32_t) const override { return true; }
  QSResultEnum DrawText(render::Graphics* context, render::DrawTextParam*, std::wstring_view text,
                        const render::TextFormat&, float* outWidth, float* outHeight) override {
    if (outWidth) *outWidth = 10.0f * static_cast<float>(text.size());
    if (outHeight) *outHeight = 20.0f;
    if (context) drawnChars += text.size();
    return QS_OK;
  }
  std::size_t drawnChars = 0;
};

struct Counter {
  QSResultEnum Hook(render::Graphics*, layer::Layer*) {
    ++calls;
    return QS_OK;
  }
  int calls = 0;
};

TEST(LayerAllocationTest, AWarmFrameAllocatesNothing) {
  layer::Layer root;
  std::vector<std::unique_ptr<layer::Layer>> layers;
  Counter counter;
  layer::HitTestListener listener;
  root.SetListener(&listener);
  for (int f = 0; f < 20; ++f) {
    layers.push_back(std::make_unique<layer::Layer>());
    layer::Layer* frame = layers.back().get();
    frame->SetPosition(static_cast<float>(f) * 50.0f, 0.0f);
    frame->SetPreDrawHook(layer::DrawHookPtr(
        new base::MemberDelegate2<Counter, render::Graphics*, layer::Layer*, QSResultEnum>(&counter, &Counter::Hook)));
    root.AddChild(frame);
    for (int i = 0; i < 20; ++i) {
      layers.push_back(std::make_unique<layer::RectHitLayer>(0.0f, 0.0f, 10.0f, 10.0f));
      layers.back()->SetPosition(0.0f, static_cast<float>(i) * 10.0f);
      layers.back()->SetRotationZ(i % 3 == 0 ? 0.1f : 0.0f);
      frame->AddChild(layers.back().get());
    }
  }
  QuietFont font;
  resource::ResourcePtr handle;
  handle.SetUncounted(&font);
  const std::wstring words = L"a text far longer than any small-string buffer holds in place";
  layer::TextLayer text(handle, words);
  root.AddChild(&text);

  test::RecordingRender render;
  render.log = false;
  ASSERT_EQ(render.Init(), QS_OK);
  bool handled = false;
  auto frame = [&](float shift) {
    layers[5]->SetPosition(shift, 0.0f);  // one leaf moves
    layers[0]->SetScale(1.0f + shift, 1.0f);  // one frame scales, its subtree goes stale
    EXPECT_EQ(root.DrawTree(nullptr), QS_OK);
    EXPECT_EQ(layer::HitTestMouseMove(&root, {55.0f, 25.0f, 0.0f}, {}, handled), QS_OK);
    EXPECT_EQ(layer::HitTestMouseDown(&root, {1000.0f, 1000.0f, 0.0f}, {1}, handled), QS_OK);
    render::Graphics graphics(&render);
    EXPECT_EQ(text.Draw(&graphics), QS_OK);
  };
  frame(0.5f);  // warm: the delegates of the events and the caches are made
  const std::uint64_t before = bench::AllocationCount();
  for (int i = 0; i < 10; ++i) frame(i % 2 ? 0.25f : 0.75f);
  const std::uint64_t after = bench::AllocationCount();
  EXPECT_EQ(after - before, 0u);
  EXPECT_EQ(counter.calls, 20 * 11);
  EXPECT_EQ(font.drawnChars, words.size() * 11);
  EXPECT_EQ(text.GetText(), words);
}

}  // namespace
