// The tutorial headless: its reader, the steps' events and conditions, the commands on a
// level, the pair resets, the enabled flag and the overlay's layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core/File/ImageContainer.h"
#include "Core/Render/Font.h"
#include "Core/Render/Image.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/TextLayer.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "tests/td/tutorial/TDTutorialFixture.h"

namespace {

using test::Cmds;
using test::StepXml;

class TDTutorialReaderTest : public test::TDTutorialTest {};

TEST_F(TDTutorialReaderTest, ReadsWhatAStepNeedsAndLeavesOutWhatIsMalformed) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<int> ids;  // the steps read, in order
    const char* logged;    // a log line's text; null for none
  };
  const std::string good = StepXml(7, "a", "b");
  const std::vector<Case> cases = {
      {"two good steps", "<tutorial>" + good + StepXml(2, "c", "d") + "</tutorial>", {7, 2}, nullptr},
      {"no activate", "<tutorial><step id=\"1\" complete=\"b\"><condition/><show folder=\"s\"/></step>" + good +
                          "</tutorial>",
       {7}, "without \"activate\""},
      {"no complete", "<tutorial><step id=\"1\" activate=\"a\"><condition/><show folder=\"s\"/></step>" + good +
                          "</tutorial>",
       {7}, "without \"complete\""},
      {"no condition", "<tutorial><step id=\"1\" activate=\"a\" complete=\"b\"><show folder=\"s\"/></step>" + good +
                           "</tutorial>",
       {7}, "without \"condition\""},
      {"no show", "<tutorial><step id=\"1\" activate=\"a\" complete=\"b\"><condition/></step>" + good + "</tutorial>",
       {7}, "without \"show\""},
      {"no folder", "<tutorial>" + StepXml(1, "a", "b", "", "<condition/>", "<show/>") + good + "</tutorial>",
       {7}, "without the \"folder\""},
      {"repeated id", "<tutorial>" + good + StepXml(7, "x", "y") + "</tutorial>", {7}, "second tutorial step 7"},
      {"no root", "<steps>" + good + "</steps>", {}, "no \"tutorial\" element"},
      {"not XML", "<tutorial><step", {}, "no tutorial script"},
      {"empty", "", {}, "no tutorial script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system.debugOutput.clear();
    Put("td/tutorial.xml", c.file);
    TDProfile profile(*file::Profiles::Instance());
    const auto steps = TDTutorial::readSteps(L"td/tutorial.xml", nullptr, profile);
    std::vector<int> ids;
    for (const auto& step : steps) ids.push_back(step->id);
    EXPECT_EQ(ids, c.ids);
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged)) << system.debugOutput;
    } else {
      EXPECT_EQ(system.debugOutput, "");
    }
  }
}

TEST_F(TDTutorialReaderTest, AStepKeepsItsFieldsTextsAndCommandsWithoutTheMalformedOnes) {
  PutScript(StepXml(3, "tower_built", "wave_forced",
                    Cmds("cmds", {{"pause", 1}, {"spot", 4}}) +
                        "<cmds_not/><onComplete><cmd value=\"9\"/><cmd param=\"blockUI\"/></onComplete>",
                    "<condition shop=\"-1\" level=\"2\" episode=\"1\"/>",
                    "<show folder=\"a\"><text string=\"hello\" place=\"a/title\"/><text string=\"click\"/>"
                    "<text place=\"a/text\"/><text string=\"nokey\" place=\"a/other\"/></show>"));
  TDProfile profile(*file::Profiles::Instance());
  const auto steps = TDTutorial::readSteps(L"td/tutorial.xml", nullptr, profile);
  ASSERT_EQ(steps.size(), 1u);
  const TDTutorialStep& step = *steps[0];
  EXPECT_EQ(step.id, 3);
  EXPECT_EQ(step.activateEvent, L"tower_built");
  EXPECT_EQ(step.completeEvent, L"wave_forced");
  EXPECT_EQ(step.shop, -1);
  EXPECT_EQ(step.level, 2);
  EXPECT_EQ(step.episode, 1);
  EXPECT_EQ(step.showFolder, L"a");
  EXPECT_EQ(step.state, 0);
  // The two texts without "string" or "place" are left out; a key without a text reads as
  // the table's marker.
  ASSERT_EQ(step.texts.size(), 2u);
  EXPECT_EQ(step.texts.at(L"a/title"), L"Hello there");
  EXPECT_EQ(step.texts.at(L"a/other"), L"???");
  EXPECT_TRUE(Logged("a tutorial text without \"string\" or \"place\" is left out")) << system.debugOutput;
  ASSERT_NE(step.commands, nullptr);
  ASSERT_EQ(step.commands->commands.size(), 2u);
  EXPECT_EQ(step.commands->commands[0]->param, L"pause");
  EXPECT_EQ(step.commands->commands[0]->value, 1);
  EXPECT_EQ(step.commands->commands[1]->value, 4);
  // A command without a name is left out; one without a value reads 0.
  ASSERT_NE(step.closingCommands, nullptr);
  ASSERT_EQ(step.closingCommands->commands.size(), 1u);
  EXPECT_EQ(step.closingCommands->commands[0]->param, L"blockUI");
  EXPECT_EQ(step.closingCommands->commands[0]->value, 0);
  EXPECT_TRUE(Logged("a tutorial command without \"param\" is left out")) << system.debugOutput;
  // The step's record exists in the profile from the reading on.
  EXPECT_NE(file::Profiles::Instance()->GetCurrentProfile()->FirstChildElement("tutorial"), nullptr);
}

