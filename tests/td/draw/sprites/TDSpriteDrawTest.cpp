// Drawing of the game's sprites and frames over the recording back end: where a hovered
// button picture lands, how an effect fades and waits, and what a missing picture draws.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/draw/sprites/TDButtonFrame.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/RecordingRender.h"
#include "tests/td/support/TDLayerFolder.h"

namespace {

using render::SVertex2D;

class TDSpriteDrawTest : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    LayeredImageTest::SetUp();
    ASSERT_EQ(render.Init(1024, 768), QS_OK);
  }

  // Draws one frame; returns how many draws reached the device.
  int Frame(const std::function<void(render::Graphics&)>& draw) {
    render.calls.clear();
    EXPECT_EQ(render.RecordBeginScene(), QS_OK);
    {
      render::Graphics graphics(&render);
      draw(graphics);
      EXPECT_EQ(graphics.color.a, 1.0f);  // every drawing leaves the colour white
    }
    EXPECT_EQ(render.RecordEndScene(), QS_OK);
    EXPECT_EQ(render.Replay(), QS_OK);
    int draws = 0;
    for (const std::string& call : render.calls) draws += call.rfind("DrawIndexedPrimitive", 0) == 0;
    return draws;
  }

  std::vector<SVertex2D> Quad() const {
    const auto& bytes =
        static_cast<test::MemoryBuffer*>(render::GetVertexCache<SVertex2D>(render)->GetPrimaryBuffer())->Bytes();
    std::vector<SVertex2D> quad(4);
    std::memcpy(quad.data(), bytes.data(), sizeof(SVertex2D) * 4);
    return quad;
  }

  std::unique_ptr<render::Image> MakeImage(std::uint32_t width, std::uint32_t height) {
    return std::make_unique<render::Image>(render.MakeTexture("t", width, height));
  }

  test::RecordingRender render;
};

