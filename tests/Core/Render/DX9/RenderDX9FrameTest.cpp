// One frame through render::Graphics, the command buffer and the back end on the GL device
// (SDL's offscreen driver), read back and checked against what each draw must leave; then
// a forced loss and reset, after which the same frame comes back, render target included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/DX9/TextureDX9.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/RenderTarget.h"
#include "Platform/Gpu/GlDevice.h"
#include "tests/support/GlRenderer.h"
#include "tests/support/RawImage.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/ScriptedWindow.h"

namespace {

// The back buffer's size; every read-back pixel is found at `y * kWidth + x`.
constexpr std::uint32_t kWidth = 128;
constexpr std::uint32_t kHeight = 96;
// Comparisons mask with this, so only red, green and blue are checked and the read-back alpha
// never matters.
constexpr std::uint32_t kRgb = 0x00FFFFFFu;

// The opaque picture: a gradient, every pixel different.
std::uint32_t Picture(std::uint32_t x, std::uint32_t y) { return 0xFF000000u | (x * 30 + 5) << 16 | (y * 30 + 5) << 8 | 0x40u; }
// Its alpha byte is 0x80 = 128, so the blend expectations below weight the sprite by 128/255,
// about 0.502.
constexpr std::uint32_t kSprite = 0x80406020u;  // half-transparent, one colour

// Shift 24 gives alpha, 16 red, 8 green, 0 blue.
std::uint32_t Channel(std::uint32_t argb, int shift) { return (argb >> shift) & 255u; }

// Applies `f` to the four bytes scaled to 0..1, then clamps and rounds each result back to a byte.
// For the additive tile at x = 0, red is 5/255 + (64/255)(128/255), which is (5 + 32.1)/255 and
// rounds to 37.
std::uint32_t PerChannel(std::uint32_t a, std::uint32_t b, const auto& f) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double v = f(Channel(a, shift) / 255.0, Channel(b, shift) / 255.0, shift);
    // The clamp matters for the additive formula, whose sum can pass 1; it then saturates at 255
    // as the framebuffer does.
    out |= static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)) << shift;
  }
  return out;
}

// The `GlRenderer` base supplies `render`, `OpenGl`, `ReadBack` and `CloseGl`, which the fixture
// uses throughout.
class RenderDX9FrameTest : public ::testing::Test, protected test::GlRenderer {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenGl(kWidth, kHeight));

    std::vector<std::uint32_t> picture(8 * 8), sprite(8 * 8, kSprite);
    for (std::uint32_t y = 0; y < 8; ++y)
      for (std::uint32_t x = 0; x < 8; ++x) picture[y * 8 + x] = Picture(x, y);
    image = test::RawImage(*render, 8, 8, picture);
    spriteImage = test::RawImage(*render, 8, 8, sprite);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(spriteImage, nullptr);
    // An 8x8 target painted below with the opaque picture; the frame later shows it at (64, 8),
    // and the reset check needs it to still hold those pixels.
    ASSERT_EQ(render->CreateRenderTarget(8, 8, target, true), QS_OK);
    // The target is painted once, as a level's background is.
    {
      // The scope closes this `Graphics` before any frame is drawn.
      render::Graphics into(target.get());
      into.SetBlendMode(render::BlendOpaque);
      into.DrawImage(image.get());
    }
  }
  // The images and the target are released before `CloseGl`, so they go before the device they
  // were made on; `DestroyAll` then clears the singletons for the next test.
  void TearDown() override {
    image.reset();
    spriteImage.reset();
    target.reset();
    CloseGl();
    base::SingletoneRegistry::DestroyAll();
  }

  // Four 8x8 tiles share one picture: (8,8) is plain, (24,8) is tinted red, (8,24) has the sprite
  // added and (24,24) has it alpha-blended. A green rectangle, a line and the render target
  // follow, all recorded and then replayed on the device.
  void Frame() {
    // This turns false on the frame that performs a reset, which is why the test below calls it
    // once by hand before redrawing.
    ASSERT_TRUE(render->CheckDeviceReady());
    ASSERT_EQ(render->RecordBeginScene(), QS_OK);
    {
      render::Graphics g(render.get());
      // A blue of 0.25 gives 63.75, which rounds to 0x40: the `background` value the test compares
      // against.
      g.Clear(render::kClearTarget, {0.0f, 0.0f, 0.25f, 1.0f}, 1.0f, 0);
      g.SetBlendMode(render::BlendOpaque);
      g.DrawImage(image.get()).Translate({8, 8});
      g.DrawImage(image.get()).Translate({8, 24});
      g.DrawImage(image.get()).Translate({24, 24});
      g.SetShaderMode(render::kShaderTexturedTint);
      // A tint of 0.5 reaches the shader as the byte 128, which is why the test uses t = 128/255
      // rather than 0.5.
      g.tint = 0.5f;
      g.SetColorRGBA(1, 0, 0, 1);
      g.DrawImage(image.get()).Translate({24, 8});
      // Tint off and white colour under the multiply shader, so the sprites show their own colour;
      // only the blend mode differs between the two sprite draws.
      g.tint = 0.0f;
      g.SetShaderMode(render::kShaderTexturedMult);
      g.SetColorRGBA(1, 1, 1, 1);
      g.SetBlendMode(render::BlendAdditive);
      g.DrawImage(spriteImage.get()).Translate({8, 24});
      g.SetBlendMode(render::BlendAlpha);
      g.DrawImage(spriteImage.get()).Translate({24, 24});
      g.SetColorRGBA(0, 1, 0, 1);
      // The rectangle covers x 40..49 and y 8..13.
      g.FillRect({40, 8, 10, 6});
      g.SetColorRGBA(1, 1, 1, 1);
      g.DrawLine({4, 60}, {100, 70});
      g.SetBlendMode(render::BlendOpaque);
      // The target is drawn opaque, so the test can demand an exact, upright copy of the picture.
      g.DrawImage(target.get()).Translate({64, 8});
    }
    // Everything above was only recorded; `Replay` is what issues it to the device.
    ASSERT_EQ(render->RecordEndScene(), QS_OK);
    ASSERT_EQ(render->RecordPresent(), QS_OK);
    ASSERT_EQ(render->Replay(), QS_OK);
  }
  test::FakeSystem fakeSystem;
  std::unique_ptr<render::Image> image;
  std::unique_ptr<render::Image> spriteImage;
  std::unique_ptr<render::RenderTarget> target;
};

