// The whole game in one run, as a player meets it: the program folder holds only the pack,
// "data/", "logo/" and "website.url"; the per-user folder starts empty. SDL events in the
// window lead from the logos through the menus, a new player, the first level with its
// tutorial and a win, the result, the shop, the second level, the in-game menu and its
// options, the players' list, to quitting. Afterwards "profiles.xml" holds what the run did,
// the log holds no failure and no text was missing. Every screen is kept as a picture; five
// are compared with committed references.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/File/Profiles.h"
#include "Core/Sound/SoundSystem.h"
#include "Platform/Audio/Audio.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Widget/FrameManager.h"
#include "Src/td/Game.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDBoard.h"
#include "Src/td/hud/menus/HUDMainMenu.h"
#include "Src/td/hud/menus/HUDModalInput.h"
#include "Src/td/hud/menus/HUDProfiles.h"
#include "Src/td/hud/results/HUDConfirmTutorialCancelDialog.h"
#include "Src/td/hud/results/HUDIngameMenu.h"
#include "Src/td/hud/results/HUDLevelResultWindow.h"
#include "Src/td/hud/select/HUDEpisodeSelect.h"
#include "Src/td/hud/select/HUDLevelSelect.h"
#include "Src/td/hud/shop/HUDShopItemPlate.h"
#include "Src/td/hud/shop/HUDShopWindow.h"
#include "Src/td/hud/splash/TDSplashScreens.h"
#include "Src/td/options/OptionsDialog.h"
#include "Src/td/options/TamselButton.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "Src/td/tutorial/TDTutorialStep.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/ReferenceImage.h"
#include "tests/td/e2e/GameDriver.h"

namespace {

// A copy at a quarter of the size, each pixel the mean of a 4 x 4 block: small references.
std::vector<std::uint32_t> Quarter(const std::vector<std::uint32_t>& frame, int w, int h) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w / 4) * static_cast<std::size_t>(h / 4));
  for (int y = 0; y < h / 4; ++y) {
    for (int x = 0; x < w / 4; ++x) {
      std::uint32_t sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 4; ++dx) {
          const std::uint32_t p = frame[static_cast<std::size_t>(y * 4 + dy) * static_cast<std::size_t>(w) +
                                        static_cast<std::size_t>(x * 4 + dx)];
          for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c)) & 0xFFu;
        }
      }
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w / 4) + static_cast<std::size_t>(x)] =
          0xFF000000u | ((sum[0] / 16) << 16) | ((sum[1] / 16) << 8) | (sum[2] / 16);
    }
  }
  return out;
}

// The log lines that tell of a failure: the game's own wording for what went wrong.
bool FailureLine(const std::string& line) {
  for (const char* word : {"cannot", "failed", "fails", "missing", "not found", "no such", "error", "invalid",
                           "malformed", "unreadable", "lacks", "was not", "did not", "is not"}) {
    if (line.find(word) != std::string::npos) return true;
  }
  return false;
}

const tinyxml2::XMLElement* ProfileNamed(const tinyxml2::XMLDocument& doc, const std::string& name) {
  const tinyxml2::XMLElement* root = doc.RootElement();
  for (const tinyxml2::XMLElement* p = root ? root->FirstChildElement("Profile") : nullptr; p;
       p = p->NextSiblingElement("Profile")) {
    if (const char* n = p->Attribute("name"); n && name == n) return p;
  }
  return nullptr;
}

// Mix levels: an effect is heard above kAudible; a quiet moment stays below kQuiet.
constexpr float kAudible = 0.05f;
constexpr float kQuiet = 0.005f;