// Events offered in turn, with the states the profile holds afterwards, whether the overlay
// is shown and how many pictures it has.
class TDTutorialEventTest : public test::TDTutorialTest {
 protected:
  struct Event {
    std::string name;
    std::vector<int> states;  // of the steps 0, 1, 2
    bool shown;
    std::size_t pictures;
  };
  void Play(const std::vector<Event>& events) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "event " << i << " " << events[i].name);
      Tutorial().onEvent(events[i].name);
      std::vector<int> states;
      for (int id = 0; id < static_cast<int>(events[i].states.size()); ++id) states.push_back(State(id));
      EXPECT_EQ(states, events[i].states);
      EXPECT_EQ(Tutorial().shown(), events[i].shown);
      EXPECT_EQ(Tutorial().imageLayers().size(), events[i].pictures);
    }
  }
};

TEST_F(TDTutorialEventTest, StepsStartAndEndOnTheirEventsInFileOrder) {
  // Step 1 starts on the event that ends step 0; names compare exactly.
  PutScript(StepXml(0, "go", "built", "", "<condition/>", "<show folder=\"a\"/>") +
            StepXml(1, "built", "wave", "", "<condition/>", "<show folder=\"b\"/>") +
            StepXml(2, "gem", "Gem"));
  Start();
  Play({
      {"nothing", {0, 0, 0}, false, 0},
      {"go", {1, 0, 0}, true, 2},
      {"go", {1, 0, 0}, true, 2},
      // Step 0 ends (its overlay goes), step 1 starts and shows its own.
      {"built", {2, 1, 0}, true, 1},
      {"GEM", {2, 1, 0}, true, 1},
      {"gem", {2, 1, 1}, true, 0},
      {"gem", {2, 1, 1}, true, 0},
      {"wave", {2, 2, 1}, false, 0},
      // A done step never starts again.
      {"go", {2, 2, 1}, false, 0},
      {"built", {2, 2, 1}, false, 0},
      {"Gem", {2, 2, 2}, false, 0},
  });
}

TEST_F(TDTutorialEventTest, AStepTiedToALevelReactsOnlyThereAndAnUntiedOneEverywhere) {
  struct Case {
    const char* condition;
    int level;  // index of the level played
    bool starts;
  };
  const std::vector<Case> cases = {
      {"<condition shop=\"-1\" episode=\"0\" level=\"1\"/>", 1, true},
      {"<condition shop=\"-1\" episode=\"0\" level=\"1\"/>", 0, false},
      {"<condition shop=\"-1\" episode=\"1\" level=\"1\"/>", 1, false},
      {"<condition episode=\"1\" level=\"1\"/>", 0, true},
      {"<condition/>", 1, true},
      {"<condition shop=\"2\"/>", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.condition << " on level " << c.level);
    Restart();
    SetState(9, 0);
    PutScript(StepXml(9, "go", "done", "", c.condition));
    Start(c.level);
    Tutorial().onEvent("go");
    EXPECT_EQ(State(9), c.starts ? 1 : 0);
    // The level's own start event reached the tutorial too, and changed nothing.
    if (c.starts) {
      Tutorial().onEvent("done");
      EXPECT_EQ(State(9), 2);
    }
  }
}

