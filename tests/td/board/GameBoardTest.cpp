// The game's board headless: the real Game (its own createGame) on scripted windows and the
// null device over the built sample content. The profile's screen mode at the start, the
// routing of mouse events between the level and a modal dialog, the developer keys, the
// screen-mode switch and the profile, the lifetime of replaced dialogs and the log line of the
// first presented frame with the main menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Particles/ParticleSystem.h"
#include "Framework/App/GameWindow.h"
#include "Platform/Gpu/NullDevice.h"
#include "Platform/Particles/ParticleLibrary.h"
#include "Platform/Window/ScriptedWindowSystem.h"
#include "Src/td/Game.h"
#include "Src/td/GameWindow.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDSpellButton.h"
#include "Src/td/hud/HUDWindow.h"
#include "Src/td/hud/menus/HUDMainMenu.h"
#include "Src/td/hud/results/HUDIngameMenu.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"

namespace {

// A window that writes what reaches it into a shared log.
class LogWindow : public HUDWindow {
 public:
  LogWindow(HUDBoard& board, std::vector<std::string>& log, std::string name)
      : HUDWindow(board), mLog(log), mName(std::move(name)) {}
  ~LogWindow() override {
    if (gone) *gone = true;
  }
  void onMouseDown(int x, int y) override { Put("down", x, y); }
  void onMouseUp(int x, int y) override { Put("up", x, y); }
  void onMouseMove(int x, int y) override { Put("move", x, y); }
  void onMouseWheel(int delta) override { mLog.push_back(mName + " wheel " + std::to_string(delta)); }
  void onKeyDown(int key) override { mLog.push_back(mName + " key " + std::to_string(key)); }
  void update(float) override { mLog.push_back(mName + " update"); }

  bool* gone = nullptr;

 protected:
  void Put(const char* what, int x, int y) {
    mLog.push_back(mName + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string>& mLog;
  std::string mName;
};

class GameBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    mSavedDirectory = cwd;
    fakeSystem.executablePath = std::string(TD_CONTENT_DIR) + "/towerdefence";
    fakeSystem.folders[platform::UserFolderKind::AppData] = {platform::FolderStatus::Ok, temp / "data"};
    monitor(1920, 1080);
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    ASSERT_EQ(chdir(mSavedDirectory.c_str()), 0);
  }
  void monitor(int w, int h) { system.monitors = {{0, 0, w, h, 0, 0, w, h, true}}; }
  std::string profilesPath() const { return temp / "data/Game/TowerDefence/profiles.xml"; }

  // The profile's "fs" element as `edit` leaves it, saved before the game starts.
  void WriteProfile(const std::function<void(tinyxml2::XMLElement&)>& edit) {
    base::SingletoneRegistry::DestroyAll();
    std::filesystem::create_directories(temp / "data/Game/TowerDefence");
    file::UserDataFileContainer::CreateInstance()->SetRoot(
        base::ToWide(temp / "data/Game/TowerDefence/", base::EncodingUtf8));
    file::Profiles* profiles = file::Profiles::Instance();
    profiles->Load();
    tinyxml2::XMLElement* profile = profiles->GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    // What an earlier start wrote goes first.
    while (tinyxml2::XMLElement* fs = profile->FirstChildElement("fs")) profile->DeleteChild(fs);
    edit(*profile);
    ASSERT_EQ(profiles->Save(), QS_OK);
    base::SingletoneRegistry::DestroyAll();
  }

  // A fresh Game on fresh singletons; Init's result.
  QSResultEnum Start(const gpu::NullConfig& device = gpu::NullConfig()) {
    base::SingletoneRegistry::DestroyAll();
    game = static_cast<Game*>(app::Application::Instance());
    framework::GameApplication::Environment environment;
    environment.windowSystem = &system;
    environment.deviceFactory = [device] { return std::make_unique<gpu::NullFactory>(device); };
    environment.singleInstance = false;
    game->SetEnvironment(environment);
    game->SetArguments({});
    if (game->InitSystem() != QS_OK) return QS_FAIL;
    return game->Init();
  }

  GameWindow& board() { return *game->board(); }
  TDMap& map() { return *game->getMap(); }
  HUD& hud() { return *board().hud(); }

  // A logging window on top of the HUD's stack (where the level's input ends up).
  LogWindow& PushLogWindow() {
    auto window = std::make_unique<LogWindow>(board().board(), log, "map");
    LogWindow& ref = *window;
    hud().pushWindow(std::move(window));
    hud().update(0.0f);
    log.clear();
    return ref;
  }