class FullRouteE2eTest : public ::testing::Test {
 protected:
  TDMap& map() { return driver.map(); }
  HUD& hud() { return driver.hud(); }
  template <class Window>
  Window* Top() {
    return dynamic_cast<Window*>(hud().topWindow());
  }
  // The screen as it is now, kept as an artefact; the frame.
  std::vector<std::uint32_t> Shot(const std::string& name) {
    driver.Step(2);
    std::vector<std::uint32_t> frame = driver.ReadBack();
    driver.SavePng("route_" + name, frame);
    return frame;
  }
  // The screen kept and compared with its committed reference. A mismatch leaves its pictures
  // among the artefacts, not in the program's folder (the working folder of the game).
  void ShotMatches(const std::string& name) {
    const std::vector<std::uint32_t> frame = Shot(name);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(TD_E2E_ARTEFACT_DIR);
    EXPECT_TRUE(test::MatchesReference("route_" + name, Quarter(frame, driver.width(), driver.height()),
                                       static_cast<std::uint32_t>(driver.width() / 4),
                                       static_cast<std::uint32_t>(driver.height() / 4), {24, 0.01}));
    std::filesystem::current_path(here);
  }
  std::uint32_t Shown(const std::vector<std::uint32_t>& frame, float x, float y) const {
    const math::Vector2 at = driver.ToWindow(x, y);
    return frame[static_cast<std::size_t>(at.y) * static_cast<std::size_t>(driver.width()) +
                 static_cast<std::size_t>(at.x)];
  }
  // Nine pixels spread over a design rectangle, from the inside.
  std::vector<std::uint32_t> Samples(const std::vector<std::uint32_t>& frame, float x, float y, float w, float h) const {
    std::vector<std::uint32_t> pixels;
    for (float fy : {0.3f, 0.5f, 0.7f}) {
      for (float fx : {0.3f, 0.5f, 0.7f}) pixels.push_back(Shown(frame, x + fx * w, y + fy * h) | 0xFF000000u);
    }
    return pixels;
  }
  // The pointer rests on the screen's caption, away from every plate, until hovering ends.
  void PointAtCaption() {
    const math::Vector2 at = driver.ToWindow(512.0f, 30.0f);
    driver.MouseMove(static_cast<int>(at.x), static_cast<int>(at.y));
    driver.Step(30);
  }
  // Every sample within a small distance of the one before.
  static void Unchanged(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after) {
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_LE(gputest::ChannelDistance(before[i], after[i]), 8) << "sample " << i;
    }
  }
  OptionsDialog* Dialog() const {
    for (const auto& entry : driver.game().GetFrameManager()->GetFrames()) {
      if (auto* dialog = dynamic_cast<OptionsDialog*>(entry.frame)) return dialog;
    }
    return nullptr;
  }
  template <class Control>
  void Click(const Control* control) {
    ASSERT_NE(control, nullptr);
    driver.ClickDesign(control->GetPosition().x, control->GetPosition().y);
  }
  void ClickButton(const HUDWindow& window, const std::wstring& name) {
    const TDButtonFrame* button = window.findButton(name);
    ASSERT_NE(button, nullptr) << base::WideToUtf8(name);
    driver.ClickCentre(button->rect);
    driver.Step(2);
  }
  void Press(const HUDOverButtonWindow* window, const std::wstring& name) {
    ASSERT_NE(window, nullptr) << base::WideToUtf8(name);
    ASSERT_TRUE(driver.Press(*window, name)) << base::WideToUtf8(name);
  }
  // The music's volume set to 0 (the profile keeps its own); the volume it had.
  static float MuteMusic() {
    const float music = SoundSystem::Instance()->GetMusicVolume();
    SoundSystem::Instance()->SetMusicVolume(0.0f);
    return music;
  }
  HUDConfirmTutorialCancelDialog* Question() {
    return dynamic_cast<HUDConfirmTutorialCancelDialog*>(hud().board().modalDialog.get());
  }
  void ClickSkip() {
    ASSERT_NE(TDTutorial::instance()->skipButton(), nullptr);
    const math::Vector3& at = TDTutorial::instance()->skipButton()->layer().GetPosition();
    driver.ClickDesign(at.x, at.y);
    driver.Step(1);
  }
  const TDTutorialStep* TutorialStep(int id) {
    for (const auto& step : TDTutorial::instance()->steps()) {
      if (step->id == id) return step.get();
    }
    return nullptr;
  }
  int gold() { return map().scoreKeeper().gold; }

  // The first level played to its end through the ring menus and the HUD: towers on the spots
  // nearest the roads, upgrades once three stand, a gem picked up. The gems clicked; the gems
  // paid for spots are added to `gemsSpent`.
  int PlayToTheEnd(int& gemsSpent) {
    std::vector<TDSpotFrame*> spots = driver.SpotsByRoad();
    auto usable = [&](const TDSpotFrame* f) {
      return f->active && !driver.TowerOn(*f) && (f->spot->bought || f->spot->costGems <= map().scoreKeeper().gems);
    };
    int built = 0, gemsClicked = 0, frames = 0;
    while (map().state == TDMap::kPlaying && frames < 60 * 60 * 6) {
      if (gemsClicked == 0 && driver.ClickGem()) ++gemsClicked;
      TDSpotFrame* next = nullptr;
      for (TDSpotFrame* f : spots) {
        if (usable(f)) {
          next = f;
          break;
        }
      }
      bool upgrading = false;
      if (built >= 3 || !next) {
        for (const auto& tower : map().towers) {
          const auto [value, price] = driver.NextStep(*tower);
          if (value < 0) continue;
          upgrading = true;
          if (gold() >= price) {
            driver.ClickDesign(tower->position.x, tower->position.y);
            if (!driver.PressMenuItem(value)) driver.WaitMenuGone();
          }
          break;
        }
      }
      // Darts and cannons in turn.
      const int wish = built % 3 == 1 ? 20000 : 10000;
      const TDUnitProto* proto = map().prototypes().find(wish);
      const int price = (proto ? static_cast<int>(proto->cost) : 0) + (next && !next->spot->bought ? next->spot->costGold : 0);
      if (!upgrading && next && gold() >= price) {
        const bool boughtBefore = next->spot->bought;
        if (driver.BuildOn(*next, wish)) ++built;
        if (!boughtBefore && next->spot->bought) gemsSpent += next->spot->costGems;
      }
      driver.Advance(10);
      frames += 10;
    }
    return gemsClicked;
  }

  e2e::GameDriver driver;
};

