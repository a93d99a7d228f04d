// The cheaper ways the back end takes on the GL device where a draw's hints allow them
// (nearest filtering for texels 1:1 on pixels, no blending for opaque pixels under the alpha
// blend): each frame is drawn with the hints taken and without, and the two read-backs must
// be the same pixel for pixel, whether or not the cheaper way was chosen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Platform/Gpu/Device.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/GlRenderer.h"
#include "tests/support/RawImage.h"

namespace {

// The game's frame: sizes whose projections and texture steps are not exact in binary.
constexpr std::uint32_t kHintsWidth = 1024;
constexpr std::uint32_t kHintsHeight = 768;
// A unit frame's size.
constexpr std::uint32_t kSpriteWidth = 64;
constexpr std::uint32_t kSpriteHeight = 72;

std::vector<std::uint32_t> Noise(std::uint32_t count, std::uint32_t seed, bool opaque) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> pixels(count);
  for (std::uint32_t& pixel : pixels) {
    pixel = static_cast<std::uint32_t>(random());
    if (opaque) pixel |= 0xFF000000u;
  }
  return pixels;
}

struct Placement {
  const char* name;
  float x, y;
  float scale;  // about the placement
  bool flipX;
  bool nearest;  // whether the texels land 1:1 on pixel centres
};

struct Blending {
  const char* name;
  bool opaqueTexture;
  float alpha;  // of the context colour
  int mode;
  int shader;
  bool blendOff;  // whether the blending is left out
};

class RenderDX9HintsTest : public ::testing::Test, protected test::GlRenderer {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenGl(kHintsWidth, kHintsHeight));
    const std::uint32_t count = kSpriteWidth * kSpriteHeight;
    sprite = test::RawImage(*render, kSpriteWidth, kSpriteHeight, Noise(count, 1, true));
    seeThrough = test::RawImage(*render, kSpriteWidth, kSpriteHeight, Noise(count, 2, false));
    background = test::RawImage(*render, 16, 16, Noise(16 * 16, 3, true));
    ASSERT_TRUE(sprite && seeThrough && background);
    ASSERT_TRUE(sprite->GetDeviceTexture()->IsFullyOpaque());
    ASSERT_FALSE(seeThrough->GetDeviceTexture()->IsFullyOpaque());
  }
  void TearDown() override {
    sprite.reset();
    seeThrough.reset();
    background.reset();
    CloseGl();
    base::SingletoneRegistry::DestroyAll();
  }

  // One frame: a stretched noisy background, then `draw`; the back buffer read back, with the
  // sampler's filter and the blend switch the last draw left.
  template <class F>
  std::vector<std::uint32_t> Frame(bool takeHints, const F& draw) {
    render->TakeDrawHints(takeHints);
    EXPECT_TRUE(render->CheckDeviceReady());
    EXPECT_EQ(render->RecordBeginScene(), QS_OK);
    {
      render::Graphics g(render.get());
      g.Clear(render::kClearTarget, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
      g.SetBlendMode(render::BlendOpaque);
      g.DrawImage(background.get()).ScaleXY({kHintsWidth / 16.0f, kHintsHeight / 16.0f});
      draw(g);
    }
    EXPECT_EQ(render->RecordEndScene(), QS_OK);
    EXPECT_EQ(render->Replay(), QS_OK);
    gpu::Device& device = *render->GetDevice();
    lastFilter = device.GetSamplerState(0, gpu::SamplerState::MinFilter);
    lastMagFilter = device.GetSamplerState(0, gpu::SamplerState::MagFilter);
    lastBlend = device.GetRenderState(gpu::RenderState::AlphaBlendEnable);
    return ReadBack();
  }

  std::unique_ptr<render::Image> sprite;
  std::unique_ptr<render::Image> seeThrough;
  std::unique_ptr<render::Image> background;
  std::uint32_t lastFilter = 0;
  std::uint32_t lastMagFilter = 0;
  std::uint32_t lastBlend = 0;
  test::FakeSystem fakeSystem;
};

