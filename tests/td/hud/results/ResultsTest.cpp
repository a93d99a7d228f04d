// The level result window, the in-game menu and the unlock message, headless: over the sample
// content with the real HUD bound to a controller, and over small layouts of a test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/hud/results/HUDConfirmTutorialCancelDialog.h"
#include "Src/td/hud/results/HUDIngameMenu.h"
#include "Src/td/hud/results/HUDLevelResultWindow.h"
#include "Src/td/hud/results/HUDUnlockMessage.h"
#include "tests/td/hud/ScreenFixture.h"

namespace {

// Looks up a localised string by a narrow key, widening it byte by byte. Only plain ASCII keys
// come out as the intended wide key.
std::wstring Text(const char* key) { return LocalStrings::instance().get(std::wstring(key, key + std::strlen(key))); }

// Counts the calls that reach the shell's options, so the menu test can check that only the
// "options" button opened them, and opened them once.
struct RecordingShell : TDShell {
  void showOptions() override { ++options; }
  int options = 0;
};

// Counts each show and writes "skip" and "clear" into the shared events list in call order. Its
// clear still runs the base's clear after recording.
struct SkipTutorial : test::RecordingTutorial {
  void show() override { ++shows; }
  void skip() override { events.push_back("skip"); }
  void clear() override {
    events.push_back("clear");
    test::RecordingTutorial::clear();
  }
  int shows = 0;
};

// The sample content with a controller whose ports record the shell and the tutorial.
class ResultsTest : public test::SampleScreenTest {
 protected:
  // Drops the base fixture's controller first, then builds a new one whose ports point at this
  // fixture's shell, tutorial and particles. The HUD is bound last, so it follows the new
  // controller.
  void SetUp() override {
    SampleScreenTest::SetUp();
    map.reset();
    TDPorts ports;
    ports.hud = hud.get();
    ports.sounds = &sounds;
    ports.shell = &shell;
    ports.tutorial = &tutorial;
    ports.particles = &particles;
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
  }

  // A level that ended with these lives of 20 and this kill score, level index `level`.
  void EndLevel(int level, float lives, int kills, bool won) {
    map->levelIndex = level;
    map->lives = lives;
    // Twenty at the start is the scale for the stars: 10 lives of 20 give 2 stars, and 21 give
    // none.
    map->livesAtStart = 20.0f;
    map->scoreKeeper().killScore = kills;
    // The state matches the flag, as the end of a real level would leave it.
    map->state = won ? TDMap::kWon : TDMap::kLost;
  }
  // Making the window saves the level record. Each call writes to the profile before any update
  // runs.
  std::unique_ptr<HUDLevelResultWindow> Result(bool won) {
    return std::make_unique<HUDLevelResultWindow>(board, *map, won);
  }
  // Finds the frame by name. A missing frame fails the test instead of reading as hidden, so a
  // renamed layout frame cannot pass as invisible.
  bool FrameVisible(const HUDWindow& window, const std::wstring& name) {
    for (const auto& frame : window.frames()) {
      if (frame->name == name) return frame->visible != 0;
    }
    ADD_FAILURE() << "no frame " << base::WideToUtf8(name);
    return false;
  }
  // The first sample level, playing, its unlock message closed by its "ok"s.
  void StartLevel() {
    map->episodeIndex = 0;
    map->levelIndex = 0;
    ASSERT_EQ(map->loadLevel(), QS_OK);
    // Settle lets the HUD open the level's unlock message before the next call clicks it away.
    Settle();
    CloseUnlockMessages();
  }