  test::TempDir temp;
  test::FakeSystem fakeSystem;
  platform::ScriptedWindowSystem system;
  Game* game = nullptr;
  std::vector<std::string> log;

 private:
  std::string mSavedDirectory;
};

TEST_F(GameBoardTest, TheProfilesScreenModeElementChoosesWindowedOrFullscreen) {
  struct Case {
    const char* xml;  // the profile's "fs" element; empty: none
    bool windowed;
  };
  const Case cases[] = {
      {"", false},                 {"<fs v=\"0\"/>", true},     {"<fs v=\"false\"/>", true},
      {"<fs/>", true},             {"<fs v=\"1\"/>", false},    {"<fs v=\"true\"/>", false},
      {"<fs v=\"7\"/>", false},  {"<fs v=\"maybe\"/>", true}, {"<fs v=\"\"/>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse((std::string("<Profile>") + c.xml + "</Profile>").c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(Game::windowedFor(document.RootElement()->FirstChildElement("fs")), c.windowed);
  }

  // Through the start: the profile file decides the window the game opens.
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "windowed" : "fullscreen");
    WriteProfile([&](tinyxml2::XMLElement& profile) {
      if (windowed) profile.InsertNewChildElement("fs")->SetAttribute("v", "false");
    });
    ASSERT_EQ(Start(), QS_OK) << fakeSystem.debugOutput;
    EXPECT_EQ(game->GetWindow()->IsWindowed(), windowed);
    EXPECT_EQ(game->isFullscreen(), !windowed);
    // The board runs the first level under the game's caption.
    ASSERT_NE(game->getMap(), nullptr);
    EXPECT_EQ(system.Record(game->GetWindow()->GetHandle())->title, "Tower Defence");
    EXPECT_EQ(game->UpdateFrame(1.0f / 60.0f), QS_OK);
  }
}

TEST_F(GameBoardTest, AFullscreenWindowWithoutFocusYetStartsWithoutTheLoadingPicture) {
  // The desktop gives a new fullscreen window its focus a moment later; until then the device
  // is lost. The game starts anyway and draws once the focus came.
  WriteProfile([](tinyxml2::XMLElement&) {});
  gpu::NullConfig unfocused;
  unfocused.window.active = false;
  ASSERT_EQ(Start(unfocused), QS_OK) << fakeSystem.debugOutput;
  EXPECT_FALSE(game->GetWindow()->IsWindowed());
  EXPECT_NE(fakeSystem.debugOutput.find("the screen is not ready yet: no loading picture"), std::string::npos);
  ASSERT_NE(game->getMap(), nullptr);
  EXPECT_EQ(game->UpdateFrame(1.0f / 60.0f), QS_OK);
}

TEST_F(GameBoardTest, MouseEventsReachTheLevelOrTheModalDialogByTheRoutingRules) {
  ASSERT_EQ(Start(), QS_OK) << fakeSystem.debugOutput;
  // A screen state in which the level hands presses and releases to its top window only.
  map().state = TDMap::kReserved9;
  PushLogWindow();

  enum Event { kDown, kUp, kMove, kDrag, kWheel };
  struct Case {
    const char* what;
    bool dialog;
    Event event;
    int button;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"left press", false, kDown, 1, {"map down 10,20"}},
      {"left press under a dialog", true, kDown, 1, {}},
      {"right press", false, kDown, 2, {}},
      {"middle press", false, kDown, 4, {}},
      {"left release under a dialog", true, kUp, 1, {"dialog down 10,20"}},
      {"right release", false, kUp, 2, {"map up 10,20"}},
      {"right release under a dialog", true, kUp, 2, {"dialog down 10,20"}},
      {"move", false, kMove, 0, {"map move 10,20"}},
      {"move under a dialog", true, kMove, 0, {"dialog move 10,20"}},
      {"drag under a dialog", true, kDrag, 0, {"map move 10,20"}},
      {"wheel", false, kWheel, 0, {"map wheel -120"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board().board().modalDialog.reset();
    if (c.dialog) board().board().modalDialog = std::make_unique<LogWindow>(board().board(), log, "dialog");
    log.clear();
    // Points arrive as floats and are truncated toward zero.
    const math::Vector3 point{10.7f, 20.2f, 0.0f};
    switch (c.event) {
      case kDown: board().HandleMouseDown(point, c.button); break;
      case kUp: board().HandleMouseUp(point, c.button); break;
      case kMove: board().HandleMouseMove(point); break;
      case kDrag: board().HandleMouseDrag(point); break;
      case kWheel: board().HandleMouseWheel(point, -120); break;
    }
    EXPECT_EQ(log, c.expected);
  }
  EXPECT_EQ(board().board().lastPointerX, 10.0f);
  EXPECT_EQ(board().board().lastPointerY, 20.0f);
}

// A release goes where its press went: a dialog that a press on the level opened (the
// tutorial's skip question) does not get that press's release, and a release whose press met a
// dialog that has gone meanwhile does not reach the level.
TEST_F(GameBoardTest, AReleaseGoesWhereItsPressWentNotToADialogOpenedOrClosedMeanwhile) {
  ASSERT_EQ(Start(), QS_OK) << fakeSystem.debugOutput;
  map().state = TDMap::kReserved9;
  PushLogWindow();
  const math::Vector3 point{10.0f, 20.0f, 0.0f};
  auto openDialog = [&] { board().board().modalDialog = std::make_unique<LogWindow>(board().board(), log, "dialog"); };

  board().HandleMouseDown(point, 1);
  openDialog();  // as the skip button's press does
  board().HandleMouseUp(point, 1);
  EXPECT_EQ(log, std::vector<std::string>{"map down 10,20"});
  log.clear();
  board().HandleMouseDown(point, 1);
  board().HandleMouseUp(point, 1);
  EXPECT_EQ(log, std::vector<std::string>{"dialog down 10,20"});  // its own click acts

  log.clear();
  board().HandleMouseDown(point, 1);
  board().board().modalDialog.reset();
  board().HandleMouseUp(point, 1);
  EXPECT_TRUE(log.empty());
  board().HandleMouseDown(point, 1);
  board().HandleMouseUp(point, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"map down 10,20", "map up 10,20"}));
}