TEST_F(TDTutorialEventTest, ADoneStepNeverRunsAgainEvenAfterTheScriptChanges) {
  PutScript(StepXml(6, "go", "done", Cmds("cmds", {{"addMoney", 5}})));
  Start();
  Tutorial().onEvent("go");
  Tutorial().onEvent("done");
  ASSERT_EQ(State(6), 2);
  // The next start of the program reads another script with the same id.
  Restart();
  PutScript(StepXml(6, "tower_built", "wave_forced", Cmds("cmds", {{"addMoney", 5}})));
  TDMap& level = Start();
  const int gold = level.scoreKeeper().gold;
  for (const char* event : {"go", "done", "tower_built", "wave_forced"}) Tutorial().onEvent(event);
  EXPECT_EQ(State(6), 2);
  EXPECT_EQ(level.scoreKeeper().gold, gold);
  EXPECT_FALSE(Tutorial().shown());
}

TEST_F(TDTutorialEventTest, AfterSkippingNothingReactsAndANewLevelDoesNotEnableItAgain) {
  PutScript(StepXml(0, "go", "done", "", "<condition/>", "<show folder=\"a\"/>") + StepXml(2, "tower_built", "x"));
  TDMap& level = Start();
  Tutorial().onEvent("go");
  ASSERT_TRUE(Tutorial().shown());
  level.reservedSpot = 3;
  level.dropChanceOverride = 1.0f;
  hud.block = 2;
  hud.shopBlock = 1;
  level.profile().setTutorialParam(L"dropChanceOverride", 1);
  Tutorial().skip();
  EXPECT_FALSE(Tutorial().enabled());
  EXPECT_FALSE(Tutorial().shown());
  EXPECT_TRUE(Tutorial().imageLayers().empty());
  EXPECT_EQ(level.reservedSpot, -1);
  EXPECT_EQ(level.dropChanceOverride, 0.0f);
  EXPECT_EQ(hud.block, 0);
  EXPECT_EQ(hud.shopBlock, 0);
  TDProfile profile(*file::Profiles::Instance());
  EXPECT_FALSE(profile.isTutorialAvailable());
  EXPECT_EQ(profile.getTutorialParam(L"dropChanceOverride"), 0);
  // The states stay as they were.
  EXPECT_EQ(State(0), 1);

  for (const char* event : {"done", "tower_built"}) Tutorial().onEvent(event);
  EXPECT_EQ(State(0), 1);
  EXPECT_EQ(State(2), 0);
  Start(1);
  Tutorial().onEvent("tower_built");
  EXPECT_FALSE(Tutorial().enabled());
  EXPECT_EQ(State(2), 0);
  // Nor does the next start of the program.
  Restart();
  Start();
  EXPECT_FALSE(Tutorial().enabled());
}

TEST_F(TDTutorialEventTest, EnabledFollowsTheProfile) {
  PutScript(StepXml(0, "go", "done"));
  TDProfile profile(*file::Profiles::Instance());
  profile.setTutorialAvailable(false);
  Start();
  EXPECT_FALSE(Tutorial().enabled());
  Tutorial().onEvent("go");
  EXPECT_EQ(State(0), 0);
  // A new player gets the tutorial.
  profile.createProfile(L"Newcomer");
  profile.selectProfile(L"Newcomer");
  Tutorial().onEvent("go");
  EXPECT_TRUE(Tutorial().enabled());
  EXPECT_EQ(State(0), 1);
  // Turned on again in the profile: the next level start reads it.
  profile.setTutorialAvailable(false);
  Start();
  EXPECT_FALSE(Tutorial().enabled());
  profile.setTutorialAvailable(true);
  Start();
  EXPECT_TRUE(Tutorial().enabled());
}