  RecordingShell shell;
  SkipTutorial tutorial;
  test::RecordingParticles particles;
};

TEST_F(ResultsTest, StarsFollowTheLivesKeptAndOnlyAWinSavesThem) {
  struct Case {
    float lives;
    int stars;
  };
  // Full lives give 3 stars, half give 2, any fraction gives 1 and none gives 0. More lives than
  // at the start give no star at all.
  const Case cases[] = {{20.0f, 3}, {10.0f, 2}, {0.5f, 1}, {0.0f, 0}, {21.0f, 0}};
  // Each of the ten endings, five cases won and lost, gets its own level index, so no record
  // overwrites another.
  int level = 0;
  for (const Case& c : cases) {
    for (bool won : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.lives << " of 20, " << (won ? "won" : "lost"));
      EndLevel(level, c.lives, 30, won);
      auto window = Result(won);
      // The star count is worked out for a loss too; only the frames and the save show the
      // difference.
      EXPECT_EQ(window->stars(), c.stars);
      // A star frame is shown only for a win and only below the count: 2 stars show star0 and
      // star1 and hide star2.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(FrameVisible(*window, L"star" + hudInt(i)), won && i < c.stars) << i;
      const std::unique_ptr<TDLevelResult> saved = map->profile().getLevelRecord(0, level);
      ASSERT_NE(saved, nullptr);
      EXPECT_EQ(saved->stars, won ? c.stars : 0);
      EXPECT_EQ(saved->kills, 30);
      // The health bonus is the lives times 100, cut to an int. 0.5 lives give 50, and 21 lives
      // give 2100 although they earn no star.
      EXPECT_EQ(saved->healthBonus, static_cast<int>(c.lives * 100.0f));
      ++level;
    }
  }
}

TEST_F(ResultsTest, WonAndLostShowTheirOwnFramesAndTexts) {
  EndLevel(4, 15.0f, 40, true);
  map->scoreKeeper().comboBonus = 7;
  map->scoreKeeper().gemsCollected = 3;
  auto won = Result(true);
  for (const wchar_t* hidden : {L"back_lose", L"diffictly_lose", L"defeat_label", L"victory_label"})
    EXPECT_FALSE(FrameVisible(*won, hidden)) << base::WideToUtf8(hidden);
  EXPECT_TRUE(FrameVisible(*won, L"back_win"));
  EXPECT_EQ(won->text(L"levelResult"), Text("game_win"));
  // Episodes and levels count from one in the name: episode 0, level index 4 reads "1 - 5".
  EXPECT_EQ(won->text(L"levelName"), Text("episode0") + L" 1 - 5");
  // The mode as the controller leaves it reads as easy; mode 2, below, reads as hard.
  EXPECT_EQ(won->text(L"gameName"), Text("diff_easy"));
  // The combo bonus is shown as it is; it is not counted up.
  EXPECT_EQ(won->text(L"goldBonus"), Text("game_combo_bonus") + L"7");
  EXPECT_EQ(won->text(L"gems"), Text("gems") + L": 3");
  // Before any update the kill score reads 0, even with 40 kills: the count starts from nothing.
  EXPECT_EQ(won->text(L"killScore"), Text("game_kill_score") + L"0");

  EndLevel(5, 15.0f, 40, false);
  map->gameMode = 2;
  auto lost = Result(false);
  for (const wchar_t* hidden : {L"back_win", L"diffictly", L"victory_label", L"defeat_label"})
    EXPECT_FALSE(FrameVisible(*lost, hidden)) << base::WideToUtf8(hidden);
  EXPECT_TRUE(FrameVisible(*lost, L"diffictly_lose"));
  EXPECT_EQ(lost->text(L"levelResult"), Text("game_lose"));
  EXPECT_EQ(lost->text(L"gameName"), Text("diff_hard"));
  // A loss empties the combo and level name texts instead of filling them.
  EXPECT_EQ(lost->text(L"goldBonus"), L"");
  EXPECT_EQ(lost->text(L"levelName"), L"");
  // The prefixes keep the blank before the number.
  EXPECT_EQ(Text("game_kill_score").back(), L'\u00a0');
}