TEST_F(GameBoardTest, DeveloperKeysActOnlyWithTheCheatFlagWhilePlayingAndWindowsAlwaysGetTheKey) {
  ASSERT_EQ(Start(), QS_OK) << fakeSystem.debugOutput;
  map().levelIndex = 1;  // the first level with a spell
  ASSERT_EQ(map().loadLevel(), QS_OK);  // the board opens on the logos
  ASSERT_GT(hud().spellButtonCount(), 0);
  struct Before {
    int gold, gems, state;
    float lives, maxLives;
    bool debug[3];
  };
  struct Key {
    int code;
    std::function<bool(TDMap&, HUD&, const Before&)> applied;
  };
  const Key keys[] = {
      {'r', [](TDMap& m, HUD&, const Before& b) { return m.scoreKeeper().gold != b.gold; }},
      {'w', [](TDMap& m, HUD&, const Before&) { return m.state == TDMap::kWon; }},
      {'l', [](TDMap& m, HUD&, const Before&) { return m.state == TDMap::kLost; }},
      {'1', [](TDMap& m, HUD&, const Before& b) { return m.debugView[0] != b.debug[0]; }},
      {'2', [](TDMap& m, HUD&, const Before& b) { return m.debugView[1] != b.debug[1]; }},
      {'3', [](TDMap& m, HUD&, const Before& b) { return m.debugView[2] != b.debug[2]; }},
      {'m', [](TDMap& m, HUD&, const Before& b) { return m.scoreKeeper().gold == b.gold + 1000; }},
      {'c', [](TDMap& m, HUD&, const Before& b) { return m.scoreKeeper().gems == b.gems + 100; }},
      {'h', [](TDMap& m, HUD&, const Before&) { return m.lives == 100.0f && m.livesAtStart == 100.0f; }},
      {'4', [](TDMap&, HUD& h, const Before&) { return h.spellButton(0)->remaining() == 0.0f; }},
  };
  struct Mode {
    bool cheat;
    int state;
    bool acts;
  };
  const Mode modes[] = {{true, TDMap::kPlaying, true}, {false, TDMap::kPlaying, false},
                        {true, TDMap::kIngameMenu, false}, {true, TDMap::kShop, false}};
  const int kNothing = 'x';
  for (const Mode& mode : modes) {
    for (const Key& key : keys) {
      SCOPED_TRACE(std::string("key ") + static_cast<char>(key.code) + " cheat " + std::to_string(mode.cheat) +
                   " state " + std::to_string(mode.state));
      hud().deleteActiveWindows();
      hud().update(0.0f);
      map().state = mode.state;
      map().developerKeys = mode.cheat;
      map().scoreKeeper().gold = 12345;
      map().lives = 7.0f;
      hud().startCooldown(0);
      ASSERT_GT(hud().spellButton(0)->remaining(), 0.0f);
      PushLogWindow();
      const Before before{map().scoreKeeper().gold, map().scoreKeeper().gems, map().state, map().lives,
                          map().livesAtStart, {map().debugView[0], map().debugView[1], map().debugView[2]}};
      // Keys reach the board straight from the application, not through the frames' focus.
      ASSERT_EQ(game->OnKeyDown(key.code), QS_OK);
      EXPECT_EQ(key.applied(map(), hud(), before), mode.acts);
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.front(), "map key " + std::to_string(key.code)) << "the HUD's windows get the key first";
    }
    // A key that is no developer key changes nothing.
    map().state = mode.state;
    const int gold = map().scoreKeeper().gold;
    ASSERT_EQ(game->OnKeyDown(kNothing), QS_OK);
    EXPECT_EQ(map().scoreKeeper().gold, gold);
    EXPECT_EQ(map().state, mode.state);
  }
}