TEST_F(RenderDX9HintsTest, NearestFilteringIsChosenOnlyWhereItDrawsWhatBilinearDraws) {
  const Placement placements[] = {
      {"whole pixels", 100.0f, 200.0f, 1.0f, false, true},
      {"whole pixels at the far corner", 957.0f, 693.0f, 1.0f, false, true},
      {"whole pixels, mirrored", 301.0f, 333.0f, 1.0f, true, true},
      {"a thousandth of a pixel off, below the rasteriser's grid", 100.0004f, 200.0f, 1.0f, false, true},
      {"half a pixel across", 100.5f, 200.0f, 1.0f, false, false},
      {"a quarter pixel down", 100.0f, 200.25f, 1.0f, false, false},
      {"a tenth of a pixel both ways", 640.1f, 480.1f, 1.0f, false, false},
      {"twice the size", 100.0f, 200.0f, 2.0f, false, false},
      {"three halves the size", 100.0f, 200.0f, 1.5f, false, false},
      {"one pixel short of its size", 100.0f, 200.0f, 63.0f / 64.0f, false, false},
  };
  const auto nearest = static_cast<std::uint32_t>(gpu::TextureFilter::Point);
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    auto draw = [&](render::Graphics& g) {
      g.SetBlendMode(render::BlendAlpha);
      if (p.scale == 1.0f) {
        auto param = g.DrawImage(sprite.get()).Translate({p.x, p.y});
        param->flipX = p.flipX;
      } else {
        g.DrawImage(sprite.get()).Translate({p.x / p.scale, p.y / p.scale}).Scale(p.scale);
      }
    };
    const std::vector<std::uint32_t> taken = Frame(true, draw);
    EXPECT_EQ(lastFilter == nearest && lastMagFilter == nearest, p.nearest);
    const std::vector<std::uint32_t> general = Frame(false, draw);
    EXPECT_NE(lastFilter, nearest);
    ASSERT_EQ(taken.size(), general.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < taken.size(); ++i) differing += taken[i] != general[i];
    EXPECT_EQ(differing, 0u);

    if (p.scale != 1.0f) continue;
    // Where each pixel centre's nearest texel is: exactly what the whole-pixel placements
    // show, and not what the others show, so nearest filtering there would change them.
    std::size_t offNearest = 0;
    const auto left = static_cast<std::uint32_t>(std::floor(p.x)), top = static_cast<std::uint32_t>(std::floor(p.y));
    const std::vector<std::uint32_t> texels = Noise(kSpriteWidth * kSpriteHeight, 1, true);
    for (std::uint32_t py = top + 1; py + 1 < top + kSpriteHeight; ++py) {
      for (std::uint32_t px = left + 1; px + 1 < left + kSpriteWidth; ++px) {
        auto tx = static_cast<std::uint32_t>(std::floor(px + 0.5f - p.x));
        const auto ty = static_cast<std::uint32_t>(std::floor(py + 0.5f - p.y));
        if (p.flipX) tx = kSpriteWidth - 1 - tx;
        offNearest += (general[py * kHintsWidth + px] & 0xFFFFFFu) != (texels[ty * kSpriteWidth + tx] & 0xFFFFFFu);
      }
    }
    if (p.nearest) {
      EXPECT_EQ(offNearest, 0u);
    } else {
      EXPECT_GT(offNearest, 1000u);
    }
  }
}

TEST_F(RenderDX9HintsTest, BlendingIsLeftOutOnlyForOpaquePixelsUnderTheAlphaBlend) {
  const Blending cases[] = {
      {"opaque texture, opaque colour, alpha blend", true, 1.0f, render::BlendAlpha, render::kShaderTexturedMult, true},
      {"the same through the tint shader", true, 1.0f, render::BlendAlpha, render::kShaderTexturedTint, true},
      {"a colour of alpha 254", true, 254.0f / 255.0f, render::BlendAlpha, render::kShaderTexturedMult, false},
      {"half-transparent colour", true, 0.5f, render::BlendAlpha, render::kShaderTexturedTint, false},
      {"texture with alpha", false, 1.0f, render::BlendAlpha, render::kShaderTexturedMult, false},
      {"additive blend", true, 1.0f, render::BlendAdditive, render::kShaderTexturedMult, false},
  };
  for (const Blending& c : cases) {
    SCOPED_TRACE(c.name);
    auto draw = [&](render::Graphics& g) {
      g.SetShaderMode(c.shader);
      g.tint = 0.25f;
      g.SetColorRGBA(0.8f, 0.3f, 0.6f, c.alpha);
      g.SetBlendMode(c.mode);
      render::Image* image = c.opaqueTexture ? sprite.get() : seeThrough.get();
      // Every other draw off the pixel grid: the blend choice stands apart from the filter's.
      g.DrawImage(image).Translate({200.0f, 100.0f});
      g.DrawImage(image).Translate({300.5f, 100.25f});
      g.DrawImage(image).Translate({400.0f, 100.0f});
    };
    const std::vector<std::uint32_t> taken = Frame(true, draw);
    EXPECT_EQ(lastBlend == 0, c.blendOff);
    const std::vector<std::uint32_t> general = Frame(false, draw);
    EXPECT_EQ(lastBlend, 1u);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < taken.size(); ++i) differing += taken[i] != general[i];
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace
