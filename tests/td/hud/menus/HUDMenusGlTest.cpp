// The main menu, the players' list, the name input and a message drawn on the GL device over
// the sample content: pinned pixels, and the frames matched with reference pictures (kept at a
// quarter of the size, each pixel the mean of a 4 x 4 block).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Src/td/hud/menus/HUDMainMenu.h"
#include "Src/td/hud/menus/HUDModalInput.h"
#include "Src/td/hud/menus/HUDModalMessage.h"
#include "Src/td/hud/menus/HUDProfiles.h"
#include "tests/td/hud/ScreenFixture.h"

namespace {

using test::Channel;
int Brightness(std::uint32_t argb) { return (Channel(argb, 16) + Channel(argb, 8) + Channel(argb, 0)) / 3; }

class MenusGlTest : public test::ScreenGlTest {
 protected:
  // Pixels in the rectangle brighter than `level`.
  static int BrightIn(const std::vector<std::uint32_t>& frame, const math::Rect& r, int level) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) n += Brightness(At(frame, x, y)) > level;
    return n;
  }
  void Create(const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) map->profile().createProfile(name);
    map->followProfile();
  }
};

TEST_F(MenusGlTest, MainMenuShowsItsPictureButtonsAndGreetingInTheStrip) {
  Create({L"Ann"});
  map->showMainMenu();
  Settle();
  auto* menu = dynamic_cast<HUDMainMenu*>(hud->topWindow());
  ASSERT_NE(menu, nullptr);
  const std::vector<std::uint32_t> frame = WindowsFrame();
  // The full-frame picture: no black left anywhere along the edges.
  for (int x = 0; x < 1024; x += 64) {
    EXPECT_GT(Brightness(At(frame, x, 5)) + Channel(At(frame, x, 5), 0), 20) << x;
    EXPECT_GT(Brightness(At(frame, x, 760)), 20) << x;
  }
  // The greeting is written inside the strip.
  const math::Rect& greet = menu->textRects().at(L"greet")->rect;
  EXPECT_GE(greet.y, HUDMainMenu::kProfileStripTop);
  EXPECT_GT(BrightIn(frame, greet, 200), 150);
  // Every button is plainly drawn (its blue face) with a label in its middle.
  for (const auto& button : menu->overButtons) {
    const math::Rect& r = button->normalFrame().rect;
    const std::uint32_t face = At(frame, r.x + 12, r.y + r.height - 12);
    EXPECT_GT(Channel(face, 0), Channel(face, 16) + 30) << base::WideToUtf8(button->name);
    EXPECT_GT(BrightIn(frame, {r.x, r.y, r.width, r.height}, 220), 80) << base::WideToUtf8(button->name);
  }
  EXPECT_TRUE(MatchesAtQuarter("menus_main_menu", frame));
}

TEST_F(MenusGlTest, ProfilesListTheNamesWithTheMarkerOnTheCurrentRow) {
  Create({L"Ann", L"Bob"});
  map->showProfiles();
  Settle();
  auto* list = dynamic_cast<HUDProfiles*>(hud->topWindow());
  ASSERT_NE(list, nullptr);
  const std::vector<std::uint32_t> frame = WindowsFrame();
  // Bob (row 2) is current: his row carries the green marker, Ann's does not.
  const math::Rect& ann = list->textRects().at(L"profile1")->rect;
  const math::Rect& bob = list->textRects().at(L"profile2")->rect;
  const std::uint32_t marked = At(frame, bob.x + 12, bob.y + bob.height - 12);
  const std::uint32_t plain = At(frame, ann.x + 12, ann.y + ann.height - 12);
  EXPECT_GT(Channel(marked, 8), Channel(marked, 16) + 30);
  EXPECT_LT(Channel(plain, 8), 90);
  for (int row = 1; row <= 5; ++row) {
    EXPECT_GT(BrightIn(frame, list->textRects().at(L"profile" + std::to_wstring(row))->rect, 200), 40) << row;
  }
  EXPECT_TRUE(MatchesAtQuarter("menus_profiles", frame));
}