TEST_F(ResultsTest, BestScoreIsTheBetterOfTheStoredHighAndThisScore) {
  struct Case {
    int storedHigh;  // -1: no record
    int kills;       // this score, with no lives left
    const wchar_t* shown;
  };
  const Case cases[] = {{300, 250, L"300"}, {300, 400, L"400"}, {-1, 250, nullptr}};
  int level = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kills);
    // A stored result with only its kills set stands for the earlier high. -1 means no record, and
    // it loses to any kill count in the max below.
    if (c.storedHigh >= 0) map->profile().saveLevelResult(0, level, TDLevelResult{.kills = c.storedHigh});
    ASSERT_EQ(map->profile().getLevelRecord(0, level) != nullptr, c.storedHigh >= 0);
    EndLevel(level, 0.0f, c.kills, true);
    auto window = Result(true);
    // Stored 300 against 250 shows 300, stored 300 against 400 shows 400, and without a record the
    // text is empty.
    EXPECT_EQ(window->text(L"bestScore"), c.shown ? Text("game_best_score") + c.shown : L"");
    // Without a record the result is saved all the same.
    const std::unique_ptr<TDLevelResult> saved = map->profile().getLevelRecord(0, level);
    ASSERT_NE(saved, nullptr);
    // The saved high is the larger of the two: 300 and 250 give 300, and no record with 250 gives
    // 250.
    EXPECT_EQ(saved->high, std::max(c.storedHigh, c.kills));
    ++level;
  }
}

TEST_F(ResultsTest, TheWindowSavesOnceWhenItIsMadeAndCountsWithoutSaving) {
  EndLevel(3, 20.0f, 12, true);
  auto window = Result(true);
  ASSERT_NE(map->profile().getLevelRecord(0, 3), nullptr);
  // Once the record is removed, any save during the counting would bring it back.
  map->profile().removeLevelRecord(0, 3);
  // 300 steps of 1/60 run five seconds, more than the growth and three one-second counts need.
  for (int i = 0; i < 300; ++i) window->update(1.0f / 60.0f);
  EXPECT_EQ(window->phase, HUDLevelResultWindow::kDone);
  EXPECT_EQ(map->profile().getLevelRecord(0, 3), nullptr);
}

TEST_F(ResultsTest, CountsKillsLivesAndTotalOneSecondEach) {
  EndLevel(6, 10.0f, 12, true);
  map->scoreKeeper().comboBonus = 4;
  auto window = Result(true);
  const std::wstring kills = Text("game_kill_score"), life = Text("game_life_bonus"), total = Text("game_total_score");
  // Grows in a quarter second, from nothing.
  EXPECT_EQ(window->scale, 0.0f);
  // The growth takes a quarter second, so 0.125 seconds give half the scale.
  window->update(0.125f);
  EXPECT_FLOAT_EQ(window->scale, 0.5f);
  EXPECT_EQ(window->phase, HUDLevelResultWindow::kGrowing);
  // At 0.275 seconds the growth is over and the kill count has begun.
  window->update(0.15f);
  EXPECT_EQ(window->phase, HUDLevelResultWindow::kKills);
  EXPECT_EQ(window->text(L"killScore"), kills + L"0");
  // About half a second into the kill count, 12 kills show as 6.
  window->update(0.5f);
  EXPECT_EQ(window->scale, 1.0f);
  EXPECT_EQ(window->text(L"killScore"), kills + L"6");
  window->update(0.5f);
  EXPECT_EQ(window->text(L"killScore"), kills + L"12");
  EXPECT_EQ(window->text(L"lifeBonus"), life + L"0");
  // The kill count ends just past its one second; only then does the life count start.
  window->update(0.01f);  // past the second
  EXPECT_EQ(window->phase, HUDLevelResultWindow::kLives);
  window->update(0.5f);
  // 10 lives make a bonus of 1000, so half the second shows 500.
  EXPECT_EQ(window->text(L"lifeBonus"), life + L"500");
  window->update(0.51f);
  EXPECT_EQ(window->text(L"lifeBonus"), life + L"1000");
  EXPECT_EQ(window->phase, HUDLevelResultWindow::kTotal);
  // The total is 12 + 1000 = 1012, without the combo bonus of 4. A quarter of a second shows 253.
  window->update(0.25f);
  EXPECT_EQ(window->text(L"totalScore"), total + L"253");
  window->update(0.76f);
  EXPECT_EQ(window->text(L"totalScore"), total + L"1012");
  EXPECT_EQ(window->phase, HUDLevelResultWindow::kDone);
  // The combo bonus never counts; the kill count left it alone.
  EXPECT_EQ(window->text(L"goldBonus"), Text("game_combo_bonus") + L"4");
}