TEST_F(RenderDX9FrameTest, WhatGraphicsDrawsReachesTheScreenAndSurvivesAForcedReset) {
  Frame();
  const std::vector<std::uint32_t> frame = ReadBack();
  // The PNG is kept for inspection only; nothing reads it back.
  gputest::SavePng(std::string(TD_FRAME_DIR) + "/dx9_frame.png", frame, kWidth, kHeight);
  auto at = [&](std::uint32_t x, std::uint32_t y) { return frame[y * kWidth + x] & kRgb; };
  const std::uint32_t background = 0x000040u;

  int worstTint = 0, worstAdd = 0, worstBlend = 0;
  // A tint of 0.5 stored as the byte 128.
  const double t = 128.0 / 255.0;
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      const std::uint32_t texel = Picture(x, y);
      EXPECT_EQ(at(8 + x, 8 + y), texel & kRgb) << "opaque 1:1 at " << x << "," << y;
      EXPECT_EQ(at(64 + x, 8 + y), texel & kRgb) << "render target upright at " << x << "," << y;
      // Red's weight is t: at (0,0), red is (5 * 127 + 255 * 128)/255², which gives 130; green is
      // 5 * 127/255, about 2.5, which gives 2.
      const std::uint32_t tinted =
          PerChannel(texel, 0xFFFF0000u, [&](double a, double c, int) { return a * (1 - t) + c * t; }) & kRgb;
      worstTint = std::max(worstTint, gputest::ChannelDistance(at(24 + x, 8 + y), tinted));
      const double sa = Channel(kSprite, 24) / 255.0;
      const std::uint32_t added =
          PerChannel(texel, kSprite, [&](double d, double s, int) { return d + s * sa; }) & kRgb;
      worstAdd = std::max(worstAdd, gputest::ChannelDistance(at(8 + x, 24 + y), added));
      const std::uint32_t blended =
          PerChannel(texel, kSprite, [&](double d, double s, int) { return s * sa + d * (1 - sa); }) & kRgb;
      worstBlend = std::max(worstBlend, gputest::ChannelDistance(at(24 + x, 24 + y), blended));
    }
  }
  // Each blend may differ by up to 2 per channel, to allow for rounding in the blend.
  EXPECT_LE(worstTint, 2);
  EXPECT_LE(worstAdd, 2);
  EXPECT_LE(worstBlend, 2);

  // The filled rectangle covers exactly its pixels.
  for (std::uint32_t y = 6; y < 16; ++y) {
    // The scan reaches two pixels past each edge, so a rectangle one pixel too big or too small
    // fails.
    for (std::uint32_t x = 38; x < 52; ++x) {
      const bool inside = x >= 40 && x < 50 && y >= 8 && y < 14;
      EXPECT_EQ(at(x, y), inside ? 0x00FF00u : background) << x << "," << y;
    }
  }
  // The line: every lit pixel lies within one pixel of the segment, and every column it
  // spans has one.
  for (std::uint32_t x = 0; x < kWidth; ++x) {
    bool lit = false;
    // Rows start at 40, below all tiles (which end at y = 31) and the rectangle, so any lit pixel
    // here can only be the line.
    for (std::uint32_t y = 40; y < kHeight; ++y) {
      if (at(x, y) == background) continue;
      lit = true;
      // The segment's y at column x: at x = 52 it is 60 + 48 * 10/96 = 65.
      const double onSegment = 60.0 + (x - 4.0) * 10.0 / 96.0;
      EXPECT_TRUE(x >= 3 && x <= 101 && std::abs(y - onSegment) <= 1.5) << x << "," << y;
    }
    // Columns 4..100 are the segment's ends; only 6..98 must be lit, which leaves two columns of
    // slack at each end.
    if (x >= 6 && x <= 98) {
      EXPECT_TRUE(lit) << "column " << x;
    }
  }

  // A forced loss and reset: the first check resets and skips, the next frame is the same.
  render->GetDevice()->ForceResult(gpu::HookedCall::TestCooperativeLevel, gpu::Result::DeviceNotReset);
  // With `DeviceNotReset` forced, this check performs the reset and skips the frame.
  EXPECT_FALSE(render->CheckDeviceReady());
  // Clearing the forced result lets the next `Frame` pass its own device check.
  render->GetDevice()->ForceResult(gpu::HookedCall::TestCooperativeLevel, std::nullopt);
  Frame();
  const std::vector<std::uint32_t> again = ReadBack();
  gputest::SavePng(std::string(TD_FRAME_DIR) + "/dx9_frame_after_reset.png", again, kWidth, kHeight);
  // Exact equality covers the region at (64,8), whose contents were painted only once, in `SetUp`.
  EXPECT_EQ(again, frame);
}

}  // namespace