TEST_F(GameBoardTest, OnlyASwitchThatChangesTheModeIsWrittenToTheProfile) {
  struct Case {
    const char* what;
    int width, height;
    bool changes;
  };
  // Fullscreen at the start (no "fs" element); a window of 768 rows does not fit 700.
  const Case cases[] = {{"refused", 1024, 700, false}, {"to a window", 1920, 1080, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteProfile([](tinyxml2::XMLElement&) {});
    monitor(c.width, c.height);
    ASSERT_EQ(Start(), QS_OK) << fakeSystem.debugOutput;
    ASSERT_FALSE(game->GetWindow()->IsWindowed());
    const std::string before = test::ReadFile(profilesPath());
    ASSERT_EQ(game->SwitchScreenMode(), QS_OK);
    EXPECT_EQ(game->GetWindow()->IsWindowed(), c.changes);
    const std::string after = test::ReadFile(profilesPath());
    if (!c.changes) {
      EXPECT_EQ(after, before) << "a refused switch writes nothing";
      continue;
    }
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(after.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* fs = nullptr;
    std::vector<const tinyxml2::XMLElement*> stack{document.RootElement()};
    while (!stack.empty() && !fs) {
      const tinyxml2::XMLElement* e = stack.back();
      stack.pop_back();
      if (std::string(e->Name()) == "fs") fs = e;
      for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) stack.push_back(k);
    }
    ASSERT_NE(fs, nullptr);
    EXPECT_FALSE(fs->BoolAttribute("v", true)) << "windowed now: not fullscreen";
    // Through the profile's port as another profile would switch it: back to fullscreen.
    map().profile().setFullscreen(true);
    game->switchScreenMode();
    EXPECT_FALSE(game->GetWindow()->IsWindowed());
  }
}

TEST_F(GameBoardTest, AClosedOrReplacedDialogGoesAtTheNextUpdateNotInsideItsOwnHandler) {
  ASSERT_EQ(Start(), QS_OK) << fakeSystem.debugOutput;
  HUDBoard& slot = board().board();

  // A dialog whose press handler replaces it and then still reads its own fields.
  class Replacing : public LogWindow {
   public:
    using LogWindow::LogWindow;
    void onMouseDown(int x, int y) override {
      board().replaceModalDialog(std::make_unique<LogWindow>(board(), mLog, "next"));
      Put("down", x, y);  // after the replacement: this object must still be alive
    }
  };
  bool firstGone = false;
  auto first = std::make_unique<Replacing>(slot, log, "first");
  first->gone = &firstGone;
  slot.modalDialog = std::move(first);
  board().HandleMouseUp({5.0f, 6.0f, 0.0f}, 1);
  EXPECT_FALSE(firstGone) << "deleted inside its own handler";
  ASSERT_NE(slot.modalDialog, nullptr);
  board().OnUpdate(1.0f / 60.0f);
  EXPECT_TRUE(firstGone);

  // The new dialog closes: the next update deletes it without updating it, and input goes to
  // the level again.
  bool nextGone = false;
  static_cast<LogWindow*>(slot.modalDialog.get())->gone = &nextGone;
  slot.modalDialog->open = false;
  log.clear();
  board().OnUpdate(1.0f / 60.0f);
  EXPECT_TRUE(nextGone);
  EXPECT_EQ(slot.modalDialog, nullptr);
  EXPECT_TRUE(log.empty()) << log.front();
}

// Start-up is timed up to one log line: it comes with the first presented frame that holds
// the main menu, not while the logos show, and once in a run.
TEST_F(GameBoardTest, TheFirstPresentedFrameWithTheMainMenuIsLoggedOnce) {
  ASSERT_EQ(Start(), QS_OK) << fakeSystem.debugOutput;
  const auto lines = [&] {
    int n = 0;
    for (std::size_t at = 0; (at = fakeSystem.debugOutput.find("the main menu is on the screen\n", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const auto menuShown = [&] {
    for (HUDWindow* window : hud().activeWindows())
      if (dynamic_cast<HUDMainMenu*>(window)) return true;
    return false;
  };
  int frames = 0;
  do {
    ASSERT_EQ(lines(), 0) << "after " << frames << " frames without the menu";
    ASSERT_EQ(game->UpdateFrame(0.1f), QS_OK);
  } while (!menuShown() && ++frames < 1000);
  EXPECT_GT(frames, 1) << "the logos took no frame";
  EXPECT_EQ(lines(), 1);

  // Away and back to a new main menu: no second line.
  map().showEpisodeSelect();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(game->UpdateFrame(0.1f), QS_OK);
  map().showMainMenu();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(game->UpdateFrame(0.1f), QS_OK);
  EXPECT_TRUE(menuShown());
  EXPECT_EQ(lines(), 1);
}

// The first level left through its in-game menu's "menu": back at the main menu the particle
// library holds as many emitters as at the first main menu (the menu's own effects, the spell
// marker, the file's templates), and the frame draws the menu's effects alone: none of the
// level's butterflies.
TEST_F(GameBoardTest, BackAtTheMainMenuNoEmitterOfTheLevelLeftLives) {
  ASSERT_EQ(Start(), QS_OK) << fakeSystem.debugOutput;
  ASSERT_NE(render::ParticleSystem::Existing(), nullptr);
  const ptc::Library& library = render::ParticleSystem::Existing()->GetLibrary();
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(game->UpdateFrame(1.0f / 60.0f), QS_OK);
  };
  const auto atMainMenu = [&] {
    return map().state == TDMap::kMainMenu && dynamic_cast<HUDMainMenu*>(hud().topWindow()) != nullptr;
  };
  for (int i = 0; i < 1000 && !atMainMenu(); ++i) ASSERT_EQ(game->UpdateFrame(0.1f), QS_OK);
  ASSERT_TRUE(atMainMenu());
  frames(30);
  const std::size_t menuEmitters = library.LiveEmitters();
  const std::size_t menuEffects = map().effectsB.size();
  ASSERT_GT(menuEffects, 0u);

  map().profile().setTutorialAvailable(false);
  hud().popWindow();
  ASSERT_EQ(map().loadLevel(), QS_OK);
  for (int i = 0; i < 20 && map().state == TDMap::kUnlockMessage; ++i) {
    frames(1);
    hud().popWindow();
    map().closeUnlockMessage();
  }
  ASSERT_EQ(map().state, TDMap::kPlaying);
  frames(60);
  ASSERT_FALSE(map().ambientSources.empty());
  ASSERT_GE(library.LiveEmitters(), menuEmitters - menuEffects + map().ambientSources.size());

  map().pause();
  frames(2);
  auto* menu = dynamic_cast<HUDIngameMenu*>(hud().topWindow());
  ASSERT_NE(menu, nullptr);
  const HUDButtonOver* button = menu->findOverButton(L"mmenu");
  ASSERT_NE(button, nullptr);
  const math::Rect& r = button->normalFrame().rect;
  const math::Vector3 point{static_cast<float>(r.x + r.width / 2) + button->offsetX,
                            static_cast<float>(r.y + r.height / 2), 0.0f};
  board().HandleMouseDown(point, 1);
  board().HandleMouseUp(point, 1);
  frames(30);
  ASSERT_TRUE(atMainMenu());
  EXPECT_EQ(library.LiveEmitters(), menuEmitters);
  EXPECT_EQ(map().effectsB.size(), menuEffects);
  EXPECT_TRUE(map().effectsA.empty());
  EXPECT_TRUE(map().emitters.empty());
  EXPECT_TRUE(map().levelParticles.empty());
}

// Without a board (a start that never made one) keys, characters and deactivation reach
// nothing and break nothing.
TEST_F(GameBoardTest, WithoutABoardKeysAndDeactivationDoNothing) {
  base::SingletoneRegistry::DestroyAll();
  game = static_cast<Game*>(app::Application::Instance());
  EXPECT_EQ(game->board(), nullptr);
  EXPECT_EQ(game->getMap(), nullptr);
  EXPECT_EQ(game->OnKeyDown('w'), QS_OK);
  EXPECT_EQ(game->OnKeyUp('w'), QS_OK);
  EXPECT_EQ(game->OnChar(L'a'), QS_OK);
  game->OnDeactivate();
  game->OnActivate();
}

}  // namespace