TEST_F(ResultsTest, TheCountsEndOnTheSavedScore) {
  int level = 8;
  // Fractional lives give a times-100 bonus that is not a whole number. The counts must still stop
  // on the int that was saved, not on a value of their own.
  for (float lives : {0.29f, 7.77f, 19.99f}) {
    SCOPED_TRACE(lives);
    EndLevel(level, lives, 5, true);
    auto window = Result(true);
    for (int i = 0; i < 300; ++i) window->update(1.0f / 60.0f);
    const std::unique_ptr<TDLevelResult> saved = map->profile().getLevelRecord(0, level);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(window->text(L"lifeBonus"), Text("game_life_bonus") + hudInt(saved->healthBonus));
    EXPECT_EQ(window->text(L"totalScore"), Text("game_total_score") + hudInt(saved->totalScore()));
    ++level;
  }
}

TEST_F(ResultsTest, WithoutKillsTheComboTextEmptiesAndTheLifeBonusCountsNext) {
  EndLevel(7, 20.0f, 0, true);
  auto window = Result(true);
  // 0.3 seconds puts the window past the growth and into the kill count.
  window->update(0.3f);
  ASSERT_EQ(window->phase, HUDLevelResultWindow::kKills);
  // With no kills, the kill count gives way to a phase of its own that empties the combo text.
  window->update(0.01f);
  EXPECT_EQ(window->phase, HUDLevelResultWindow::kNoKills);
  EXPECT_EQ(window->text(L"goldBonus"), L"");
  window->update(0.01f);
  EXPECT_EQ(window->phase, HUDLevelResultWindow::kLives);
  // 20 lives make 2000, so half a second shows 1000. The kill score stays at 0.
  window->update(0.5f);
  EXPECT_EQ(window->text(L"lifeBonus"), Text("game_life_bonus") + L"1000");
  EXPECT_EQ(window->text(L"killScore"), Text("game_kill_score") + L"0");
}

TEST_F(ResultsTest, TheEndOfALevelOpensTheResultAndStopsTheEffects) {
  StartLevel();
  // The effect must still be running when the level ends, to see that the win puts it into its
  // finishing state.
  map->addEffect("damage_h", 100.0f, 100.0f, true);
  // Full lives make the win worth 3 stars.
  map->lives = map->livesAtStart;
  map->win();
  Settle();
  auto* window = dynamic_cast<HUDLevelResultWindow*>(hud->topWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->won());
  EXPECT_EQ(window->stars(), 3);
  ASSERT_FALSE(map->effectsA.empty());
  for (const auto& effect : map->effectsA) EXPECT_EQ(effect->state(), TDEmitter::kFinishing);
  ASSERT_NE(map->profile().getLevelRecord(0, 0), nullptr);
  EXPECT_EQ(map->profile().getLevelRecord(0, 0)->stars, 3);
  // "done" leads on to the shop.
  Click(window->findButton(L"done")->rect);
  EXPECT_EQ(map->state, TDMap::kShop);
}

