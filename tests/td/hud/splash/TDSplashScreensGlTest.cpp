// The splash screens on the GL device: the sample title card centred at its hold and half
// covered by black mid-fade, the skip hint over the fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Src/td/hud/splash/TDSplashScreens.h"
#include "tests/support/ReferenceImage.h"
#include "tests/td/hud/ScreenFixture.h"

namespace {

using test::Channel;

class SplashGlTest : public test::ScreenGlTest {
 protected:
  TDSplashScreens* Splash() const { return dynamic_cast<TDSplashScreens*>(hud->topWindow()); }
};

TEST_F(SplashGlTest, ALogoHoldsCentredAndIsHalfBlackMidFadeUnderALitHint) {
  std::vector<std::uint32_t> card;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ASSERT_TRUE(test::ReadPng("logo/title_card.png", card, width, height));
  hud->showSplashScreens();
  Settle();
  ASSERT_NE(Splash(), nullptr);
  map->update(0.25f);  // half way into the fade in
  const std::vector<std::uint32_t> mid = WindowsFrame();
  map->update(0.3f);
  ASSERT_EQ(Splash()->logos()[0]->phase, SplashLogo::kHolding);
  const std::vector<std::uint32_t> hold = WindowsFrame();

  // The card lies 1:1 with its centre on (512, 384); mid-fade every channel is about half.
  const int left = 512 - static_cast<int>(width) / 2;
  const int top = 384 - static_cast<int>(height) / 2;
  int checked = 0;
  for (std::uint32_t y = 8; y + 8 < height; y += 37) {
    for (std::uint32_t x = 8; x + 8 < width; x += 41) {
      const std::uint32_t want = card[y * width + x];
      if ((want >> 24) != 0xFFu) continue;  // opaque points only: the back is black
      const std::uint32_t got = At(hold, left + static_cast<int>(x), top + static_cast<int>(y));
      const std::uint32_t half = At(mid, left + static_cast<int>(x), top + static_cast<int>(y));
      for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(Channel(got, shift), Channel(want, shift), 3) << x << "," << y;
        EXPECT_NEAR(Channel(half, shift), Channel(want, shift) / 2, 3) << x << "," << y;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
  // Outside the card: black.
  for (auto [x, y] : {std::pair{20, 20}, std::pair{1000, 700}, std::pair{left - 4, 384}}) {
    EXPECT_EQ(At(hold, x, y) & 0xFFFFFFu, 0u) << x << "," << y;
  }
  // The hint on the row at 745: lit, and as bright while the fade covers the logo.
  int lit = 0;
  for (int y = 725; y < 765; ++y) {
    for (int x = 300; x < 724; ++x) {
      const std::uint32_t p = At(hold, x, y);
      if (Channel(p, 8) > 160) {
        ++lit;
        EXPECT_EQ(p & 0xFFFFFFu, At(mid, x, y) & 0xFFFFFFu) << x << "," << y;
      }
    }
  }
  EXPECT_GT(lit, 200);
  for (int x = 0; x < 1024; x += 8) EXPECT_LE(Channel(At(hold, x, 710), 8), 8) << x;  // nothing between
}

}  // namespace