// A full screen: opened from the main menu after a level was played, the list leaves nothing of
// the level's HUD (panels, lives, gold, waves, speed buttons) around it; the board's frame is the
// list drawn alone.
TEST_F(MenusGlTest, ThePlayersListCoversTheHudOfTheLevelBeforeIt) {
  map->episodeIndex = 0;
  map->levelIndex = 0;
  ASSERT_EQ(map->loadLevel(), QS_OK);
  Settle();
  CloseUnlockMessages();
  map->showMainMenu();
  Settle();
  Click({0, HUDMainMenu::kProfileStripTop + 10, 1024, 20});  // the strip along the menu's bottom
  Settle();
  auto* list = dynamic_cast<HUDProfiles*>(hud->topWindow());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(map->state, TDMap::kProfiles);
  const std::vector<std::uint32_t> screen = Frame([&](render::Graphics& g) { map->draw(g); });
  const std::vector<std::uint32_t> alone = Frame([&](render::Graphics& g) { list->draw(g); });
  int differing = 0, black = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const std::uint32_t p = At(screen, x, y), q = At(alone, x, y);
      for (int shift : {16, 8, 0}) {
        if (std::abs(Channel(p, shift) - Channel(q, shift)) > 3) {
          ++differing;
          break;
        }
      }
      black += Brightness(p) < 8;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(black, 0);
}

TEST_F(MenusGlTest, NameInputWritesTheTypedNameFromTheLeftOfItsFieldAboveTheMenu) {
  map->showMainMenu();
  Settle();
  map->lastMenu = L"mmenu";
  map->state = TDMap::kNewProfileName;
  hud->showNameInput();
  Settle();
  auto* input = dynamic_cast<HUDModalInput*>(hud->topWindow());
  ASSERT_NE(input, nullptr);
  for (int i = 0; i < 7; ++i) input->onKeyDown(8);
  for (wchar_t c : std::wstring(L"Tester")) input->onChar(c);
  ASSERT_NE(input->inputFrame(), nullptr);
  const math::Rect field = input->inputFrame()->rect;
  const std::vector<std::uint32_t> frame = WindowsFrame();
  const int left = BrightIn(frame, {field.x, field.y, 150, field.height}, 200);
  const int right = BrightIn(frame, {field.x + 260, field.y + 6, field.width - 270, field.height - 12}, 200);
  EXPECT_GT(left, 150);
  EXPECT_EQ(right, 0);
  EXPECT_TRUE(MatchesAtQuarter("menus_name_input", frame));

  // Sixteen of the widest glyph fit the field.
  render::Font* font = board.font(HUDBoard::kMain32_2);
  ASSERT_NE(font, nullptr);
  for (int i = 0; i < 6; ++i) input->onKeyDown(8);
  for (int i = 0; i < 16; ++i) input->onChar(L'W');
  ASSERT_EQ(input->text().size(), 16u);
  const std::vector<std::uint32_t> full = WindowsFrame();
  int rightmost = -1;
  for (int y = field.y + 4; y < field.y + field.height - 4; ++y)
    for (int x = field.x + 4; x < field.x + field.width - 4; ++x)
      if (Brightness(At(full, x, y)) > 200) rightmost = std::max(rightmost, x);
  EXPECT_GT(rightmost, field.x + 300);
  EXPECT_LT(rightmost, field.x + field.width - 8);
}

TEST_F(MenusGlTest, MessageShowsCaptionTextAndOneCentredButton) {
  map->showProfiles();
  Settle();
  map->showMessage("profiles_error", "profiles_maxcount", TDMap::kProfiles);
  Settle();
  auto* message = dynamic_cast<HUDModalMessage*>(hud->topWindow());
  ASSERT_NE(message, nullptr);
  const std::vector<std::uint32_t> frame = WindowsFrame();
  const HUDButtonOver* ok = message->findOverButton(L"ok");
  ASSERT_NE(ok, nullptr);
  const math::Rect& r = ok->normalFrame().rect;
  // The button is drawn moved to the centre; its layout place stays empty of its face.
  const int shift = static_cast<int>(ok->offsetX);
  EXPECT_EQ(r.x + shift + r.width / 2, 512);
  const std::uint32_t face = At(frame, r.x + shift + 12, r.y + r.height - 12);
  EXPECT_GT(Channel(face, 0), Channel(face, 16) + 30);
  const std::uint32_t left = At(frame, r.x + 12, r.y + r.height - 12);
  EXPECT_LT(Channel(left, 0), Channel(left, 16) + 30);
  EXPECT_TRUE(MatchesAtQuarter("menus_message", frame));
}

}  // namespace