TEST_F(ResultsTest, InGameMenuButtonsLeadWhereTheirNamesSay) {
  struct Case {
    const char* name;
    int state;
  };
  // Only "resume" and "close" go back to play. "options" keeps the menu and calls the shell, and
  // "restart" comes back to the new level's unlock message.
  const Case cases[] = {{"resume", TDMap::kPlaying},    {"close", TDMap::kPlaying},
                        {"restart", TDMap::kUnlockMessage},  // the level starts again with its unlocks
                        {"mmenu", TDMap::kMainMenu},    {"options", TDMap::kIngameMenu},
                        {"levels", TDMap::kLevelSelect}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartLevel();
    // Clears the unlock message that StartLevel left, so the window on top after the pause is the
    // menu.
    hud->deleteActiveWindows();
    Settle();
    map->pause();
    Settle();
    auto* menu = dynamic_cast<HUDIngameMenu*>(hud->topWindow());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->texts().front().second, Text("ingame_caption"));
    // The icon starts hidden; the draw shows it over the buttons anyway.
    EXPECT_FALSE(FrameVisible(*menu, L"main_menu_ico"));
    // The menu has six hover buttons and no plain buttons, one hover button for each case.
    ASSERT_EQ(menu->overButtons.size(), 6u);
    EXPECT_TRUE(menu->buttons().empty());
    const HUDButtonOver* button = menu->findOverButton(std::wstring(c.name, c.name + std::strlen(c.name)));
    ASSERT_NE(button, nullptr);
    // The labels are the localised sub-group names.
    const std::string group = (std::string(c.name) == "close" ? "ingamex_" : "ingame_") + std::string(c.name);
    EXPECT_EQ(button->label, Text(group.c_str()));
    // The counts are taken before the click, so the differences below belong to this click alone.
    const int options = shell.options, shows = tutorial.shows;
    Click(button->shownFrame().rect);
    Settle();
    EXPECT_EQ(map->state, c.state);
    EXPECT_EQ(shell.options - options, std::string(c.name) == "options" ? 1 : 0);
    const bool resumed = c.state == TDMap::kPlaying;
    // The tutorial is shown again only when play resumes. Then no window is left and the fade is
    // at rest.
    EXPECT_EQ(tutorial.shows - shows, resumed ? 1 : 0);
    if (resumed) {
      EXPECT_EQ(hud->topWindow(), nullptr);
      EXPECT_EQ(hud->fadeState(), 0);
    }
  }
}

TEST_F(ResultsTest, InGameMenuKeepsItsOwnPointer) {
  hud->pushIngameMenu();
  Settle();
  HUDWindow* menu = hud->topWindow();
  ASSERT_NE(dynamic_cast<HUDIngameMenu*>(menu), nullptr);
  // The menu's pointer and the board's last pointer are set to different places. After the update
  // they must still differ, so the HUD has not copied one into the other.
  menu->pointerX = 40.0f;
  menu->pointerY = 50.0f;
  board.lastPointerX = 321.0f;
  board.lastPointerY = 123.0f;
  hud->update(0.1f);
  EXPECT_EQ(menu->pointerX, 40.0f);
  EXPECT_EQ(menu->pointerY, 50.0f);
}

TEST_F(ResultsTest, TheSampleUnlockMessageWalksEveryIdOfTheFirstLevel) {
  const std::vector<int>& ids = map->unlocks().newIds(0, 0);
  ASSERT_GE(ids.size(), 2u);
  HUDUnlockMessage message(board, ids);
  EXPECT_EQ(message.ids(), ids);
  const TDButtonFrame* ok = message.findButton(L"ok");
  ASSERT_NE(ok, nullptr);
  // The centre of the "ok" button; every step is clicked there.
  const int x = ok->rect.x + ok->rect.width / 2, y = ok->rect.y + ok->rect.height / 2;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    int shown = 0;
    // Exactly one icon is visible at each step, the one for the current id.
    for (const TDFrameEntry* icon : message.icons()) {
      if (icon->visible) {
        ++shown;
        EXPECT_EQ(icon->name, L"icons/id" + hudInt(ids[i]));
      }
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(message.texts().back().second, Text(("unlock_" + std::to_string(ids[i])).c_str()));
    // The hit test answers -1 even over "ok"; the message takes its clicks through click.
    EXPECT_EQ(message.hitTest(x, y), -1);
    // Each click moves to the next id, and only the click on the last id reports "ok".
    EXPECT_EQ(message.click(x, y), i + 1 == ids.size() ? "ok" : "");
  }
}

