// The splash screens: the logo list, the fade clock, skipping by click and the way to the
// main menu, alone over a temporary world and through the controller over the sample logos.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Src/td/hud/HUDOverButtonWindow.h"
#include "Src/td/hud/splash/SplashLogo.h"
#include "Src/td/hud/splash/TDSplashScreens.h"
#include "tests/support/ImageFiles.h"
#include "tests/td/hud/ScreenFixture.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class SplashTest : public test::ScreenTest {
 protected:
  void PutLogo(const std::string& name) {
    Put("logo/" + name + ".png", test::PngFile(std::vector<std::uint32_t>(4 * 2, 0xFF808080u), 4, 2));
  }
  std::unique_ptr<TDSplashScreens> Open() {
    return std::make_unique<TDSplashScreens>(board, [this] { ++closed; });
  }
  // What the HUD does with a window each frame: update, then onClosed once it closed.
  void Frame(TDSplashScreens& splash, float dt = kFrame) {
    const bool wasOpen = splash.open;
    splash.update(dt);
    if (wasOpen && !splash.open) splash.onClosed();
  }

  int closed = 0;
};

TEST(SplashLogoTest, PhasesRunHalfASecondASecondAndAHalfAndHalfASecondWithTheBlackClamped) {
  struct Case {
    int phase;
    float clock;
    float alpha;
  };
  const std::vector<Case> cases = {
      {SplashLogo::kFadingIn, 0.0f, 1.0f},   {SplashLogo::kFadingIn, 0.25f, 0.5f},
      {SplashLogo::kFadingIn, 0.5f, 0.0f},   {SplashLogo::kFadingIn, 0.9f, 0.0f},
      {SplashLogo::kFadingIn, -1.0f, 1.0f},  {SplashLogo::kHolding, 0.3f, 0.0f},
      {SplashLogo::kFadingOut, 0.0f, 0.0f},  {SplashLogo::kFadingOut, 0.25f, 0.5f},
      {SplashLogo::kFadingOut, 0.75f, 1.0f}, {SplashLogo::kDone, 0.25f, 0.0f},
  };
  for (const Case& c : cases) {
    SplashLogo logo;
    logo.phase = c.phase;
    logo.clock = c.clock;
    EXPECT_FLOAT_EQ(logo.blackAlpha(), c.alpha) << "phase " << c.phase << " clock " << c.clock;
  }

  // A phase ends on the frame its clock passes its time, and the next starts from 0; a long
  // frame moves on one phase only.
  SplashLogo logo;
  logo.advance(0.25f);
  logo.advance(0.25f);
  EXPECT_EQ(logo.phase, SplashLogo::kFadingIn);
  logo.advance(0.25f);
  EXPECT_EQ(logo.phase, SplashLogo::kHolding);
  EXPECT_EQ(logo.clock, 0.0f);
  logo.advance(10.0f);
  EXPECT_EQ(logo.phase, SplashLogo::kFadingOut);
  EXPECT_EQ(logo.clock, 0.0f);
  logo.advance(0.5f);
  EXPECT_EQ(logo.phase, SplashLogo::kFadingOut);
  logo.advance(0.01f);
  EXPECT_TRUE(logo.done());
  logo.advance(5.0f);
  EXPECT_TRUE(logo.done());
}