TEST_F(TDTutorialEventTest, TheCommandsActOnTheLevel) {
  struct Case {
    std::string command;
    int value;
    std::function<void(TDMap&)> before;
    std::function<void(TDMap&, test::TutorialHud&)> check;
  };
  const auto none = [](TDMap&) {};
  const std::vector<Case> cases = {
      {"pause", 1, none,
       [](TDMap& m, test::TutorialHud& h) {
         EXPECT_EQ(m.speed, 0.0f);
         EXPECT_TRUE(h.buttons["pause_btn_ac"]);
         EXPECT_FALSE(h.buttons["play_btn_ac"]);
       }},
      {"pause", 0, [](TDMap& m) { m.speed = 0.0f; },
       [](TDMap& m, test::TutorialHud& h) {
         EXPECT_EQ(m.speed, 1.0f);
         EXPECT_TRUE(h.buttons["play_btn_ac"]);
         EXPECT_FALSE(h.buttons["pause_btn_ac"]);
       }},
      // Other values keep the speed; the buttons still show it.
      {"pause", 2, [](TDMap& m) { m.speed = 2.0f; },
       [](TDMap& m, test::TutorialHud& h) {
         EXPECT_EQ(m.speed, 2.0f);
         EXPECT_TRUE(h.buttons["speed_btn_ac"]);
       }},
      {"dropChanceOverride", 1, none,
       [](TDMap& m, test::TutorialHud&) {
         EXPECT_EQ(m.dropChanceOverride, 1.0f);
         EXPECT_EQ(m.profile().getTutorialParam(L"dropChanceOverride"), 1);
       }},
      {"blockShop", 1, none, [](TDMap&, test::TutorialHud& h) { EXPECT_EQ(h.shopBlock, 1); }},
      {"blockUI", 3, none, [](TDMap&, test::TutorialHud& h) { EXPECT_EQ(h.block, 3); }},
      {"addGems", 7, [](TDMap& m) { m.scoreKeeper().gems = 2; },
       [](TDMap& m, test::TutorialHud&) {
         EXPECT_EQ(m.scoreKeeper().gems, 9);
         EXPECT_EQ(m.profile().getGems(), 9);
       }},
      {"addMoney", 70, [](TDMap& m) { m.scoreKeeper().gold = 30; },
       [](TDMap& m, test::TutorialHud&) { EXPECT_EQ(m.scoreKeeper().gold, 100); }},
      {"spot", 4, none, [](TDMap& m, test::TutorialHud&) { EXPECT_EQ(m.reservedSpot, 4); }},
      {"resetSpell", 0, none, [](TDMap&, test::TutorialHud& h) { EXPECT_EQ(h.cooldownResets, 1); }},
      // Names match exactly; others do nothing.
      {"Pause", 1, none, [](TDMap& m, test::TutorialHud&) { EXPECT_EQ(m.speed, 1.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.value);
    Restart();
    hud = {};
    PutScript(StepXml(0, "go", "done", Cmds("cmds", {{c.command, c.value}})));
    TDMap& level = Start();
    c.before(level);
    hud.cooldownResets = 0;
    Tutorial().onEvent("go");
    c.check(level, hud);
  }
}

TEST_F(TDTutorialEventTest, ClosingCommandsRunWhenTheStepEnds) {
  PutScript(StepXml(0, "go", "done", Cmds("cmds", {{"spot", 2}, {"blockUI", 2}}) +
                                         Cmds("onComplete", {{"spot", -1}, {"blockUI", 0}})));
  TDMap& level = Start();
  Tutorial().onEvent("go");
  EXPECT_EQ(level.reservedSpot, 2);
  EXPECT_EQ(hud.block, 2);
  Tutorial().onEvent("done");
  EXPECT_EQ(level.reservedSpot, -1);
  EXPECT_EQ(hud.block, 0);
}

TEST_F(TDTutorialEventTest, ALevelStartResetsAnUnfinishedPair) {
  struct Case {
    std::vector<int> before;  // states of 0, 1, 3, 4
    std::vector<int> after;
  };
  const std::vector<Case> cases = {
      {{1, 0, 1, 0}, {0, 0, 0, 0}},
      {{2, 1, 2, 1}, {0, 0, 0, 0}},
      {{2, 2, 2, 1}, {2, 2, 0, 0}},
      {{2, 1, 2, 2}, {0, 0, 2, 2}},
      {{0, 2, 0, 2}, {0, 2, 0, 2}},
      {{2, 2, 2, 2}, {2, 2, 2, 2}},
  };
  const int ids[] = {0, 1, 3, 4};
  PutScript("");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before[0] << c.before[1] << c.before[2] << c.before[3]);
    for (int i = 0; i < 4; ++i) SetState(ids[i], c.before[i]);
    Start();
    std::vector<int> after;
    for (int id : ids) after.push_back(State(id));
    EXPECT_EQ(after, c.after);
  }
}