TEST_F(ResultsTest, TheTutorialQuestionSkipsAndClearsTheTutorialOnlyWhenConfirmed) {
  for (int pressed : {0, 1}) {
    SCOPED_TRACE(pressed == 0 ? "cancel" : "confirm");
    tutorial.events.clear();
    hud->showTutorialCancelDialog();
    auto* question = dynamic_cast<HUDConfirmTutorialCancelDialog*>(board.modalDialog.get());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->texts().front().second, Text("tutorial_skip_caption"));
    ASSERT_GE(question->overButtons.size(), 2u);
    // Index 0 is cancel and index 1 is confirm.
    const HUDButtonOver& button = *question->overButtons[static_cast<std::size_t>(pressed)];
    const math::Rect r = button.shownFrame().rect;
    // The button is drawn shifted by its offsetX, so the press goes to the centre of where it is
    // drawn.
    question->onMouseDown(r.x + r.width / 2 + static_cast<int>(button.offsetX), r.y + r.height / 2);
    // The dialog closes whichever button is pressed.
    EXPECT_FALSE(question->open);
    const std::vector<std::string> expected =
        pressed == 1 ? std::vector<std::string>{"skip", "clear"} : std::vector<std::string>{};
    EXPECT_EQ(tutorial.events, expected);
    // Dropping the dialog lets the next pass open a fresh one.
    board.modalDialog.reset();
  }
}

// Small layouts of the test's own.
class UnlockMessageTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // There are icons only for ids 7 and 9. The "ok" button covers 250 to 350 by 320 to 360, so
    // 300,340 is its centre.
    PutFolder("td/data/message", {{"panel", 100, 100, 400, 300, 0},
                                  {"icons/id7", 200, 150, 64, 64, 1},
                                  {"icons/id9", 200, 150, 64, 64, 2},
                                  {"button/ok", 250, 320, 100, 40, 3},
                                  {"text/caption", 100, 100, 400, 40, 4},
                                  {"text/message", 100, 240, 400, 40, 5},
                                  {"text/button", 250, 320, 100, 40, 6}});
  }
  // Lists the names of the icons shown now, in layout order.
  static std::vector<std::wstring> Shown(const HUDUnlockMessage& message) {
    std::vector<std::wstring> names;
    for (const TDFrameEntry* icon : message.icons()) {
      if (icon->visible) names.push_back(icon->name);
    }
    return names;
  }
};

TEST_F(UnlockMessageTest, IdsWithoutAnIconAreLeftOutAndOkWalksTheRest) {
  struct Case {
    std::vector<int> ids;
    std::vector<int> kept;
  };
  // Ids without an icon are dropped and the rest keep their given order: 7, 3, 9 becomes 7, 9, and
  // 3, 4 leaves nothing.
  const Case cases[] = {{{3, 7}, {7}}, {{7, 3, 9}, {7, 9}}, {{9, 7}, {9, 7}}, {{3, 4}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ids.size() << " ids, first " << c.ids.front());
    HUDUnlockMessage message(board, c.ids);
    EXPECT_EQ(message.ids(), c.kept);
    // The icons are the layout's two, whatever ids were asked for.
    EXPECT_EQ(message.icons().size(), 2u);
    // Outside the button nothing moves on.
    EXPECT_EQ(message.click(10, 10), "");
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(Shown(message), std::vector<std::wstring>{L"icons/id" + hudInt(c.kept[i])});
      EXPECT_EQ(message.position(), static_cast<int>(i));
      EXPECT_EQ(message.click(300, 340), i + 1 == c.kept.size() ? "ok" : "");
    }
    // Once walked through, the button still answers -1 to the hit test.
    EXPECT_EQ(message.hitTest(300, 340), -1);
  }
  // The button's click sound plays on every "ok".
  EXPECT_EQ(Played("simple"), 5);
}

