/*
 * Tests how a running TDMap moves between states and how a level is started, restarted, won or
 * refused. The TDMapStateTest fixture writes a unit, an upgrade for all targets, a level with one
 * three-unit wave on a two-link path, and a level with no waves. Start() rebuilds the map with
 * recording ports, so each test checks HUD, tutorial and sound calls as recorded lists and
 * counters. Run() drives update() in fixed steps. Last, a determinism test runs a real content
 * level twice from the same seed and compares a bit-exact hash of the end state.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Math/Random.h"
#include "Platform/System/Directory.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/modifiers/TDModifier.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDRecordingPorts.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

class TDMapStateTest : public test::TDLevelTest {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    // Unit 1: 10 health, 1 life, 30 px/s, reward 5.
    Put("td/units_sheet.csv", test::SheetRow({{"id", "1"}, {"health", "10"}, {"strength", "1"}, {"speed", "30"},
                                               {"cost", "5"}, {"fps", "10"}}));
    // Target id -1 applies the upgrade to all targets; it is unowned until a test sets its level.
    Put("td/upgrades.xml", R"(<upgrades><upgrade id="8" section="2" icon="hp"><targets><target id="-1"/></targets>
        <steps><step cost_r="1"><attributes><p name="maxHP" value="5"/></attributes></step></steps></upgrade>
        </upgrades>)");
    // Spawn 1 -> 2 -> goal 3, 200 px; three units due at 0, 1 and 2 s.
    PutLevel("td/level_01_01.xml",
             "<li>x/td/data/none/</li><budget>120</budget>"
             "<waves><wave timeout=\"0\" spawn=\"-1\"><u id=\"1\" upgrade=\"1\" x=\"0\" y=\"-65\"/>"
             "<u id=\"1\" upgrade=\"1\" x=\"45\" y=\"-65\"/><u id=\"1\" upgrade=\"1\" x=\"90\" y=\"-65\"/></wave></waves>"
             "<points><p id=\"1\" x=\"0\" y=\"100\"><param name=\"spawn\" value=\"1\"/></p>"
             "<p id=\"2\" x=\"100\" y=\"100\"/><p id=\"3\" x=\"200\" y=\"100\"><param name=\"goal\" value=\"1\"/></p>"
             "</points><links><l sid=\"1\" eid=\"2\" anchor_x=\"50\" anchor_y=\"100\"/>"
             "<l sid=\"2\" eid=\"3\" anchor_x=\"150\" anchor_y=\"100\"/></links><spots/>");
    // The second level has no waves and a budget of 10; a map with levelIndex 1 loads it.
    PutLevel("td/level_01_02.xml", "<li>x/td/data/none/</li><budget>10</budget><points/><links/><spots/>");
  }

  TDMap& Start(int level = 0) {
    // The old map is destroyed before the new one is built, so the two never exist together.
    map.reset();  // its sprite sets go with it
    map = std::make_unique<TDMap>(recorded.ports());
    // levelIndex 0 loads td/level_01_01.xml: indices count from 0, while file numbers count from
    // 1.
    map->levelIndex = level;
    EXPECT_EQ(map->loadLevel(), QS_OK) << system.debugOutput;
    return *map;
  }
  void Run(float seconds, float step = 0.1f) {
    // The 1e-4 margin stops float drift in t from adding an extra step: twenty steps of 0.1 may
    // sum to just under 2.0.
    for (float t = 0.0f; t < seconds - 1e-4f; t += step) map->update(step);
  }

  test::RecordingPorts recorded;
  std::unique_ptr<TDMap> map;
};

TEST_F(TDMapStateTest, OnlyPlayingAtSpeedAdvancesTheWorld) {
  struct Case {
    int state;
    float speed;
    bool advances;
  };
  // Only state 0 with nonzero speed advances; the other states run with speed 1 to show that state
  // alone can stop the world.
  for (const Case& c : std::vector<Case>{{0, 1.0f, true}, {0, 2.0f, true}, {0, 0.0f, false}, {4, 1.0f, false},
                                         {1, 1.0f, false}, {3, 1.0f, false}}) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " speed " << c.speed);
    map.reset();
    recorded = {};
    Start();
    map->state = c.state;
    map->speed = c.speed;
    Run(2.0f);
    // Game time scales with speed, but the HUD and tutorial always get the real two seconds.
    EXPECT_NEAR(map->gameTime, 2.0f * c.speed, 1e-4f);
    EXPECT_NEAR(recorded.hud.updated, 2.0f, 1e-4f);  // menus and the HUD run on real time
    EXPECT_NEAR(recorded.tutorial.updated, 2.0f, 1e-4f);
    // Paused, the first unit (due at 0) still appears, but nothing moves on.
    EXPECT_NEAR(map->waves().clock(), c.advances ? 2.0f * c.speed : 0.0f, 1e-3f);
    // At speed 1 the units due at 0 and 1 s appear in two seconds, but the one due at 2 s does not
    // because the wave starts a frame late; at speed 2 all three appear.
    const std::size_t due = c.speed == 2.0f ? 3u : 2u;  // the wave starts a frame late
    // In state 0 at speed 0 the first unit still appears; the other states spawn none.
    EXPECT_EQ(map->waves().units().size(), c.advances ? due : c.state == 0 ? 1u : 0u);
    for (const auto& unit : map->waves().units()) EXPECT_EQ(unit->t > 0.0f, c.advances);
  }
}

TEST_F(TDMapStateTest, RestartKeepsGemsAndStartsOver) {
  Start();
  // Level 0 of upgrade 8 is owned; restartLevel should apply it.
  map->profile().setUpgradeLevel(8, 0);  // +5 lives, applied at the next start
  map->scoreKeeper().addGems(7);
  map->scoreKeeper().comboWindow = 1.0f;
  Run(1.5f);
  ASSERT_FALSE(map->waves().units().empty());
  map->scoreKeeper().spendGold(50);
  map->lives = 3.0f;

  // After a restart, gold returns to the 120 budget rather than adding to what was left, spending
  // is cleared, gems stay, and lives reset to 30.
  ASSERT_EQ(map->restartLevel(), QS_OK);
  EXPECT_EQ(map->state, TDMap::kPlaying);
  EXPECT_EQ(map->speed, 1.0f);
  EXPECT_TRUE(map->waves().units().empty());
  EXPECT_TRUE(map->modifiers.empty());
  EXPECT_EQ(map->waves().nextWave(), 0);
  EXPECT_EQ(map->waves().clock(), 0.0f);
  EXPECT_EQ(map->lives, 30.0f);
  EXPECT_EQ(map->livesAtStart, 30.0f);
  EXPECT_EQ(map->scoreKeeper().gold, 120);
  EXPECT_EQ(map->scoreKeeper().goldSpent, 0);
  EXPECT_EQ(map->scoreKeeper().gems, 7);
  EXPECT_EQ(recorded.hud.buttons["play_btn_ac"], true);
  EXPECT_EQ(recorded.hud.buttons["pause_btn_ac"], false);
  // Two resets: one from Start() and one from restartLevel.
  EXPECT_EQ(recorded.tutorial.resets, 2);
  EXPECT_EQ(recorded.sounds.music.back(), "td/data/music/ingame.ogg");
  // The same level runs again.
  Run(1.5f);
  // As in the first run, the first 1.5 s spawns two units.
  EXPECT_EQ(map->waves().units().size(), 2u);
}

// A level that cannot start is logged, counts for no progress, and leaves the player at the
// level selection; a record of earlier play stays.
TEST_F(TDMapStateTest, LevelThatFailsToLoadIsNotPlayed) {
  // Episode 1, level 19 names td/level_02_20.xml, which the fixture never writes.
  for (const bool playedBefore : {false, true}) {
    SCOPED_TRACE(playedBefore);
    map.reset();  // its sprite sets go with it
    recorded = {};
    map = std::make_unique<TDMap>(recorded.ports());
    map->episodeIndex = 1;
    map->levelIndex = 19;
    // Some runs create a record first, to check that a failed load neither removes it nor adds
    // one.
    if (playedBefore) map->profile().ensureLevelRecord(1, 19);
    system.debugOutput.clear();
    EXPECT_EQ(map->loadLevel(), QS_FAIL);
    EXPECT_EQ(map->levelPath, L"td/level_02_20.xml");
    EXPECT_NE(system.debugOutput.find("td/level_02_20.xml(0): the level cannot start; back to the level selection"),
              std::string::npos)
        << system.debugOutput;
    EXPECT_TRUE(recorded.tutorial.events.empty());  // no level started
    EXPECT_EQ(map->profile().getLevelRecord(1, 19) != nullptr, playedBefore);
    // The highest level follows the record: (1,19) when it exists, else (0,0).
    EXPECT_EQ(map->profile().getHighestLevel(), playedBefore ? std::make_pair(1, 19) : std::make_pair(0, 0));
    // The level selection with the level error over it, which returns to the selection.
    const std::vector<std::string> shown = {"levelSelect", "message level_error_caption level_error_message"};
    EXPECT_EQ(map->state, TDMap::kModalMessage);
    EXPECT_EQ(map->savedReturnState, TDMap::kLevelSelect);
    EXPECT_EQ(map->lastMenu, L"levels");
    EXPECT_EQ(recorded.hud.calls, shown);
    // A second of updates adds no HUD call, so the empty failed level is not taken as won.
    Run(1.0f);
    EXPECT_EQ(recorded.hud.calls, shown);  // an empty level is not won
    EXPECT_EQ(map->state, TDMap::kModalMessage);
  }

  // A restart of a level whose file went away does the same.
  Start();
  // The file is removed after a successful start, so only the restart fails.
  std::filesystem::remove(dir / "td/level_01_01.xml");
  recorded.hud.calls.clear();
  EXPECT_EQ(map->restartLevel(), QS_FAIL);
  EXPECT_EQ(map->state, TDMap::kModalMessage);
  EXPECT_EQ(map->savedReturnState, TDMap::kLevelSelect);
  EXPECT_EQ(recorded.hud.calls,
            (std::vector<std::string>{"levelSelect", "message level_error_caption level_error_message"}));
  // Start() played level (0,0), so its record is kept after the failed restart.
  EXPECT_NE(map->profile().getLevelRecord(0, 0), nullptr);  // played: its record stays
}

TEST_F(TDMapStateTest, LevelWithoutWavesIsWonAtOnce) {
  Start(1);
  // With no waves, the first update wins the level: shopReturnAction becomes 2, the win sound
  // plays, and music stops with an empty track.
  map->update(0.1f);
  EXPECT_EQ(map->state, TDMap::kWon);
  EXPECT_EQ(map->shopReturnAction, 2);
  EXPECT_EQ(recorded.hud.calls, std::vector<std::string>{"won"});
  EXPECT_EQ(recorded.sounds.played.back(), "winSound");
  EXPECT_EQ(recorded.sounds.music.back(), "");
}

TEST_F(TDMapStateTest, ShopReturn) {
  struct Case {
    int action, episode, level;
    int wantEpisode, wantLevel, wantAction, wantState;
  };
  // Action 1 restarts, and action 2 moves to the next level, rolling over to the next episode
  // after level 19. After episode 1 level 19 it goes to the main menu at (0,0) and keeps action 2.
  // Other actions return -1; -1 changes nothing.
  const std::vector<Case> cases = {
      {1, 0, 0, 0, 0, -1, TDMap::kPlaying},          // restart
      {2, 0, 4, 0, 5, -1, TDMap::kModalMessage},     // next level (missing here: the level error)
      {2, 0, 19, 1, 0, -1, TDMap::kModalMessage},    // next episode (missing here too)
      {2, 1, 19, 0, 0, 2, TDMap::kMainMenu},         // after the last level
      {-1, 0, 0, 0, 0, -1, TDMap::kWon},             // nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " " << c.episode << " " << c.level);
    Start();
    map->state = TDMap::kWon;
    map->shopReturnAction = c.action;
    map->episodeIndex = c.episode;
    map->levelIndex = c.level;
    map->shopReturn();
    EXPECT_EQ(map->episodeIndex, c.wantEpisode);
    EXPECT_EQ(map->levelIndex, c.wantLevel);
    EXPECT_EQ(map->shopReturnAction, c.wantAction);
    EXPECT_EQ(map->state, c.wantState);
  }
}

TEST_F(TDMapStateTest, ThePlayShortcutOpensAtExitOnlyWhenThereIsOne) {
  // None shipped: nothing opened, an ordinary log line.
  std::make_unique<TDMap>(recorded.ports()).reset();
  EXPECT_TRUE(system.opened.empty());
  EXPECT_TRUE(Logged("play.url(0): no shortcut to open at exit"));
  // Once play.url exists, the same lifetime opens it once.
  Put("play.url", "[InternetShortcut]\r\nURL=https://example.org/play\r\n");
  std::make_unique<TDMap>(recorded.ports()).reset();
  EXPECT_EQ(system.opened, std::vector<std::string>{"play.url"});
}

TEST_F(TDMapStateTest, PauseSpeedButtonsAndDifficulty) {
  Start();
  map->pauseIfPlaying();
  EXPECT_EQ(map->state, TDMap::kIngameMenu);
  // The second call finds the state no longer playing and does nothing: one menu call and one
  // tutorial hide.
  map->pauseIfPlaying();
  EXPECT_EQ(recorded.hud.calls, std::vector<std::string>{"ingameMenu"});
  EXPECT_EQ(recorded.tutorial.hides, 1);

  // At each speed exactly one "_ac" button is on, and the plain pause and speed buttons show when
  // their "_ac" form is off.
  for (float speed : {0.0f, 1.0f, 2.0f}) {
    map->speed = speed;
    map->updateSpeedButtons();
    EXPECT_EQ(recorded.hud.buttons["pause_btn_ac"], speed == 0.0f);
    EXPECT_EQ(recorded.hud.buttons["pause_btn"], speed != 0.0f);
    EXPECT_EQ(recorded.hud.buttons["play_btn_ac"], speed == 1.0f);
    EXPECT_EQ(recorded.hud.buttons["speed_btn_ac"], speed == 2.0f);
    EXPECT_EQ(recorded.hud.buttons["speed_btn"], speed != 2.0f);
    EXPECT_FALSE(recorded.hud.buttons["options_btn_ac"]);
  }
  // Mode 0 lowers difficulty by 0.1, mode 2 raises it by 0.1, and all other modes, including -1,
  // give 0.
  const std::vector<std::pair<int, float>> modes = {{0, -0.1f}, {1, 0.0f}, {2, 0.1f}, {3, 0.0f}, {-1, 0.0f}};
  for (const auto& [mode, offset] : modes) {
    map->gameMode = mode;
    EXPECT_EQ(map->difficultyOffset(), offset) << mode;
  }
}

// A fingerprint of the running level, exact to the bit.
std::uint64_t StateHash(TDMap& map) {
  // Each value is XORed in, then the hash is multiplied by a fixed odd constant, so both the
  // values and their order affect the result.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  // bit_cast hashes the exact bits, so any float difference, however small, changes the hash.
  auto mixFloat = [&](float f) { mix(std::bit_cast<std::uint32_t>(f)); };
  mix(static_cast<std::uint64_t>(map.scoreKeeper().gold));
  mix(static_cast<std::uint64_t>(map.scoreKeeper().killScore));
  mixFloat(map.lives);
  mix(static_cast<std::uint64_t>(map.state));
  mix(static_cast<std::uint64_t>(map.waves().nextWave()));
  for (const auto& unit : map.waves().units()) {
    mixFloat(unit->position.x);
    mixFloat(unit->position.y);
    mixFloat(unit->health);
    mixFloat(unit->t);
    mix(static_cast<std::uint64_t>(unit->segment));
  }
  return h;
}

class TDDeterminismTest : public test::TDLevelTest {};

TEST_F(TDDeterminismTest, SameLevelSeedAndStepGiveTheSameRun) {
  // This test uses the real game content, not fixture files.
  ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
  auto run = [] {
    // Each run reseeds the shared generator, so both runs draw the same random sequence.
    math::SetRandomSeed(1234);
    TDMap map;
    EXPECT_EQ(map.loadLevel(), QS_OK);
    test::CloseUnlockMessage(map);
    std::size_t most = 0;
    // 5400 steps of 1/60 s give 90 seconds of play.
    for (int frame = 0; frame < 60 * 90; ++frame) {
      map.update(1.0f / 60.0f);
      most = std::max(most, map.waves().units().size());
    }
    EXPECT_GT(most, 3u);  // the waves really ran
    return StateHash(map);
  };
  const std::uint64_t first = run();
  // Between runs every singleton is destroyed and the log, a fresh user data root "user2/" and the
  // profiles are set up again, so the second run does not start from the first run's objects.
  base::SingletoneRegistry::DestroyAll();
  base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
  file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(dir / "user2/", base::EncodingUtf8));
  file::Profiles::Instance()->Load();
  EXPECT_EQ(run(), first);
}

}  // namespace