// A lock belongs to the step that set it: leaving the step's level for the menus (mid-step,
// or by winning it with the step open) or restarting it, which starts the step over, takes
// the lock and the step's overlay away, and the next level plays free.
TEST_F(TDTutorialEventTest, ALockEndsWithItsStepsLevel) {
  const std::string firstLevel = "<condition shop=\"-1\" episode=\"0\" level=\"0\"/>";
  PutScript(StepXml(0, "level_1_1_start", "built",
                    Cmds("cmds", {{"pause", 1}, {"blockUI", 2}, {"spot", 0}}) + Cmds("onComplete", {{"spot", -1}}),
                    firstLevel, "<show folder=\"a\"/>") +
            StepXml(1, "built", "wave", Cmds("cmds", {{"blockUI", 3}}) + Cmds("onComplete", {{"blockUI", 0}}),
                    firstLevel, "<show folder=\"b\"/>"));
  struct Case {
    const char* name;
    bool won;                          // step 1 open and the level won; else paused in step 0
    std::vector<std::string> buttons;  // released one after another from there
  };
  const std::vector<Case> cases = {
      {"paused, then the level selection", false, {"levels"}},
      {"paused, then the main menu", false, {"mmenu"}},
      {"paused, then restarted", false, {"restart"}},
      {"won, then the shop and the next level", true, {"done", "return_ac"}},
      {"won, then the episodes", true, {"menu"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    for (int id : {0, 1}) SetState(id, 0);
    hud = {};
    TDMap& level = Start();
    ASSERT_EQ(State(0), 1);
    ASSERT_EQ(hud.block, 2);
    ASSERT_EQ(level.reservedSpot, 0);
    if (c.won) {
      Tutorial().onEvent("built");
      ASSERT_EQ(hud.block, 3);
      level.win();
    } else {
      level.pause();
    }
    for (const std::string& button : c.buttons) {
      hud.name = button;
      level.onMouseUp(0, 0);
    }
    hud.name.clear();
    if (level.state != TDMap::kPlaying) {
      level.levelIndex = 1;
      ASSERT_EQ(level.loadLevel(), QS_OK);
      test::CloseUnlockMessage(level);
    }
    ASSERT_EQ(level.state, TDMap::kPlaying);
    EXPECT_EQ(hud.block, 0);
    EXPECT_EQ(level.reservedSpot, -1);
    // No overlay is left for the in-game menu's "resume" to bring back.
    EXPECT_FALSE(Tutorial().shown());
    Tutorial().show();
    EXPECT_FALSE(Tutorial().shown());
  }
}

// What an active step holds stays where the step belongs: a level's step over a restart, the
// shop's step in the menus. Another player, whose steps have not started, holds nothing.
TEST_F(TDTutorialEventTest, AnActiveStepKeepsItsLockWhereItBelongsAndAnotherPlayerDropsIt) {
  PutScript(StepXml(2, "level_1_1_start", "never", Cmds("cmds", {{"blockUI", 1}, {"spot", 4}}),
                    "<condition shop=\"-1\" episode=\"0\" level=\"0\"/>") +
            StepXml(3, "shop_open", "bought", Cmds("cmds", {{"blockShop", 1}})));
  TDMap& level = Start();
  ASSERT_EQ(hud.block, 1);
  ASSERT_EQ(level.restartLevel(), QS_OK);
  EXPECT_EQ(hud.block, 1);
  EXPECT_EQ(level.reservedSpot, 4);

  level.showShop(0);
  EXPECT_EQ(hud.block, 0);
  EXPECT_EQ(level.reservedSpot, -1);
  Tutorial().onEvent("shop_open");
  ASSERT_EQ(hud.shopBlock, 1);
  level.showMainMenu();
  EXPECT_EQ(hud.shopBlock, 1);

  TDProfile profile(*file::Profiles::Instance());
  profile.createProfile(L"Newcomer");
  profile.selectProfile(L"Newcomer");
  level.followProfile();
  EXPECT_EQ(hud.shopBlock, 0);
  EXPECT_FALSE(Tutorial().shown());
}

// The certain gem is the tutorial's, for the step of the first level that waits for it: a
// player who leaves that level before a unit dropped it gets chance drops elsewhere, and the
// certain gem again back on the first level, until the step that clears it has run.
TEST_F(TDTutorialEventTest, TheCertainGemStaysOnTheLevelOfTheStepThatWaitsForIt) {
  const std::string firstLevel = "<condition shop=\"-1\" episode=\"0\" level=\"0\"/>";
  PutScript(StepXml(1, "level_1_1_start", "built", Cmds("onComplete", {{"dropChanceOverride", 1}}), firstLevel) +
            StepXml(2, "gem_dropped", "gem_collected", Cmds("onComplete", {{"dropChanceOverride", 0}}), firstLevel));
  TDMap& level = Start();
  Tutorial().onEvent("built");
  ASSERT_EQ(level.dropChanceOverride, 1.0f);
  struct Case {
    int level;
    float override;
  };
  for (const Case& c : {Case{1, 0.0f}, Case{0, 1.0f}, Case{1, 0.0f}, Case{0, 1.0f}}) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(Start(c.level).dropChanceOverride, c.override);
  }
  Tutorial().onEvent("gem_dropped");
  Tutorial().onEvent("gem_collected");
  EXPECT_EQ(Start(0).dropChanceOverride, 0.0f);
}

class TDTutorialOverlayTest : public test::TDTutorialTest {
 protected:
  // A skip button made of one layer, counting what reaches it.
  struct Button : TDTutorialSkipButton {
    explicit Button(int& alive) : alive(alive) { ++alive; }
    ~Button() override { --alive; }
    layer::Layer& layer() override { return root; }
    void update(float dt) override { updated += dt; }
    void onMouseMove(int, int) override { ++moves; }
    void onMouseDown(int, int) override { ++presses; }
    layer::Layer root;
    int& alive;
    float updated = 0.0f;
    int moves = 0;
    int presses = 0;
  };
  void InstallButton() {
    Tutorial().setSkipButtonMaker([this](file::ImageContainer& folder) {
      EXPECT_NE(folder.FindImage(L"button/b4_over"), nullptr);
      return std::make_unique<Button>(buttons);
    });
  }
  Button* SkipButton() { return static_cast<Button*>(Tutorial().skipButton()); }

  layer::Layer root;
  int buttons = 0;
};

TEST_F(TDTutorialOverlayTest, AStepShowsItsPicturesAndCentredTextsUnderTheRoot) {
  Put("td/data/tutorial/skip/layers.xml", test::LayersXml({{"button/b4_over", 10, 700, 100, 30},
                                                           {"button/b4_normal", 10, 700, 100, 30}}));
  PutScript(StepXml(0, "go", "done", "", "<condition/>",
                    "<show folder=\"a\"><text string=\"hello\" place=\"a/title\"/></show>"));
  Tutorial().setBoard(&root);
  InstallButton();
  Start();
  system.debugOutput.clear();
  Tutorial().onEvent("go");
  // Picture layer, text layer, then the skip button on top.
  ASSERT_EQ(root.GetChildren().size(), 3u);
  EXPECT_EQ(root.GetChildren()[0], &Tutorial().pictureLayer());
  EXPECT_EQ(root.GetChildren()[1], &Tutorial().textLayer());
  ASSERT_NE(SkipButton(), nullptr);
  EXPECT_EQ(root.GetChildren()[2], &SkipButton()->layer());

  struct Picture {
    float x, y, width, height;
  };
  const std::vector<Picture> pictures = {{100, 200, 8, 4}, {300, 400, 20, 10}};
  ASSERT_EQ(Tutorial().imageLayers().size(), pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const layer::ImageLayer& picture = *Tutorial().imageLayers()[i];
    EXPECT_EQ(picture.GetParent(), &Tutorial().pictureLayer());
    EXPECT_EQ(picture.GetPosition().x, pictures[i].x);
    EXPECT_EQ(picture.GetPosition().y, pictures[i].y);
    ASSERT_NE(picture.GetImage(), nullptr);
    EXPECT_EQ(static_cast<float>(picture.GetImage()->GetWidth()), pictures[i].width);
  }
  struct Text {
    std::wstring text;
    float x, y, width;
  };
  // Centred on their rectangles; a place without a text gets an empty one.
  const std::vector<Text> texts = {{L"Hello there", 360, 417, 100}, {L"", 350, 450.5f, 60}};
  ASSERT_EQ(Tutorial().textLayers().size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const layer::TextLayer& text = *Tutorial().textLayers()[i];
    EXPECT_EQ(text.GetParent(), &Tutorial().textLayer());
    EXPECT_EQ(text.GetText(), texts[i].text);
    EXPECT_EQ(text.GetPosition().x, texts[i].x);
    EXPECT_EQ(text.GetPosition().y, texts[i].y);
    EXPECT_EQ(text.GetFormat().boxWidth, texts[i].width);
    EXPECT_EQ(text.GetAlignX(), 2);
    EXPECT_EQ(text.GetAlignY(), 2);
  }
  // Text places are never tried as pictures.
  EXPECT_EQ(system.debugOutput, "");

  // Input reaches the button only while the overlay is shown.
  Tutorial().update(0.5f);
  Tutorial().onMouseMove(1, 2);
  Tutorial().onMouseDown(1, 2);
  Tutorial().hide();
  EXPECT_FALSE(Tutorial().pictureLayer().IsVisible());
  EXPECT_FALSE(SkipButton()->layer().IsVisible());
  Tutorial().update(0.5f);
  Tutorial().onMouseMove(1, 2);
  Tutorial().onMouseDown(1, 2);
  EXPECT_EQ(SkipButton()->updated, 0.5f);
  EXPECT_EQ(SkipButton()->moves, 1);
  EXPECT_EQ(SkipButton()->presses, 1);
  Tutorial().show();
  EXPECT_TRUE(Tutorial().textLayer().IsVisible());

  Tutorial().onEvent("done");
  EXPECT_TRUE(root.GetChildren().empty());
  EXPECT_TRUE(Tutorial().imageLayers().empty());
  EXPECT_TRUE(Tutorial().textLayers().empty());
  EXPECT_TRUE(Tutorial().pictureLayer().GetChildren().empty());
  // Back from the in-game menu with no step showing: the button is off the board and gets
  // no input.
  Tutorial().hide();
  Tutorial().show();
  EXPECT_FALSE(Tutorial().shown());
  Tutorial().onMouseDown(1, 2);
  EXPECT_EQ(SkipButton()->presses, 1);
}

TEST_F(TDTutorialOverlayTest, ThePicturesAndTheButtonGoWithTheLevelAndComeBackForTheNext) {
  Put("td/data/tutorial/skip/layers.xml", test::LayersXml({{"button/b4_over", 10, 700, 100, 30}}));
  PutScript(StepXml(0, "go", "done", "", "<condition/>", "<show folder=\"a\"/>"));
  Tutorial().setBoard(&root);
  InstallButton();
  Start();
  Tutorial().onEvent("go");
  ASSERT_EQ(buttons, 1);
  ASSERT_FALSE(root.GetChildren().empty());
  map.reset();
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(Tutorial().level(), nullptr);
  EXPECT_TRUE(Tutorial().imageLayers().empty());
  EXPECT_TRUE(root.GetChildren().empty());
  // The next level controller has its own button; the active step shows again on restart.
  Start();
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(Tutorial().level(), map.get());
}

TEST_F(TDTutorialOverlayTest, WithoutItsFoldersTheTutorialStillRunsItsCommands) {
  std::filesystem::remove_all(dir / "td/data/tutorial");
  PutScript(StepXml(0, "go", "done", Cmds("cmds", {{"spot", 5}}), "<condition/>", "<show folder=\"a\"/>"));
  Tutorial().setBoard(&root);
  InstallButton();
  TDMap& level = Start();
  Tutorial().onEvent("go");
  EXPECT_EQ(level.reservedSpot, 5);
  EXPECT_TRUE(Tutorial().shown());
  EXPECT_TRUE(Tutorial().imageLayers().empty());
  EXPECT_EQ(Tutorial().skipButton(), nullptr);
  EXPECT_EQ(buttons, 0);
  // One line each for the picture folder and the skip container.
  const auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = system.debugOutput.find(text); at != std::string::npos;
         at = system.debugOutput.find(text, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count("no tutorial picture folder"), 1u) << system.debugOutput;
  EXPECT_EQ(count("no skip container"), 1u) << system.debugOutput;
}

}  // namespace