TEST_F(UnlockMessageTest, AListWithNothingToShowOpensNoWindowAndPlayGoesOn) {
  // Level 0 unlocks ids 3 and 4, which have no icon; level 1 unlocks 7, which has one.
  Put("td/unlocks.csv", "0;0;3,4\n0;1;7\n");
  HUD hud(board, L"ui");
  SkipTutorial tutorial;
  TDPorts ports;
  ports.hud = &hud;
  ports.tutorial = &tutorial;
  TDMap map(ports);
  hud.bind(map);
  map.state = TDMap::kPlaying;
  // Speed 2 shows that the unlock step sets it back to 1 even when no window opens.
  map.speed = 2.0f;
  map.showLevelUnlocks();
  hud.update(0.0f);
  EXPECT_EQ(hud.topWindow(), nullptr);
  EXPECT_EQ(map.state, TDMap::kPlaying);
  EXPECT_EQ(map.speed, 1.0f);
  EXPECT_EQ(hud.fadeState(), 0);
  // The tutorial still hears that the unlock window closed, though none opened.
  EXPECT_EQ(tutorial.events, std::vector<std::string>{"unlock_window_close"});

  // With an icon the message opens, holds play and closes by its "ok".
  map.levelIndex = 1;
  map.showLevelUnlocks();
  hud.update(0.0f);
  ASSERT_NE(dynamic_cast<HUDUnlockMessage*>(hud.topWindow()), nullptr);
  EXPECT_EQ(map.state, TDMap::kUnlockMessage);
  // The open message stops the game by setting the speed to 0.
  EXPECT_EQ(map.speed, 0.0f);
  // The click goes through the controller, at the centre of "ok", as input would.
  map.onMouseDown(300, 340);
  hud.update(0.0f);
  EXPECT_EQ(hud.topWindow(), nullptr);
  EXPECT_EQ(map.state, TDMap::kPlaying);
  // One more tutorial event, from the message that really opened and closed.
  EXPECT_EQ(tutorial.events.size(), 2u);
}

class ResultLayoutTest : public test::ScreenTest {};

TEST_F(ResultLayoutTest, MissingPiecesAreLoggedAndTheRestStillWorks) {
  // One star frame, two text places and one button: the rest is missing.
  PutFolder("td/ui_levelresult", {{"back_win", 100, 100, 600, 500, 0},
                                  {"star0", 200, 200, 60, 60, 1},
                                  {"button/restart", 200, 500, 100, 40, 2},
                                  {"text/killScore", 150, 300, 400, 40, 3},
                                  {"text/totalScore", 150, 350, 400, 40, 4}});
  // A controller with no ports: the window must work without a HUD, sounds or shell.
  TDMap map;
  map.lives = 20.0f;
  map.livesAtStart = 20.0f;
  map.scoreKeeper().killScore = 9;
  map.state = TDMap::kWon;
  HUDLevelResultWindow window(board, map, true);
  // Full lives give 3 stars although only star0 is in the layout.
  EXPECT_EQ(window.stars(), 3);
  for (const char* missing : {"frame star1", "frame star2", "button done", "button menu", "text lifeBonus"})
    EXPECT_TRUE(Logged(missing)) << missing;
  EXPECT_FALSE(Logged("frame star0"));
  EXPECT_FALSE(Logged("text killScore"));
  // Missing texts and frames do not stop the counts from reaching the end.
  for (int i = 0; i < 300; ++i) window.update(1.0f / 60.0f);
  EXPECT_EQ(window.phase, HUDLevelResultWindow::kDone);
  // The result was saved for episode 0, level 0, where the controller starts.
  EXPECT_NE(map.profile().getLevelRecord(0, 0), nullptr);
}

}  // namespace
