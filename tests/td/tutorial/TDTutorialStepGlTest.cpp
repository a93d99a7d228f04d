// The tutorial's first step over the first sample level on the GL device: its panel, arrow,
// texts and skip button drawn over the level, and nothing of it once hidden.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core/Render/Font.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "tests/td/tutorial/TutorialLevelFixture.h"

namespace {

using test::Channel;

class TutorialStepGlTest : public test::TutorialLevelTest<test::ScreenGlTest> {
 protected:
  std::vector<std::uint32_t> LevelFrame() {
    return Frame([&](render::Graphics& g) {
      map->draw(g);
      root.DrawTree(&g);
    });
  }
};

TEST_F(TutorialStepGlTest, TheFirstStepShowsItsPanelArrowTextsAndSkipButtonOverTheLevel) {
  StartLevel();
  TDTutorial& tutorial = *TDTutorial::instance();
  ASSERT_TRUE(tutorial.shown());
  ASSERT_NE(tutorial.skipButton(), nullptr);
  ASSERT_EQ(tutorial.imageLayers().size(), 2u);  // the panel and the arrow
  const std::vector<std::uint32_t> shown = LevelFrame();
  tutorial.hide();
  const std::vector<std::uint32_t> bare = LevelFrame();
  tutorial.show();

  // Every picture lies where its layer says, at its size, and changes what is under it.
  for (const auto& picture : tutorial.imageLayers()) {
    const int x = static_cast<int>(picture->GetPosition().x);
    const int y = static_cast<int>(picture->GetPosition().y);
    const int w = static_cast<int>(picture->GetImage()->GetWidth());
    const int h = static_cast<int>(picture->GetImage()->GetHeight());
    int changed = 0;
    for (int py = y; py < y + h; py += 4)
      for (int px = x; px < x + w; px += 4) changed += (At(shown, px, py) & 0xFFFFFFu) != (At(bare, px, py) & 0xFFFFFFu);
    EXPECT_GT(changed, (w / 4) * (h / 4) / 3) << x << "," << y;
  }
  // Away from the overlay, the level alone.
  EXPECT_EQ(At(shown, 1000, 20), At(bare, 1000, 20));
  EXPECT_EQ(At(shown, 900, 300), At(bare, 900, 300));
  // The texts: light glyphs in the panel's title place, where the bare panel is dark.
  const layer::TextLayer& title = *tutorial.textLayers().at(0);
  const int tx = static_cast<int>(title.GetPosition().x);
  const int ty = static_cast<int>(title.GetPosition().y);
  int light = 0;
  for (int y = ty - 14; y <= ty + 14; ++y)
    for (int x = tx - 150; x <= tx + 150; ++x) light += Channel(At(shown, x, y), 8) > 200;
  EXPECT_GT(light, 60);
  // The skip button in its corner: its normal face (the over face waits for the pointer).
  const math::Vector3& button = tutorial.skipButton()->layer().GetPosition();
  const std::uint32_t face = At(shown, static_cast<int>(button.x) - 150, static_cast<int>(button.y));
  EXPECT_NEAR(Channel(face, 16), 190, 12);
  EXPECT_NEAR(Channel(face, 8), 64, 12);
  EXPECT_NEAR(Channel(face, 0), 52, 12);
  EXPECT_NE(At(bare, static_cast<int>(button.x) - 150, static_cast<int>(button.y)), face);
}

}  // namespace
