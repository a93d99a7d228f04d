// The shop drawn on the GL device: five sample plates, one complete and one the player cannot
// pay, with the window under the board's layers as the game draws them.
#include <gtest/gtest.h>

#include "tests/support/ReferenceImage.h"
#include "tests/td/hud/shop/ShopFixture.h"

namespace test {
namespace {

class ShopGlTest : public ScreenGlTest {
 protected:
  void SetUp() override {
    ScreenGlTest::SetUp();
    board.rootLayer = &root;
  }

  std::vector<std::uint32_t> ShopFrame() {
    return Frame([&](render::Graphics& g) {
      hud->drawWindows(g, 0);
      hud->drawWindows(g, 1);
      root.DrawTree(&g);
    });
  }

  // Whether some pixel of the rectangle passes `test`.
  template <class Test>
  static bool Any(const std::vector<std::uint32_t>& frame, int x0, int y0, int x1, int y1, Test test) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t p = At(frame, x, y);
        if (test(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)))
          return true;
      }
    }
    return false;
  }

  layer::Layer root;
};

TEST_F(ShopGlTest, FivePlatesOneCompleteOneShort) {
  // Cannon radius (two steps) owned in full; 9 gems pay darts (5), but not tower cost (10).
  map->profile().setUpgradeLevel(2, 1);
  map->scoreKeeper().gems = 9;
  map->showShop(0);
  Settle();
  auto* shop = dynamic_cast<HUDShopWindow*>(hud->topWindow());
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(shop->plates().size(), 5u);
  int complete = -1, shortOf = -1;
  for (int k = 0; k < 5; ++k) {
    if (shop->plates()[static_cast<std::size_t>(k)]->upgradeId() == 2) complete = k;
    if (shop->plates()[static_cast<std::size_t>(k)]->upgradeId() == 4) shortOf = k;
  }
  ASSERT_GE(complete, 0);
  ASSERT_GE(shortOf, 0);
  const auto frame = ShopFrame();
  // The list band between header and footer (below the tab labels), arrows and slider included.
  constexpr int kX0 = 100, kY0 = 184, kW = 870, kH = 394;
  std::vector<std::uint32_t> band;
  band.reserve(static_cast<std::size_t>(kW) * kH);
  for (int y = kY0; y < kY0 + kH; ++y)
    for (int x = kX0; x < kX0 + kW; ++x) band.push_back(At(frame, x, y));
  EXPECT_TRUE(MatchesReference("shop_five_plates", band, kW, kH));

  // Pinned: the buy key's green on a plate that sells, none on the complete one; the price
  // of the short plate reddish, the others' white.
  const int keyX = 117 + 600 + 8, keyY = 180 + 26 + 8;
  auto green = [](int r, int g, int b) { return g > r + 30 && g > b + 30; };
  auto reddish = [](int r, int g, int b) { return r > 180 && g < 140 && b < 140; };
  auto white = [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; };
  for (int k = 0; k < 5; ++k) {
    const int top = 180 + 99 * k;
    if (top + 96 > 580) break;  // under the footer
    const bool sells = k != complete;
    EXPECT_EQ(green((At(frame, keyX, keyY + 99 * k) >> 16) & 0xFF, (At(frame, keyX, keyY + 99 * k) >> 8) & 0xFF,
                    At(frame, keyX, keyY + 99 * k) & 0xFF),
              sells)
        << "plate " << k;
    if (k == complete) continue;
    EXPECT_EQ(Any(frame, 117 + 695, top + 45, 117 + 765, top + 75, reddish), k == shortOf) << "plate " << k;
    EXPECT_EQ(Any(frame, 117 + 695, top + 45, 117 + 765, top + 75, white), k != shortOf) << "plate " << k;
  }
  // The footer covers the fifth plate below y 580.
  EXPECT_FALSE(Any(frame, 117 + 600, 590, 117 + 680, 640, green));
  // ...but not the way back, which its hook draws over it: the key's blue fill, edge to edge.
  const math::Rect back = shop->findButton(L"back_ac")->rect;
  auto blue = [](int r, int g, int b) { return b > r + 40 && b > g + 20; };
  EXPECT_TRUE(Any(frame, back.x + 8, back.y + 8, back.x + 16, back.y + 16, blue));
  EXPECT_TRUE(Any(frame, back.x + back.width - 16, back.y + back.height - 16, back.x + back.width - 8,
                  back.y + back.height - 8, blue));
}

}  // namespace
}  // namespace test