TEST_F(FullRouteE2eTest, FromTheLogosThroughTwoLevelsTheShopAndThePlayersToQuitting) {
  const std::string folder = TD_E2E_PROGRAM_DIR;
  // The folder a player gets: the pack and the loose folders the game reads beside it.
  for (const char* name : {"data.dat", "data", "logo", "website.url"}) {
    ASSERT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
  }
  ASSERT_FALSE(std::filesystem::exists(folder + "/td"));
  ASSERT_FALSE(std::filesystem::exists(driver.userFolder() + "/profiles.xml"));

  e2e::GameDriver::Options options;
  options.writeProfile = false;
  options.programFolder = folder;
  options.recordMix = true;
  ASSERT_TRUE(driver.Start(options)) << driver.error;

  // ---- The logos: a click skips the first, the second runs out.
  {
    SCOPED_TRACE("logos");
    driver.Step(60);
    auto* splash = Top<TDSplashScreens>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->current(), 0u);
    Shot("logo_first");
    driver.ClickDesign(512.0f, 384.0f);
    ASSERT_EQ(Top<TDSplashScreens>(), splash);
    EXPECT_EQ(splash->current(), 1u);
    Shot("logo_second");
    ASSERT_TRUE(driver.StepUntil([&] { return map().state == TDMap::kMainMenu; }, 60 * 20));
  }

  // ---- The main menu; "play" asks a first player for a name.
  {
    SCOPED_TRACE("name");
    ASSERT_NE(Top<HUDMainMenu>(), nullptr);
    ShotMatches("main_menu");
    // The button's click reaches the mix (the effects come from the pack): heard with the
    // music silenced, over a quiet moment before it.
    EXPECT_GT(driver.MixPeak(0), kAudible) << "the music plays";
    const float music = MuteMusic();
    driver.Step(30);
    const std::size_t beforeClick = driver.MixMark();
    driver.Step(10);
    EXPECT_LT(driver.MixPeak(beforeClick), kQuiet);
    const std::size_t click = driver.MixMark();
    Press(Top<HUDMainMenu>(), L"play");
    EXPECT_GT(driver.MixPeak(click), kAudible) << "the click";
    SoundSystem::Instance()->SetMusicVolume(music);
    ASSERT_EQ(map().state, TDMap::kNewProfileName);
    HUDModalInput* input = Top<HUDModalInput>();
    ASSERT_NE(input, nullptr);
    ASSERT_FALSE(input->text().empty()) << "a default name is offered";
    driver.Erase(static_cast<int>(input->text().size()));
    EXPECT_TRUE(input->text().empty());
    driver.Type("Tester");
    EXPECT_EQ(input->text(), L"Tester");
    ShotMatches("name_input");
    Press(input, L"ok");
    EXPECT_EQ(map().profile().currentName(), L"Tester");
  }

  // ---- The episodes: the locked second takes no click; the first opens its levels.
  {
    SCOPED_TRACE("episodes");
    ASSERT_EQ(map().state, TDMap::kEpisodeSelect);
    HUDEpisodeSelect* episodes = Top<HUDEpisodeSelect>();
    ASSERT_NE(episodes, nullptr);
    ASSERT_EQ(episodes->plates().size(), 2u);
    ASSERT_FALSE(episodes->plates()[0]->locked());
    ASSERT_TRUE(episodes->plates()[1]->locked());
    ShotMatches("episodes");
    const HUDEpisodeSelect::Plate& locked = *episodes->plates()[1];
    const math::Vector3& second = locked.outer->GetPosition();
    auto plate = [&](const std::vector<std::uint32_t>& frame) {
      return Samples(frame, second.x - locked.width / 2.0f, second.y - locked.height / 2.0f, locked.width,
                     locked.height);
    };
    PointAtCaption();  // off the plates: they show as before any pointer came
    const std::vector<std::uint32_t> before = plate(driver.ReadBack());
    driver.ClickDesign(second.x, second.y);
    driver.Step(2);
    EXPECT_EQ(map().state, TDMap::kEpisodeSelect);
    EXPECT_EQ(Top<HUDEpisodeSelect>(), episodes);
    PointAtCaption();
    {
      SCOPED_TRACE("the locked episode");
      Unchanged(before, plate(Shot("episodes_after_locked_click")));
    }
    const math::Vector3& first = episodes->plates()[0]->outer->GetPosition();
    driver.ClickDesign(first.x, first.y);
    driver.Step(2);
    ASSERT_EQ(map().state, TDMap::kLevelSelect);
    EXPECT_EQ(map().episodeIndex, 0);
  }

  // ---- The levels: the locked second takes no click and stays as drawn; the first starts.
  {
    SCOPED_TRACE("levels");
    HUDLevelSelect* levels = Top<HUDLevelSelect>();
    ASSERT_NE(levels, nullptr);
    ASSERT_GE(levels->plates().size(), 2u);
    ASSERT_TRUE(levels->plates()[0]->open);
    ASSERT_FALSE(levels->plates()[1]->open);
    ShotMatches("levels");
    const math::Rect locked = levels->plates()[1]->rect;
    auto plate = [&](const std::vector<std::uint32_t>& frame) {
      return Samples(frame, static_cast<float>(locked.x), static_cast<float>(locked.y),
                     static_cast<float>(locked.width), static_cast<float>(locked.height));
    };
    const std::vector<std::uint32_t> before = plate(driver.ReadBack());
    driver.ClickCentre(locked);
    driver.Step(10);
    EXPECT_EQ(map().state, TDMap::kLevelSelect);
    EXPECT_EQ(Top<HUDLevelSelect>(), levels);
    Unchanged(before, plate(Shot("levels_after_locked_click")));
    driver.ClickCentre(levels->plates()[0]->rect);
    ASSERT_TRUE(driver.StepUntil(
        [&] { return map().state == TDMap::kPlaying || map().state == TDMap::kUnlockMessage; }, 120));
    EXPECT_EQ(map().levelIndex, 0);
  }

  // ---- The first level: its unlock message, the tutorial's first step followed, the skip
  // question cancelled once and confirmed once.
  const int gemsAtStart = map().scoreKeeper().gems;
  {
    SCOPED_TRACE("tutorial");
    ASSERT_EQ(map().state, TDMap::kUnlockMessage);
    Shot("unlock_first_level");
    ASSERT_TRUE(driver.CloseUnlockMessages());
    TDTutorial& tutorial = *TDTutorial::instance();
    ASSERT_TRUE(tutorial.enabled());
    ASSERT_TRUE(tutorial.shown());
    const TDTutorialStep* step0 = TutorialStep(0);
    ASSERT_NE(step0, nullptr);
    EXPECT_EQ(step0->state, TDTutorialStep::kActive);
    Shot("tutorial_step0");
    // The step reserves one spot: a tower there completes it.
    TDSpotFrame* reserved = nullptr;
    for (const auto& frame : map().spotLayer()->frames()) {
      if (frame->spot && frame->name == L"#" + std::to_wstring(map().reservedSpot)) reserved = frame.get();
    }
    ASSERT_NE(reserved, nullptr) << "reserved spot " << map().reservedSpot;
    ASSERT_NE(driver.BuildOn(*reserved), nullptr);
    EXPECT_EQ(step0->state, TDTutorialStep::kDone);
    Shot("tutorial_step1");

    ClickSkip();
    ASSERT_NE(Question(), nullptr);
    Shot("tutorial_skip_question");
    ASSERT_GE(Question()->overButtons.size(), 2u);
    const HUDButtonOver& cancel = *Question()->overButtons[0];
    driver.ClickCentre(cancel.normalFrame().rect, cancel.offsetX);
    driver.Step(2);
    EXPECT_EQ(Question(), nullptr);
    EXPECT_TRUE(tutorial.enabled());
    ClickSkip();
    ASSERT_NE(Question(), nullptr);
    const HUDButtonOver& confirm = *Question()->overButtons[1];
    driver.ClickCentre(confirm.normalFrame().rect, confirm.offsetX);
    driver.Step(2);
    EXPECT_EQ(Question(), nullptr);
    EXPECT_FALSE(tutorial.enabled());
    EXPECT_FALSE(tutorial.shown());
  }

  // ---- Played at the fast speed to a win, a gem picked up on the way; the result counted.
  int gemsClicked = 0, gemsWon = 0, gemsSpent = 0, stars = 0;
  {
    SCOPED_TRACE("first level");
    // The first tower's first shot reaches the mix: heard with the music silenced, over the
    // quiet before it (the build's sounds are over, no unit was hit yet).
    ASSERT_TRUE(map().bullets().bullets().empty()) << "no shot yet";
    const float music = MuteMusic();
    const std::size_t waiting = driver.MixMark();
    ASSERT_TRUE(driver.StepUntil([&] { return !map().bullets().bullets().empty(); }, 60 * 60));
    const std::size_t shot = driver.MixMark() - 1;
    ASSERT_GE(shot, waiting + 30) << "the build's sounds are still playing";
    EXPECT_LT(driver.MixPeak(shot - 20, shot), kQuiet);
    driver.Step(3);
    EXPECT_GT(driver.MixPeak(shot), kAudible) << "the shot";
    SoundSystem::Instance()->SetMusicVolume(music);

    const TDButtonFrame* fast = hud().findButton(L"speed_btn");
    ASSERT_NE(fast, nullptr);
    driver.ClickCentre(fast->rect);
    EXPECT_EQ(map().speed, 2.0f);
    Shot("first_level");
    gemsClicked = PlayToTheEnd(gemsSpent);
    ASSERT_EQ(map().state, TDMap::kWon) << "lives " << map().lives;
    EXPECT_EQ(gemsClicked, 1);
    driver.Step(2);
    auto* result = Top<HUDLevelResultWindow>();
    ASSERT_NE(result, nullptr);
    // The counting runs in the updates; a drawn frame once it is over.
    for (int i = 0; i < 10 && result->phase != HUDLevelResultWindow::kDone; ++i) driver.Advance(60);
    driver.Step(1);
    ASSERT_EQ(result->phase, HUDLevelResultWindow::kDone);
    stars = result->stars();
    EXPECT_GE(stars, 1);
    // Clicked, or picked up for the player when they lay long or the level ended.
    gemsWon = map().scoreKeeper().gemsCollected;
    EXPECT_GE(gemsWon, gemsClicked);
    Shot("result");
    ClickButton(*result, L"done");
  }

  // ---- The shop after the level: an upgrade bought, the wheel turned, on to level 2.
  int boughtId = -1;
  {
    SCOPED_TRACE("shop");
    ASSERT_TRUE(driver.StepUntil([&] { return Top<HUDShopWindow>() != nullptr; }, 10));
    HUDShopWindow& shop = *Top<HUDShopWindow>();
    ASSERT_GE(shop.plates().size(), static_cast<std::size_t>(HUDShopWindow::kScrollingPlates));
    const HUDShopItemPlate& plate = *shop.plates()[0];
    boughtId = plate.upgradeId();
    ASSERT_TRUE(plate.affordable());
    const int gems = map().scoreKeeper().gems;
    driver.ClickDesign(plate.background().GetPosition().x + plate.buyContainer().GetPosition().x,
                       plate.background().GetPosition().y + plate.buyContainer().GetPosition().y);
    driver.Step(1);
    EXPECT_EQ(map().profile().getUpgradeLevel(boughtId), 0);
    EXPECT_GT(gems, map().scoreKeeper().gems);
    gemsSpent += gems - map().scoreKeeper().gems;
    driver.Wheel(-1, 500.0f, 300.0f);
    EXPECT_GT(shop.scrollPosition(), 0.0f);
    Shot("shop");
    ClickButton(shop, L"return_ac");
    ASSERT_TRUE(driver.StepUntil([&] { return map().state != TDMap::kShop; }, 10));
    EXPECT_EQ(map().levelIndex, 1);
  }

  // ---- Level 2: its unlock message; the HUD's options button opens the in-game menu, whose
  // options turn both volumes down a step; then back to the main menu.
  {
    SCOPED_TRACE("in-game menu");
    ASSERT_EQ(map().state, TDMap::kUnlockMessage);
    Shot("unlock_second_level");
    ASSERT_TRUE(driver.CloseUnlockMessages());
    const TDButtonFrame* pause = hud().findButton(L"options_btn");
    ASSERT_NE(pause, nullptr);
    driver.ClickCentre(pause->rect);
    driver.Step(2);
    ASSERT_EQ(map().state, TDMap::kIngameMenu);
    HUDIngameMenu* menu = Top<HUDIngameMenu>();
    ASSERT_NE(menu, nullptr);
    Shot("ingame_menu");
    ASSERT_TRUE(driver.Press(*menu, L"options"));
    OptionsDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    driver.Step(20);  // the show effect
    ASSERT_FALSE(dialog->IsDisabled());
    Click(dialog->GetMusicMinus());
    Click(dialog->GetSoundMinus());
    EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 0.75f);
    EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetSoundVolume(), 0.75f);
    Shot("options");
    Click(dialog->GetOkButton());
    driver.Step(20);
    EXPECT_EQ(Dialog(), nullptr);
    ASSERT_EQ(Top<HUDIngameMenu>(), menu);
    Press(menu, L"mmenu");
    ASSERT_EQ(map().state, TDMap::kMainMenu);
    Shot("main_menu_again");
  }

  // ---- The shop from the main menu and back.
  {
    SCOPED_TRACE("menu shop");
    Press(Top<HUDMainMenu>(), L"shop");
    HUDShopWindow* shop = Top<HUDShopWindow>();
    ASSERT_NE(shop, nullptr);
    Shot("menu_shop");
    ClickButton(*shop, L"back_ac");
    ASSERT_EQ(map().state, TDMap::kMainMenu);
  }

  // ---- The players: "Second" made, "Tester" chosen again, back to the menu, and quit.
  {
    SCOPED_TRACE("players");
    // The strip along the bottom edge, below the menu's buttons.
    ASSERT_NE(Top<HUDMainMenu>(), nullptr);
    driver.ClickDesign(512.0f, (HUDMainMenu::kProfileStripTop + 768.0f) / 2.0f);
    driver.Step(2);
    ASSERT_EQ(map().state, TDMap::kProfiles);
    Shot("players_list");
    Press(Top<HUDProfiles>(), L"create");
    ASSERT_EQ(map().state, TDMap::kNewProfileName);
    HUDModalInput* input = Top<HUDModalInput>();
    ASSERT_NE(input, nullptr);
    driver.Erase(static_cast<int>(input->text().size()));
    driver.Type("Second");
    Press(input, L"ok");
    ASSERT_EQ(map().state, TDMap::kProfiles);
    EXPECT_EQ(map().profile().currentName(), L"Second");
    HUDProfiles* list = Top<HUDProfiles>();
    ASSERT_NE(list, nullptr);
    const std::vector<std::wstring>& names = map().profile().otherNames();
    int row = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == L"Tester") row = static_cast<int>(i) + 1;
    }
    ASSERT_GE(row, 1);
    const auto rect = list->textRects().find(L"profile" + std::to_wstring(row));
    ASSERT_NE(rect, list->textRects().end());
    driver.ClickCentre(rect->second->rect);
    driver.Step(2);
    EXPECT_EQ(map().profile().currentName(), L"Tester");
    ShotMatches("players");
    Press(list, L"back");
    ASSERT_EQ(map().state, TDMap::kMainMenu);
    Press(Top<HUDMainMenu>(), L"cloze");
    ASSERT_TRUE(driver.RunToEnd(120)) << "the main loop goes on after quitting";
    EXPECT_EQ(driver.game().GetExitCode(), 0);
  }

  // ---- What the run left behind, once the program ended as it does after its loop.
  EXPECT_EQ(e2e::GameDriver::MissingStrings(), 0);
  // The whole run's mix: music and effects together stay within full scale but for rare
  // moments, which the mixer's limiter takes down (it would clip otherwise).
  const std::uint64_t limited = SoundSystem::Instance()->GetAudio().LimitedFrames();
  EXPECT_GT(driver.mixFrames(), 44100u * 60);
  EXPECT_LE(limited, driver.mixFrames() / 1000) << limited << " of " << driver.mixFrames() << " frames limited";
  driver.End();
  EXPECT_TRUE(driver.opened().empty()) << "quitting opens nothing: " << driver.opened().front();
  // The game writes nothing beside itself.
  {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path().filename());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"data", "data.dat", "logo", "website.url"}));
  }
  {
    SCOPED_TRACE("log");
    std::size_t start = 0;
    const std::string& log = driver.log();
    std::ofstream(std::string(TD_E2E_ARTEFACT_DIR) + "/route_log.txt", std::ios::binary) << log;
    while (start < log.size()) {
      std::size_t end = log.find('\n', start);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(start, end - start);
      EXPECT_FALSE(FailureLine(line)) << line;
      start = end + 1;
    }
  }
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile((driver.userFolder() + "/profiles.xml").c_str()), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* root = doc.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->Attribute("currentProfile"), "Tester");
  std::vector<std::string> names;
  for (const tinyxml2::XMLElement* p = root->FirstChildElement("Profile"); p; p = p->NextSiblingElement("Profile")) {
    names.push_back(p->Attribute("name") ? p->Attribute("name") : "");
  }
  EXPECT_EQ(names, (std::vector<std::string>{base::WideToUtf8(std::wstring(file::kDefaultProfileName)), "Tester",
                                             "Second"}));
  const tinyxml2::XMLElement* tester = ProfileNamed(doc, "Tester");
  ASSERT_NE(tester, nullptr);
  // The first level's record, with the gems its result gave.
  int recordGems = -1;
  {
    const tinyxml2::XMLElement* levels = tester->FirstChildElement("levels");
    ASSERT_NE(levels, nullptr);
    const tinyxml2::XMLElement* record = nullptr;
    for (const tinyxml2::XMLElement* l = levels->FirstChildElement(); l; l = l->NextSiblingElement()) {
      if (l->IntAttribute("episode", -1) == 0 && l->IntAttribute("n", -1) == 0) record = l;
    }
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->IntAttribute("stars"), stars);
    EXPECT_GT(record->IntAttribute("high"), 0);
    recordGems = record->IntAttribute("gems", -1);
    EXPECT_GE(recordGems, 0);
  }
  // Gems: what the profile started with, those the level gave and the result's, less the
  // spots bought with gems and the upgrade.
  const tinyxml2::XMLElement* gems = tester->FirstChildElement("gems");
  ASSERT_NE(gems, nullptr);
  EXPECT_EQ(gems->IntAttribute("amount", -1), gemsAtStart + gemsWon + recordGems - gemsSpent)
      << "start " << gemsAtStart << ", won " << gemsWon << ", result " << recordGems << ", spent " << gemsSpent;
  // The upgrade bought once: its first step, level 0.
  {
    const tinyxml2::XMLElement* upgrades = tester->FirstChildElement("upgrades");
    ASSERT_NE(upgrades, nullptr);
    int level = -100;
    for (const tinyxml2::XMLElement* u = upgrades->FirstChildElement("upgrade"); u; u = u->NextSiblingElement("upgrade")) {
      if (u->IntAttribute("id", -1) == boughtId) level = u->IntAttribute("level", -100);
    }
    EXPECT_EQ(level, 0);
  }
  for (const char* volume : {"music", "sound"}) {
    const tinyxml2::XMLElement* v = tester->FirstChildElement(volume);
    ASSERT_NE(v, nullptr) << volume;
    EXPECT_FLOAT_EQ(v->FloatAttribute("v", -1.0f), 0.75f) << volume;
  }
  const tinyxml2::XMLElement* tutorial = tester->FirstChildElement("tutorial");
  ASSERT_NE(tutorial, nullptr);
  EXPECT_FALSE(tutorial->BoolAttribute("avail", true));
}

}  // namespace