TEST_F(TDSpriteDrawTest, ButtonFrameHoversWithinItsRectangleOnly) {
  TDButtonFrame frame;
  frame.rect = {100, 200, 40, 20};
  struct Case {
    int x, y;
    bool inside;
  };
  for (const Case& c : {Case{120, 210, true}, Case{101, 201, true}, Case{139, 219, true}, Case{100, 210, false},
                        Case{140, 210, false}, Case{120, 200, false}, Case{120, 220, false}, Case{-5, -5, false}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(frame.hitTest(c.x, c.y), c.inside);
    EXPECT_EQ(frame.hovered, c.inside);
  }

  // Grows to 1.1 in 0.2 s of hovering and holds; back to 1.0 in 0.1 s.
  frame.hitTest(120, 210);
  for (int i = 0; i < 4; ++i) frame.updateHover(0.05f);
  EXPECT_NEAR(frame.hoverScale, 1.1f, 1e-6f);
  frame.updateHover(1.0f);
  EXPECT_EQ(frame.hoverScale, 1.1f);
  frame.hitTest(0, 0);
  frame.updateHover(0.05f);
  EXPECT_NEAR(frame.hoverScale, 1.05f, 1e-6f);
  frame.updateHover(0.05f);
  EXPECT_NEAR(frame.hoverScale, 1.0f, 1e-6f);
  frame.updateHover(1.0f);
  EXPECT_EQ(frame.hoverScale, 1.0f);
}

TEST_F(TDSpriteDrawTest, ButtonFrameDrawsCentredOnItsRectangleUnderTheWindowScale) {
  std::unique_ptr<render::Image> image = MakeImage(40, 20);
  TDButtonFrame frame;
  frame.image = image.get();
  frame.rect = {100, 200, 40, 20};
  frame.hoverScale = 1.1f;
  // Window scale 0.5 about (512, 384): the centre (120, 210) goes to (316, 297), the
  // picture is 40 x 20 times 1.1 x 0.5.
  ASSERT_EQ(Frame([&](render::Graphics& g) { frame.draw(g, 0.5f); }), 1);
  const std::vector<SVertex2D> quad = Quad();
  const float halfW = 40 * 1.1f * 0.5f / 2;
  const float halfH = 20 * 1.1f * 0.5f / 2;
  EXPECT_NEAR(quad[0].x, 316 - halfW - 0.5f, 1e-3f);
  EXPECT_NEAR(quad[0].y, 297 - halfH - 0.5f, 1e-3f);
  EXPECT_NEAR(quad[2].x, 316 + halfW - 0.5f, 1e-3f);
  EXPECT_NEAR(quad[2].y, 297 + halfH - 0.5f, 1e-3f);

  // A frame at the design origin at window scale 0.5 lands at a quarter of the screen.
  frame.rect = {0, 0, 0, 0};
  frame.hoverScale = 1.0f;
  ASSERT_EQ(Frame([&](render::Graphics& g) { frame.draw(g, 0.5f); }), 1);
  const std::vector<SVertex2D> corner = Quad();
  EXPECT_NEAR((corner[0].x + corner[2].x) / 2 + 0.5f, 256.0f, 1e-3f);
  EXPECT_NEAR((corner[0].y + corner[2].y) / 2 + 0.5f, 192.0f, 1e-3f);

  // Without a picture nothing is drawn; the base entry draws nothing either.
  frame.image = nullptr;
  EXPECT_EQ(Frame([&](render::Graphics& g) { frame.draw(g, 1.0f); }), 0);
  TDFrameEntry plain;
  plain.image = image.get();
  EXPECT_EQ(Frame([&](render::Graphics& g) { plain.draw(g, 1.0f); }), 0);
}

TEST_F(TDSpriteDrawTest, AnimatedSpriteFadesAtTheEndAndWaitsForItsDelay) {
  std::vector<test::Layer> ten;
  for (int i = 0; i < 10; ++i) ten.push_back({std::to_string(i), 10 * i, 4, 10, 6});
  Put("td/fx10/layers.xml", test::LayersXml(ten));
  std::vector<std::unique_ptr<render::Image>> pictures;
  TDAnimatedSprite sprite(L"td/fx10");
  for (const auto& entry : sprite.player.spriteSet()->frames("")) {
    pictures.push_back(MakeImage(10, 6));
    entry->image = pictures.back().get();
  }
  sprite.x = 300;
  sprite.y = 200;

  // 10 frames at 20 per second: the fade starts at 0.3 s; at 0.35 s the alpha is 0.75.
  struct Case {
    float elapsed;
    std::uint32_t alpha;
  };
  for (const Case& c : {Case{0.1f, 255}, Case{0.29f, 255}, Case{0.35f, 191}, Case{0.45f, 63}}) {
    SCOPED_TRACE(c.elapsed);
    sprite.elapsed = c.elapsed;
    sprite.delay = -1.0f;
    ASSERT_EQ(Frame([&](render::Graphics& g) { sprite.draw(g); }), 1);
    EXPECT_NEAR(static_cast<double>(Quad()[0].diffuse >> 24), c.alpha, 1.0);
  }

  // A delayed sprite neither advances nor draws.
  TDAnimatedSprite delayed(L"td/fx10");
  delayed.delay = 0.3f;
  delayed.update(0.1f);
  EXPECT_EQ(delayed.player.clock, 0.0f);
  EXPECT_EQ(Frame([&](render::Graphics& g) { delayed.draw(g); }), 0);
  delayed.update(0.25f);
  EXPECT_GT(delayed.player.clock, 0.0f);
  EXPECT_EQ(Frame([&](render::Graphics& g) { delayed.draw(g); }), 1);

  // A frame whose picture did not load draws nothing.
  for (const auto& entry : sprite.player.spriteSet()->frames("")) entry->image = nullptr;
  sprite.elapsed = 0.0f;
  EXPECT_EQ(Frame([&](render::Graphics& g) { sprite.draw(g); }), 0);
}

}  // namespace
