// The options dialog on the GL device over the sample content: shown, and half way through
// its show effect. Pinned pixels, and the frames matched with reference pictures (kept at a
// quarter of the size, each pixel the mean of a 4 x 4 block).
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Core/Sound/SoundSystem.h"
#include "Framework/Widget/DialogEffectsManager.h"
#include "Framework/Widget/FrameManager.h"
#include "Src/td/options/OptionsDialog.h"
#include "Src/td/options/OptionsOpener.h"
#include "Src/td/options/TamselSlider.h"
#include "tests/td/hud/ScreenFixture.h"

namespace {

using test::Channel;

class OptionsGlTest : public test::ScreenGlTest {
 protected:
  void TearDown() override {
    // The dialogs go, and with them their effects' hold on the animations, before the
    // resource manager does.
    manager.RemoveAllFrames(true, true);
    manager.Update(0.0f);
    ScreenGlTest::TearDown();
  }

  // Within `tolerance` of an opaque colour on every channel.
  static ::testing::AssertionResult Near(std::uint32_t argb, int r, int g, int b, int tolerance = 24) {
    const int got[3] = {Channel(argb, 16), Channel(argb, 8), Channel(argb, 0)};
    const int want[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
      if (std::abs(got[c] - want[c]) > tolerance) {
        return ::testing::AssertionFailure() << "got " << got[0] << "," << got[1] << "," << got[2];
      }
    }
    return ::testing::AssertionSuccess();
  }

  OptionsDialog* Open() {
    OptionsDialog::Context context;
    context.map = map.get();
    context.screen = &screen;
    context.titleFont = board.fontHandle(HUDBoard::kMain80);
    context.textFont = board.fontHandle(HUDBoard::kMain32_2);
    context.render = render.get();
    OptionsDialog* dialog = showOptionsDialog(context, manager);
    EXPECT_NE(dialog, nullptr);
    // The first update shows it; an effect it started joins the manager's tasks at the next.
    EXPECT_EQ(manager.Update(0.0f), QS_OK);
    EXPECT_EQ(manager.Update(0.0f), QS_OK);
    return dialog;
  }
  std::vector<std::uint32_t> DialogFrame() {
    return Frame([&](render::Graphics& g) { manager.Draw(&g); }, {0.15f, 0.25f, 0.15f, 1.0f});
  }

  widget::FrameManager manager;
  test::WindowedScreen screen;
  SoundSystem::ScopedOutputMode offline{audio::OutputMode::Offline};
};

TEST_F(OptionsGlTest, TheDialogShowsItsControls) {
  map->profile().setMusicVolume(0.5f);
  map->profile().setSoundVolume(1.0f);
  OptionsDialog* dialog = Open();
  ASSERT_EQ(manager.Update(1.0f), QS_OK);  // hover and switch fades settled
  const std::vector<std::uint32_t> frame = DialogFrame();
  EXPECT_TRUE(MatchesAtQuarter("options_shown", frame));

  // The panel inside, the backdrop outside.
  EXPECT_TRUE(Near(At(frame, 230, 150), 52, 44, 38));
  EXPECT_TRUE(Near(At(frame, 100, 150), 38, 64, 38));
  // Music at 0.5: the bar is filled up to the knob and empty after it.
  const TamselSlider* music = dialog->GetMusicSlider();
  const int knob = static_cast<int>(music->GetPosition().x + music->GetKnobX());
  const int row = static_cast<int>(music->GetPosition().y);
  EXPECT_TRUE(Near(At(frame, knob - 60, row + 4), 250, 204, 60));
  EXPECT_FALSE(Near(At(frame, knob + 60, row + 4), 250, 204, 60, 60));
  EXPECT_TRUE(Near(At(frame, knob - 6, row), 232, 228, 220, 30));
  // Sound at 1.0: filled to its end.
  const TamselSlider* sound = dialog->GetSoundSlider();
  EXPECT_TRUE(Near(At(frame, static_cast<int>(sound->GetPosition().x + sound->GetKnobX()) - 60,
                      static_cast<int>(sound->GetPosition().y) + 4),
                   250, 204, 60));
  // Windowed: the window switch is lit (green), the fullscreen one an ordinary key (blue).
  EXPECT_TRUE(Near(At(frame, 300, 584), 92, 150, 70));
  EXPECT_TRUE(Near(At(frame, 740, 584), 70, 110, 170));
}

TEST_F(OptionsGlTest, HalfWayInTheDialogIsSmallerAndFainter) {
  tinyxml2::XMLDocument game;
  ASSERT_EQ(game.LoadFile("data/game.xml"), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* effects = game.FirstChildElement("Game")->FirstChildElement("DialogEffects");
  widget::DialogEffectsManager::Instance()->SetRender(render.get());
  ASSERT_EQ(widget::DialogEffectsManager::Instance()->Read(effects), QS_OK);
  OptionsDialog* dialog = Open();
  ASSERT_NE(dialog->GetEffects(), nullptr);
  ASSERT_EQ(manager.Update(0.125f), QS_OK);
  EXPECT_TRUE(dialog->IsDisabled());
  const std::vector<std::uint32_t> frame = DialogFrame();
  EXPECT_TRUE(MatchesAtQuarter("options_halfway", frame));
  // The panel's full-size corner is still backdrop; its middle is a blend of panel and
  // backdrop.
  EXPECT_TRUE(Near(At(frame, 200, 64), 38, 64, 38));
  const std::uint32_t middle = At(frame, 512, 420);
  EXPECT_FALSE(Near(middle, 38, 64, 38, 4));

  ASSERT_EQ(manager.Update(0.2f), QS_OK);
  EXPECT_FALSE(dialog->IsDisabled());
  const std::vector<std::uint32_t> shown = DialogFrame();
  EXPECT_TRUE(Near(At(shown, 230, 150), 52, 44, 38));
}

}  // namespace