TEST_F(SplashTest, TheListGivesTheSecondFieldOfEveryLineSplitAtCommas) {
  struct Case {
    std::string text;
    std::vector<std::wstring> names;
  };
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBFgame;a,b\nengine;c\n", {L"a", L"b", L"c"}},
      {"x; a , b \r\n y ;c\r\n", {L"a", L"b", L"c"}},
      {"x;a,,b", {L"a", L"", L"b"}},
      {"\n\n \t \n\tx;a;b;c\t\n", {L"a"}},
      {"only\n;\n", {L""}},
      {"x;n\xC3\xA9", {L"n\u00e9"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    Put("logo/logo.ini", c.text);
    EXPECT_EQ(TDSplashScreens::readNames(TDSplashScreens::kList), c.names) << c.text;
  }
  std::filesystem::remove(dir / "logo/logo.ini");
  EXPECT_TRUE(TDSplashScreens::readNames(TDSplashScreens::kList).empty());

  // A list far longer than any start shows is cut, with one line.
  std::string many = "x;";
  for (int i = 0; i < 1000; ++i) many += "n,";
  Put("logo/logo.ini", many);
  system.debugOutput.clear();
  EXPECT_EQ(TDSplashScreens::readNames(TDSplashScreens::kList).size(), TDSplashScreens::kMaxLogos);
  EXPECT_TRUE(Logged("more than 32 logos")) << system.debugOutput;
}

TEST_F(SplashTest, ALogoWithoutItsPictureIsLeftOutWithALine) {
  PutLogo("one");
  PutLogo("two");
  Put("logo/logo.ini", "x;one,gone\ny;two,\n");
  system.debugOutput.clear();
  auto splash = Open();
  ASSERT_EQ(splash->logos().size(), 2u);
  for (const auto& logo : splash->logos()) EXPECT_NE(logo->image, nullptr);
  EXPECT_TRUE(Logged("logo/gone cannot be made")) << system.debugOutput;
  // The empty name after "two," is a missing picture too.
  EXPECT_TRUE(Logged("logo/ cannot be made")) << system.debugOutput;
  // The menu music starts with the logos.
  EXPECT_EQ(sounds.music, std::vector<std::string>{"td/data/music/main_menu.ogg"});
}

TEST_F(SplashTest, WithoutAListTheWindowClosesAtItsFirstUpdate) {
  for (const std::string list : {"", "x;gone\n"}) {
    if (list.empty()) {
      std::filesystem::remove(dir / "logo/logo.ini");
    } else {
      Put("logo/logo.ini", list);
    }
    closed = 0;
    auto splash = Open();
    EXPECT_TRUE(splash->logos().empty());
    EXPECT_TRUE(splash->open);
    Frame(*splash);
    EXPECT_FALSE(splash->open);
    EXPECT_EQ(closed, 1);
    // A click before that update already finds nothing to skip.
    EXPECT_EQ(Open()->click(0, 0), "done");
  }
}

TEST_F(SplashTest, AClickSkipsTheRestOfALogoAndTheLastOneReportsDone) {
  PutLogo("a");
  PutLogo("b");
  Put("logo/logo.ini", "x;a,b\n");
  auto splash = Open();
  for (int i = 0; i < 60; ++i) Frame(*splash);
  ASSERT_EQ(splash->current(), 0u);
  ASSERT_EQ(splash->logos()[0]->phase, SplashLogo::kHolding);
  EXPECT_EQ(splash->click(500, 300), "");
  // The second logo starts from black.
  ASSERT_EQ(splash->current(), 1u);
  EXPECT_EQ(splash->logos()[1]->phase, SplashLogo::kFadingIn);
  EXPECT_EQ(splash->logos()[1]->clock, 0.0f);
  EXPECT_EQ(splash->logos()[1]->blackAlpha(), 1.0f);
  Frame(*splash);
  EXPECT_NEAR(splash->logos()[1]->clock, kFrame, 1e-6f);
  EXPECT_TRUE(splash->open);

  EXPECT_EQ(splash->click(1, 1), "done");
  EXPECT_EQ(splash->click(1, 1), "done");
  EXPECT_EQ(splash->current(), 2u);  // never past the last
  EXPECT_TRUE(splash->open);
  EXPECT_EQ(closed, 0);
  Frame(*splash);
  EXPECT_FALSE(splash->open);
  EXPECT_EQ(closed, 1);
  // Closed windows run no clock.
  Frame(*splash);
  EXPECT_EQ(closed, 1);
}

// The sample logos through the controller, as the game runs them.
class SampleSplashTest : public test::SampleScreenTest {
 protected:
  TDSplashScreens* Splash() const {
    for (HUDWindow* window : hud->activeWindows()) {
      if (auto* splash = dynamic_cast<TDSplashScreens*>(window)) return splash;
    }
    return nullptr;
  }
  int Windows() const { return static_cast<int>(hud->activeWindows().size()); }
};

TEST_F(SampleSplashTest, TwoLogosLeadToTheMainMenuAfterFiveSecondsAndAFramePerPhase) {
  hud->showSplashScreens();
  EXPECT_EQ(map->state, TDMap::kSplash);
  Settle();
  ASSERT_NE(Splash(), nullptr);
  ASSERT_EQ(Splash()->logos().size(), 2u);
  EXPECT_EQ(sounds.music.back(), "td/data/music/main_menu.ogg");

  int frames = 0;
  int firstLogoFrames = 0;
  while (map->state == TDMap::kSplash && frames < 1000) {
    map->update(kFrame);
    ++frames;
    if (Splash() && Splash()->current() == 0) firstLogoFrames = frames;
  }
  EXPECT_EQ(map->state, TDMap::kMainMenu);
  // 2.5 s a logo; each of the six phase changes may take one frame more.
  EXPECT_GE(frames, 300);
  EXPECT_LE(frames, 306);
  EXPECT_GE(firstLogoFrames, 149);
  EXPECT_LE(firstLogoFrames, 153);
  Settle();
  EXPECT_EQ(Splash(), nullptr);
  EXPECT_EQ(Windows(), 1);  // the main menu alone
}

TEST_F(SampleSplashTest, ClicksSkipLogosAndTheLastOpensTheMainMenuOnce) {
  // Where the main menu has its "play" button.
  int x = 0;
  int y = 0;
  {
    map->showMainMenu();
    Settle();
    auto* menu = dynamic_cast<HUDOverButtonWindow*>(hud->topWindow());
    ASSERT_NE(menu, nullptr);
    const HUDButtonOver* play = menu->findOverButton(L"play");
    ASSERT_NE(play, nullptr);
    const math::Rect& r = play->normalFrame().rect;
    x = r.x + r.width / 2;
    y = r.y + r.height / 2;
    hud->deleteActiveWindows();
  }
  hud->showSplashScreens();
  Settle();
  for (int i = 0; i < 60; ++i) map->update(kFrame);
  ASSERT_EQ(Splash()->logos()[0]->phase, SplashLogo::kHolding);
  map->onMouseDown(512, 384);
  map->onMouseUp(512, 384);
  EXPECT_EQ(map->state, TDMap::kSplash);
  ASSERT_EQ(Splash()->current(), 1u);
  EXPECT_EQ(Splash()->logos()[1]->phase, SplashLogo::kFadingIn);
  map->update(kFrame);
  // "done": the controller takes the window off at once and opens the menu; the window's own
  // close never runs, so the menu is not opened a second time. The release, a few frames later
  // over whatever button of the menu lies there, presses nothing.
  map->onMouseDown(x, y);
  EXPECT_EQ(map->state, TDMap::kMainMenu);
  for (int i = 0; i < 3; ++i) map->update(kFrame);
  ASSERT_NE(hud->topWindow(), nullptr);
  ASSERT_NE(hud->topWindow()->click(x, y), "");  // a button lies under the pointer
  map->onMouseUp(x, y);
  EXPECT_EQ(map->state, TDMap::kMainMenu);
  map->update(kFrame);
  EXPECT_EQ(Splash(), nullptr);
  EXPECT_EQ(Windows(), 1);
  // The next click on it acts.
  map->onMouseDown(x, y);
  map->onMouseUp(x, y);
  EXPECT_NE(map->state, TDMap::kMainMenu);
}

}  // namespace
