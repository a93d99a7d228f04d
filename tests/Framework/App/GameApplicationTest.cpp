// The game application on fakes: start-up order and failures, "--pack", exit codes, the
// frame sequence, screen replacement, Alt+Enter, coordinate conversion and images.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "Core/Base/ImageInfo.h"
#include "Core/File/FileManager.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Input/InputWin32.h"
#include "Core/Render/Image.h"
#include "Core/Render/RenderTarget.h"
#include "Framework/Layer/ImageLayer.h"
#include "Platform/Window/InstanceGuard.h"
#include "Platform/Window/MessagePump.h"
#include "tests/Framework/App/AppTestSupport.h"
#include "tests/support/ImageFiles.h"

namespace apptest {
namespace {

using Calls = std::vector<std::string>;

// All its state (the application, the scripted window system, the recorded steps, the log and the
// temporary folder) comes from AppFixture.
class GameApplicationTest : public AppFixture {};

// Each case names the step that fails, and steps records the hooks in the order they ran. A
// successful windowed start makes no offscreen texture, while the fullscreen start on the default
// monitor adds CreateTexture before StartGame.
TEST_F(GameApplicationTest, InitRunsItsStepsInOrderAndStopsAtTheFirstFailure) {
  struct Case {
    std::string fail;
    bool windowed;
    Steps steps;
    bool frameManager;  // made by a late step
  };
  const Steps all = {"Configure", "MakeWindow", "MakeRender", "OpenWindow", "InitRender", "StartGame"};
  const Steps offscreen = {"Configure", "MakeWindow",    "MakeRender", "OpenWindow",
                           "InitRender", "CreateTexture", "StartGame"};
  const std::vector<Case> cases = {
      {"", true, all, true},
      {"", false, offscreen, true},
      {"Configure", true, {"Configure"}, false},
      {"Display", true, {"Configure", "MakeWindow", "MakeRender"}, false},
      {"OpenWindow", true, {"Configure", "MakeWindow", "MakeRender", "OpenWindow"}, false},
      {"InitRender", true, {"Configure", "MakeWindow", "MakeRender", "OpenWindow", "InitRender"}, false},
      {"OffscreenTarget", false,
       {"Configure", "MakeWindow", "MakeRender", "OpenWindow", "InitRender", "CreateTexture"}, false},
      {"StartGame", true, all, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail + (c.windowed ? " windowed" : " fullscreen"));
    // SetUp and TearDown run by hand, so each case gets a new application and folder; the SetUp
    // after the loop pairs with the fixture's own TearDown.
    SetUp();
    steps.clear();
    app->fail = c.fail;
    app->windowed = c.windowed;
    // An OpenWindow failure is scripted in the window system itself, not through the application's
    // fail name.
    system.failOpen = c.fail == "OpenWindow";
    EXPECT_EQ(Start(), c.fail.empty() ? QS_OK : QS_FAIL);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(app->GetFrameManager() != nullptr, c.frameManager);
    // The window joins the task tree only once the renderer and its target exist.
    EXPECT_EQ(!app->PendingChildren().empty(), c.frameManager);
    // The early steps always ran: current folder, user-data root, log file.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(temp.Path()));
    EXPECT_EQ(file::UserDataFileContainer::Instance()->GetRootPath(),
              base::ToWide(temp / "data/Game/AppTest/", base::EncodingUtf8));
    EXPECT_TRUE(std::filesystem::exists(temp / "data/Game/AppTest/log.html"));
    TearDown();
  }
  SetUp();  // for the fixture's own TearDown
}

// The file is absent, well formed with a Game root, an empty Game, a wrong root, or left unclosed.
// Start-up succeeds in every case, and GetGameXml has a Game element only where the text parsed
// with that root.
TEST_F(GameApplicationTest, GameXmlIsReadFromTheProgramFolderAndNeverStopsStartUp) {
  struct Case {
    const char* text;  // null: no file
    bool gameRoot;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"<Game><DialogEffects><Effect name=\"fade\"/></DialogEffects></Game>", true},
                        Case{"<Game/>", true}, Case{"<Other><DialogEffects/></Other>", false},
                        Case{"<Game><DialogEffects>", false}}) {
    SCOPED_TRACE(c.text ? c.text : "no file");
    SetUp();
    // Makes sure the no-file case really has no game.xml.
    std::filesystem::remove_all(temp / "data/game.xml");
    if (c.text) {
      std::filesystem::create_directories(temp / "data");
      test::WriteFile(temp / "data/game.xml", c.text);
    }
    EXPECT_EQ(Start(), QS_OK);
    EXPECT_TRUE(Contains(steps, "StartGame"));
    EXPECT_EQ(app->GetGameXml().FirstChildElement("Game") != nullptr, c.gameRoot);
    TearDown();
  }
  SetUp();
}

// The rows show that "--pack" is honoured only as the first argument, matches case-sensitively,
// and needs exactly one value after it. With that, data.dat is written and the game never starts.
// A bare flag or two values fail, and anything else is an ordinary start.
TEST_F(GameApplicationTest, PackArgumentTable) {
  struct Case {
    std::vector<std::wstring> arguments;
    QSResultEnum init;
    bool packs;     // data.dat written
    bool started;   // StartGame ran
  };
  const std::vector<Case> cases = {
      {{L"--pack"}, QS_FAIL, false, false},
      {{L"--pack", L"x"}, QS_OK, true, false},
      {{L"--pack", L"x", L"y"}, QS_FAIL, false, false},
      {{L"x", L"--pack"}, QS_OK, false, true},
      {{L"--PACK", L"x"}, QS_OK, false, true},
      {{}, QS_OK, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string("none") : base::ToNarrow(c.arguments[0], base::EncodingUtf8) +
                                                                 " +" + std::to_string(c.arguments.size() - 1));
    SetUp();
    std::filesystem::create_directories(temp / "td/sub");
    test::WriteFile(temp / "td/a.txt", "alpha");
    test::WriteFile(temp / "td/sub/b.txt", "beta");
    std::filesystem::remove(temp / "data.dat");
    // Mounts td/ under the name data.dat, which gives the pack both its source files and its file
    // name.
    app->configure = [] { file::FileManager::Instance()->Mount(L"td/", L"data.dat"); };
    app->SetArguments(c.arguments);
    EXPECT_EQ(Start(), c.init);
    EXPECT_EQ(std::filesystem::exists(temp / "data.dat"), c.packs);
    EXPECT_EQ(Contains(steps, "StartGame"), c.started);
    TearDown();
  }
  SetUp();
}

// A writable pack file exits with 0. A pack file in a folder that does not exist exits with 1 and
// says so on stderr. Neither case may disturb another instance that holds the user-data folder.
TEST_F(GameApplicationTest, PackingBesideARunningGameLeavesItAndItsLogAlone) {
  struct Case {
    const wchar_t* packFile;
    int exitCode;
    const char* said;  // on stderr, after what was packed
  };
  for (const Case& c : {Case{L"data.dat", 0, "the packs are written"},
                        Case{L"missing/data.dat", 1, "start-up failed: --pack"}}) {
    SCOPED_TRACE(base::ToNarrow(c.packFile, base::EncodingUtf8));
    SetUp();
    fakeSystem.debugOutput.clear();
    std::filesystem::remove(temp / "data.dat");
    framework::GameApplication::Environment environment;
    environment.windowSystem = &system;
    environment.singleInstance = true;
    app->SetEnvironment(environment);
    // Captures c by reference, which holds because the whole start runs inside this iteration.
    app->configure = [&c] { file::FileManager::Instance()->Mount(L"td/", c.packFile); };
    std::filesystem::create_directories(temp / "td");
    test::WriteFile(temp / "td/a.txt", "alpha");
    // Another instance holds the folder and writes its log there: packing still works.
    const std::string folder = temp / "data/Game/AppTest";
    std::filesystem::create_directories(folder);
    const std::string runningLog = "<html><body><div>the running game's lines</div>";
    test::WriteFile(folder + "/log.html", runningLog);
    // Holding the guard here plays the part of the running game; its raise request and its log
    // must stay untouched.
    platform::InstanceGuard::Result other = platform::InstanceGuard::Acquire(folder + "/");
    ASSERT_EQ(other.outcome, platform::InstanceGuard::Outcome::Acquired);
    app->SetArguments({L"--pack", L"x"});
    ASSERT_EQ(app->InitSystem(), QS_OK);
    app->Execute();  // returns without a loop
    EXPECT_EQ(app->ExitCode(), c.exitCode);
    EXPECT_EQ(std::filesystem::exists(temp / "data.dat"), c.exitCode == 0);
    EXPECT_FALSE(other.guard->TakeRaiseRequest()) << "the running instance was not disturbed";
    EXPECT_EQ(test::ReadFile(folder + "/log.html"), runningLog);
    const std::string& said = fakeSystem.debugOutput;
    // The case's message is searched for only after "writing the pack", so it must come after it.
    const std::size_t packing = said.find("writing the pack");
    EXPECT_NE(packing, std::string::npos) << said;
    EXPECT_NE(said.find(c.said, packing), std::string::npos) << said;
    TearDown();
  }
  SetUp();
}

// Another instance wins over any failure: exit 0 and that instance is asked to come forward, even
// when Configure would fail. A failure alone gives exit 1.
TEST_F(GameApplicationTest, ExitCodesTellASecondInstanceFromAFailure) {
  struct Case {
    bool otherRuns;
    std::string fail;
    int exitCode;
    bool raised;
  };
  // Another instance is found before anything else can fail.
  for (const Case& c : {Case{true, "", 0, true}, Case{false, "Configure", 1, false}, Case{false, "InitRender", 1, false},
                        Case{true, "Configure", 0, true}}) {
    SCOPED_TRACE(c.fail + (c.otherRuns ? " with another instance" : ""));
    SetUp();
    framework::GameApplication::Environment environment;
    environment.windowSystem = &system;
    environment.singleInstance = true;
    app->SetEnvironment(environment);
    app->fail = c.fail;
    std::filesystem::create_directories(temp / "data/Game/AppTest");
    platform::InstanceGuard::Result other;
    // Left empty when no other instance runs; its guard is read only when otherRuns is set.
    if (c.otherRuns) other = platform::InstanceGuard::Acquire(temp / "data/Game/AppTest/");
    ASSERT_EQ(app->InitSystem(), QS_OK);
    app->Execute();  // a failed start-up does not enter the loop
    EXPECT_EQ(app->ExitCode(), c.exitCode);
    EXPECT_FALSE(Contains(steps, "StartGame"));
    if (c.otherRuns) {
      EXPECT_EQ(other.guard->TakeRaiseRequest(), c.raised);
    }
    TearDown();
  }
  SetUp();
}

TEST_F(GameApplicationTest, ASecondStartLeavesTheRunningGamesLogAsItWas) {
  framework::GameApplication::Environment environment;
  environment.windowSystem = &system;
  environment.singleInstance = true;
  app->SetEnvironment(environment);
  const std::string folder = temp / "data/Game/AppTest";
  std::filesystem::create_directories(folder);
  const std::string firstLog = "<html><body><div>the first game's lines</div>";
  test::WriteFile(folder + "/log.html", firstLog);
  platform::InstanceGuard::Result first = platform::InstanceGuard::Acquire(folder + "/");
  ASSERT_EQ(first.outcome, platform::InstanceGuard::Outcome::Acquired);

  ASSERT_EQ(app->InitSystem(), QS_OK);
  app->Execute();
  EXPECT_EQ(app->ExitCode(), 0);
  EXPECT_TRUE(first.guard->TakeRaiseRequest());
  EXPECT_EQ(test::ReadFile(folder + "/log.html"), firstLog);
  EXPECT_TRUE(steps.empty()) << "nothing of the game started";
  // What the second start did is said on stderr.
  EXPECT_NE(fakeSystem.debugOutput.find("another instance is running"), std::string::npos);

  // Once the first game is gone, a start has the log to itself again.
  first.guard.reset();
  TearDown();
  SetUp();
  app->SetEnvironment(environment);
  ASSERT_EQ(Start(), QS_OK);
  EXPECT_EQ(test::ReadFile(folder + "/log.html").find("the first game's lines"), std::string::npos);
}

TEST_F(GameApplicationTest, ALostDisplaySavesTheProfilesAndClosesTheLog) {
  // Gone with the application, its handler is not left behind (the sanitizers see a call
  // into the deleted application).
  ASSERT_EQ(Start(), QS_OK);
  // The application is destroyed before the display is lost, so a handler left registered would be
  // called on a deleted object.
  TearDown();
  system.LoseDisplay();
  SetUp();

  // Loading at configure time gives the profiles something to save when the display goes.
  app->configure = [] { file::Profiles::Instance()->Load(); };
  ASSERT_EQ(Start(), QS_OK);
  const std::string folder = temp / "data/Game/AppTest/";
  ASSERT_FALSE(std::filesystem::exists(folder + "profiles.xml")) << "a new player's profile is written at a save";

  system.LoseDisplay();
  EXPECT_TRUE(Logged(L"the display is gone: the game ends\n")) << LogText();
  EXPECT_NE(test::ReadFile(folder + "profiles.xml").find("<Profiles"), std::string::npos);
  const std::string page = test::ReadFile(folder + "log.html");
  EXPECT_NE(page.find("the display is gone"), std::string::npos);
  // A failure prints only the last 80 characters of the page.
  EXPECT_TRUE(page.ends_with("</body></html>")) << page.substr(page.size() > 80 ? page.size() - 80 : 0);
  // Once the log is closed, no HTML output is left open.
  EXPECT_EQ(base::MainLog::Instance()->HtmlOutputCount(), 0u);
}

class FrameTest : public AppFixture {
 protected:
  // Starts on a fullscreen `width` x `height` monitor with one screen, and runs the frame
  // that adds it.
  void StartWith(std::int32_t width, std::int32_t height, bool windowed = false) {
    system.monitors = {{0, 0, width, height, 0, 0, width, height, true}};
    app->windowed = windowed;
    // The start hook makes board "A" the screen; the first frame adds it. The steps and recorded
    // render calls are then cleared, so tests see only the frames that follow.
    app->start = [this] { return app->SetScreen(new StepBoard(steps, "A")); };
    ASSERT_EQ(Start(), QS_OK);
    ASSERT_EQ(app->UpdateFrame(0.016f), QS_OK);
    steps.clear();
    app->recorder->calls.clear();
  }
};

// While the device is not ready, neither game hooks nor render calls run; the first ready frame
// runs in full.
TEST_F(FrameTest, DeviceNotReadySkipsTheWholeFrame) {
  StartWith(1366, 768);
  app->recorder->deviceReady = false;
  EXPECT_EQ(app->UpdateFrame(0.016f), QS_OK);
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(TakeFrameCalls().empty());
  app->recorder->deviceReady = true;
  EXPECT_EQ(app->UpdateFrame(0.016f), QS_OK);
  // DrawOverlay appears only where there are bars; the 1024 x 768 case below draws nothing after
  // the frames.
  EXPECT_EQ(steps, (Steps{"UpdateGame", "A Update", "A Draw", "DrawOverlay"}));
}

TEST_F(FrameTest, DirectPathDrawsTheFramesThenTheBars) {
  StartWith(1366, 768);
  EXPECT_EQ(app->UpdateFrame(0.016f), QS_OK);
  EXPECT_EQ(steps, (Steps{"UpdateGame", "A Update", "A Draw", "DrawOverlay"}));
  // The screen square and the two bars in one batch: all are geometry in one state.
  EXPECT_EQ(TakeFrameCalls(), (Calls{"BeginScene", "Clear", "Draw", "EndScene", "Present"}));
}

TEST_F(FrameTest, WithoutBarsNothingIsDrawnAfterTheFrames) {
  StartWith(1024, 768);
  EXPECT_EQ(app->UpdateFrame(0.016f), QS_OK);
  EXPECT_EQ(steps, (Steps{"UpdateGame", "A Update", "A Draw"}));
}

// At 1280 x 1024 the back buffer is cleared, and the target is set, cleared and drawn into. After
// the target is reset to null, two draws follow on the back buffer.
TEST_F(FrameTest, OffscreenPathDrawsIntoTheTargetThenBlitsIt) {
  StartWith(1280, 1024);
  ASSERT_NE(app->GetOffscreenTarget(), nullptr);
  const std::string target = test::RecordingRender::NameOf(app->GetOffscreenTarget()->GetDeviceTexture());
  EXPECT_EQ(app->UpdateFrame(0.016f), QS_OK);
  EXPECT_EQ(steps, (Steps{"UpdateGame", "A Update", "A Draw", "DrawOverlay"}));
  EXPECT_EQ(TakeFrameCalls(), (Calls{"BeginScene", "Clear", "SetRenderTarget " + target, "Clear", "Draw",
                                     "SetRenderTarget null", "Draw", "Draw", "EndScene", "Present"}));
}

// The board's OnPreDraw fails on each of three frames. Every frame still returns QS_FAIL after
// ending and presenting the scene, leaves the render out of the scene, and the failure is logged
// once in all.
TEST_F(FrameTest, AFailedDrawStillEndsAndPresentsTheSceneAndIsLoggedOnce) {
  StartWith(1024, 768);
  struct FailingBoard : StepBoard {
    using StepBoard::StepBoard;
    QSResultEnum OnPreDraw(render::Graphics*, layer::Layer*) override { return QS_FAIL; }
  };
  ASSERT_EQ(app->SetScreen(new FailingBoard(steps, "F")), QS_OK);  // draws from the next frame on
  app->recorder->calls.clear();
  log.clear();
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(app->UpdateFrame(0.016f), QS_FAIL);
    EXPECT_EQ(TakeFrameCalls(), (Calls{"BeginScene", "Clear", "EndScene", "Present"}));
    EXPECT_FALSE(app->GetRender()->IsInScene());
  }
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::wstring& l) { return l.find(L"a frame failed to draw") != std::wstring::npos; }),
            1);
}

TEST_F(FrameTest, SetScreenReplacesTheScreenAtTheNextUpdate) {
  StartWith(1024, 768);
  auto* b = new StepBoard(steps, "B");
  EXPECT_EQ(app->SetScreen(b), QS_OK);
  // B starts at once and is the screen; the frame list changes at the frame manager's update.
  EXPECT_EQ(steps, (Steps{"B Init"}));
  EXPECT_EQ(app->GetScreen(), b);
  steps.clear();
  EXPECT_EQ(app->UpdateFrame(0.016f), QS_OK);
  EXPECT_TRUE(Contains(steps, "A deleted"));
  EXPECT_TRUE(Contains(steps, "B Draw"));
  EXPECT_FALSE(Contains(steps, "A Draw"));
  ASSERT_EQ(app->GetFrameManager()->GetFrames().size(), 1u);
  EXPECT_EQ(app->GetFrameManager()->GetFrames()[0].frame, b);
  EXPECT_EQ(app->GetFrameManager()->GetFocusFrame(), b);

  // A screen that fails to start is deleted and never becomes the screen.
  steps.clear();
  // Board C fails its Init, so it is deleted at once and GetScreen becomes null. B stays in the
  // frame list until the next update deletes it and empties the list.
  EXPECT_EQ(app->SetScreen(new StepBoard(steps, "C", QS_FAIL)), QS_FAIL);
  EXPECT_EQ(steps, (Steps{"C Init", "C deleted"}));
  EXPECT_EQ(app->GetScreen(), nullptr);
  steps.clear();
  EXPECT_EQ(app->UpdateFrame(0.016f), QS_OK);
  EXPECT_TRUE(Contains(steps, "B deleted"));
  EXPECT_TRUE(app->GetFrameManager()->GetFrames().empty());
}

TEST_F(FrameTest, EveryInputEventReachesTheFrameManager) {
  StartWith(1024, 768);
  struct KeyBoard : StepBoard {
    using StepBoard::StepBoard;
    QSResultEnum OnKeyDown(int key) override {
      log.push_back("down " + std::to_string(key));
      return QS_OK;
    }
    QSResultEnum OnKeyUp(int key) override {
      log.push_back("up " + std::to_string(key));
      return QS_OK;
    }
    QSResultEnum OnChar(wchar_t c) override {
      log.push_back("char " + std::to_string(static_cast<int>(c)));
      return QS_OK;
    }
    Steps log;
  };
  auto* board = new KeyBoard(steps, "K");
  ASSERT_EQ(app->SetScreen(board), QS_OK);
  ASSERT_EQ(app->UpdateFrame(0.016f), QS_OK);
  // The application receives input through its InputListener base; the keys reach the focused
  // board K, and 'a' arrives as 97.
  input::InputListener& listener = *app;
  EXPECT_EQ(listener.OnKeyDown(65), QS_OK);
  EXPECT_EQ(listener.OnChar(L'a'), QS_OK);
  EXPECT_EQ(listener.OnKeyUp(65), QS_OK);
  math::Vector2 point{100, 200};
  EXPECT_EQ(listener.OnMouseMove(&point), QS_OK);
  EXPECT_EQ(board->log, (Steps{"down 65", "char 97", "up 65"}));
  // A mouse move is kept as the frame manager's last mouse position.
  EXPECT_FLOAT_EQ(app->GetFrameManager()->GetLastMousePosition().x, 100.0f);
  EXPECT_FLOAT_EQ(app->GetFrameManager()->GetLastMousePosition().y, 200.0f);
}

TEST_F(FrameTest, AltEnterSwitchesTheModeInsteadOfRunningTheFrame) {
  StartWith(1920, 1080, /*windowed=*/true);
  framework::GameWindow& window = *app->GetWindow();
  ASSERT_TRUE(window.IsWindowed());
  EXPECT_EQ(app->GetOffscreenTarget(), nullptr);
  // Posts a key-down aimed at the game window; each Update below handles what is queued.
  auto post = [&](int key) {
    platform::Message m;
    m.type = platform::MessageType::KeyDown;
    m.key = key;
    m.window = window.GetHandle();
    ASSERT_TRUE(platform::PostMessage(m));
  };
  post(platform::vk::Menu);
  post(platform::vk::Return);
  ASSERT_EQ(window.Update(0.016f), QS_OK);  // Alt: an ordinary frame
  EXPECT_TRUE(Contains(steps, "UpdateGame"));
  steps.clear();
  log.clear();
  app->recorder->calls.clear();
  ASSERT_EQ(window.Update(0.016f), QS_OK);  // Enter with Alt held
  // Only the switch and the new texture: no game update or drawing runs in this update.
  EXPECT_EQ(steps, (Steps{"SwitchScreenMode", "CreateTexture"}));
  EXPECT_FALSE(window.IsWindowed());
  EXPECT_TRUE(Logged(L"SwitchWindowMode(false)\n"));
  EXPECT_EQ(app->recorder->calls, (Calls{"PrepareSwitchScreenMode", "SwitchScreenMode 1920 1080"}));
  EXPECT_NE(app->GetOffscreenTarget(), nullptr) << "1080 rows are more than the design's 768";
  // Fullscreen at 1920 x 1080 is wider than 4:3, so side bars are on.
  EXPECT_TRUE(app->SideBars());

  // And back, without a frame either.
  steps.clear();
  log.clear();
  app->recorder->calls.clear();
  post(platform::vk::Menu);
  post(platform::vk::Return);
  ASSERT_EQ(window.Update(0.016f), QS_OK);
  ASSERT_EQ(window.Update(0.016f), QS_OK);
  EXPECT_TRUE(window.IsWindowed());
  EXPECT_EQ(app->GetOffscreenTarget(), nullptr);
  // Other log lines are filtered out, so only the order of these four switch lines is compared.
  const std::vector<std::wstring> switchLines = {L"mRender->PrepareSwitchScreenMode()\n",
                                                 L"mWindow->SetWindowedSize()\n", L"mRender->SwitchScreenMode()\n",
                                                 L"SwitchWindowMode(true)\n"};
  std::vector<std::wstring> logged;
  for (const std::wstring& l : log) {
    if (std::find(switchLines.begin(), switchLines.end(), l) != switchLines.end()) logged.push_back(l);
  }
  EXPECT_EQ(logged, switchLines);
}

// The expected list shows keys walked in ascending order. A Second entry runs just before the
// First entry with the same key, and gets 0 as its int; the Second entry at key 3, with no First
// beside it, is never called. Each reports windowed as 0 after the switch to fullscreen.
TEST_F(FrameTest, ScreenModeListenersHearOfAChangedModeInKeyOrder) {
  StartWith(1920, 1080, /*windowed=*/true);
  using Listeners = framework::GameApplication::ScreenModeListeners;
  Steps heard;
  Listeners::First()[2] = [&](bool windowed) { heard.push_back("first 2 " + std::to_string(windowed)); };
  Listeners::First()[1] = [&](bool windowed) { heard.push_back("first 1 " + std::to_string(windowed)); };
  Listeners::Second()[2] = [&](bool windowed, int extra) {
    heard.push_back("second 2 " + std::to_string(windowed) + " " + std::to_string(extra));
  };
  Listeners::Second()[3] = [&](bool, int) { heard.push_back("second 3, without a first"); };
  EXPECT_EQ(app->SwitchScreenMode(), QS_OK);
  EXPECT_EQ(heard, (Steps{"first 1 0", "second 2 0 0", "first 2 0"}));

  // A windowed request that does not fit changes nothing and tells nobody.
  heard.clear();
  // A work area of 728 rows cannot hold the 768-row window, so switching back to windowed changes
  // nothing.
  system.monitors = {{0, 0, 1366, 768, 0, 0, 1366, 728, true}};
  ASSERT_TRUE(app->Monitors().Enumerate(&system));
  EXPECT_EQ(app->SwitchScreenMode(), QS_OK);
  EXPECT_TRUE(heard.empty());
}

TEST_F(FrameTest, TheUpdateThatDestroysTheWindowDrawsNoFrame) {
  StartWith(1024, 768, /*windowed=*/true);
  framework::GameWindow& window = *app->GetWindow();
  Post(platform::MessageType::Close);
  // The Close message is handled in this update, yet this update still runs the frame.
  ASSERT_EQ(window.Update(0.016f), QS_OK);  // the close is asked for; this frame still runs
  EXPECT_TRUE(Contains(steps, "UpdateGame"));
  steps.clear();
  app->recorder->calls.clear();
  ASSERT_EQ(window.Update(0.016f), QS_OK);  // the window goes
  EXPECT_TRUE(window.IsFinished());
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(app->recorder->calls.empty());
}

TEST_F(FrameTest, AWindowedRequestThatDoesNotFitKeepsFullscreen) {
  // 768 rows of work area under a 1366 x 800 screen... a window of 768 rows fits 768 rows,
  // so make the work area shorter.
  system.monitors = {{0, 0, 1366, 768, 0, 0, 1366, 728, true}};
  app->windowed = true;
  ASSERT_EQ(Start(), QS_OK);
  ASSERT_FALSE(app->GetWindow()->IsWindowed()) << "started fullscreen";
  app->recorder->calls.clear();
  // Asking for windowed on this monitor leaves fullscreen, and makes no render call.
  EXPECT_EQ(app->SwitchScreenMode(), QS_OK);
  EXPECT_FALSE(app->GetWindow()->IsWindowed());
  EXPECT_TRUE(app->recorder->calls.empty());
}

// With 1280 x 1024, the bars are 32 rows tall and the scale is 0.8: window (1280, 992) maps to
// (0.8 * 1280, 0.8 * 960) = (1024, 768).
TEST_F(FrameTest, ScreenToGameUndoesTheFittingAndRotatePointTurnsByQuarters) {
  StartWith(1280, 1024);
  math::Vector2 out;
  struct Point {
    math::Vector2 window, design;
  };
  for (const Point& p : {Point{{0, 32}, {0, 0}}, Point{{1280, 992}, {1024, 768}}, Point{{640, 512}, {512, 384}}}) {
    app->ScreenToGame(out, p.window);
    EXPECT_NEAR(out.x, p.design.x, 1e-3f);
    EXPECT_NEAR(out.y, p.design.y, 1e-3f);
  }
  const float w = static_cast<float>(app->GetWindow()->GetWidth()), h = static_cast<float>(app->GetWindow()->GetHeight());
  struct Turn {
    std::uint32_t rotation;
    math::Vector2 expected;
  };
  const math::Vector2 in{100, 30};
  // Rotation 1 turns (100, 30) into (w - 30, 100), and 3 into (30, h - 100). Rotations 2 and 7
  // leave the point as it is, just as 0 does.
  for (const Turn& t : {Turn{0, {100, 30}}, Turn{1, {w - 30, 100}}, Turn{2, {100, 30}}, Turn{3, {30, h - 100}},
                        Turn{7, {100, 30}}}) {
    app->RotatePoint(out, in, t.rotation);
    EXPECT_FLOAT_EQ(out.x, t.expected.x) << t.rotation;
    EXPECT_FLOAT_EQ(out.y, t.expected.y) << t.rotation;
  }
}

TEST_F(FrameTest, TheDisplayFollowsWhatTheWindowShowsForDrawingAndTheMouse) {
  // The window manager gives the windowed 1024 x 768 game another size, or refuses the
  // fullscreen switch and leaves it as it was: the next frame fits the display to it.
  struct Case {
    std::string name;
    bool altEnter;  // switch to fullscreen (1920 x 1080) first
    std::int32_t width, height;
    bool offscreen;
    math::Vector2 windowPoint, designPoint;
  };
  // At 800 x 600 the scale is 1.28, so (400, 300) maps to (512, 384). At 1280 x 1024 the letterbox
  // starts at row 32, so (640, 32) maps to (512, 0). When fullscreen is refused, the window keeps
  // 1024 x 768 and maps one to one.
  const std::vector<Case> cases = {
      {"resized to 800 x 600", false, 800, 600, false, {400, 300}, {512, 384}},
      {"resized to 800 x 600, corner", false, 800, 600, false, {800, 600}, {1024, 768}},
      {"resized to 5:4, letterboxed", false, 1280, 1024, true, {640, 32}, {512, 0}},
      {"fullscreen refused", true, 1024, 768, false, {1000, 700}, {1000, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWith(1920, 1080, /*windowed=*/true);
    if (c.altEnter) {
      ASSERT_EQ(app->SwitchScreenMode(), QS_OK);
      ASSERT_NE(app->GetOffscreenTarget(), nullptr) << "fitted to the monitor it asked for";
    }
    app->recorder->calls.clear();
    // Changes the size the window system reports for the window; the next UpdateFrame fits to it
    // and calls SwitchScreenMode with that size.
    system.SetDrawableSize(app->GetWindow()->GetHandle(), c.width, c.height);
    ASSERT_EQ(app->UpdateFrame(0.016f), QS_OK);
    const std::string size = std::to_string(c.width) + " " + std::to_string(c.height);
    EXPECT_TRUE(Contains(app->recorder->calls, "SwitchScreenMode " + size)) << LogText();
    EXPECT_EQ(app->GetOffscreenTarget() != nullptr, c.offscreen);
    math::Vector2 out;
    app->ScreenToGame(out, c.windowPoint);
    EXPECT_NEAR(out.x, c.designPoint.x, 1e-3f);
    EXPECT_NEAR(out.y, c.designPoint.y, 1e-3f);
    // Once fitted, the frames draw without fitting again.
    app->recorder->calls.clear();
    ASSERT_EQ(app->UpdateFrame(0.016f), QS_OK);
    EXPECT_FALSE(Contains(app->recorder->calls, "SwitchScreenMode " + size));
    TearDown();
    SetUp();
  }
}

TEST_F(FrameTest, FullscreenGoesToTheWindowsOwnMonitor) {
  // Reports the window on the second monitor, which is added only after the start; fullscreen must
  // then use that monitor's 1280 x 1024.
  system.monitorOfWindows = 1;
  StartWith(1920, 1080, /*windowed=*/true);
  system.monitors.push_back({1920, 0, 1280, 1024, 1920, 0, 1280, 984, false});
  ASSERT_TRUE(app->Monitors().Enumerate(&system));
  ASSERT_EQ(app->SwitchScreenMode(), QS_OK);
  EXPECT_TRUE(Contains(app->recorder->calls, "SwitchScreenMode 1280 1024")) << "not the primary's 1920 x 1080";
  ASSERT_NE(app->GetOffscreenTarget(), nullptr);
  // 1280 / 1024 across and 960 / 768 down, between two 32-row letterbox bars.
  EXPECT_FLOAT_EQ(app->GetBlitScale().x, 1.25f);
  EXPECT_FLOAT_EQ(app->GetBlitScale().y, 1.25f);
}

// The frame adds 4 + 4 columns and 30 + 4 rows, so the 1024 x 768 client needs 1032 x 802 outside.
// That fits a 1040-row work area but not a 790-row one, which stays fullscreen.
TEST_F(FrameTest, AWindowedSizeCountsTheWindowManagersFrame) {
  system.framed = true;
  system.frame = {4, 30, 4, 4};
  struct Case {
    std::int32_t workHeight;
    bool windowed;  // after asking for a window
  };
  for (const Case& c : {Case{1040, true}, Case{790, false}}) {
    SCOPED_TRACE(c.workHeight);
    system.monitors = {{0, 0, 1920, 1080, 0, 0, 1920, c.workHeight, true}};
    app->windowed = false;
    app->start = [this] { return app->SetScreen(new StepBoard(steps, "A")); };
    ASSERT_EQ(Start(), QS_OK);
    // Seen while windowed, the frame is remembered for the way back from fullscreen.
    ASSERT_EQ(app->SwitchScreenMode(), QS_OK);
    ASSERT_EQ(app->SwitchScreenMode(), QS_OK);
    ASSERT_FALSE(app->GetWindow()->IsWindowed());
    ASSERT_EQ(app->SwitchScreenMode(), QS_OK);
    EXPECT_EQ(app->GetWindow()->IsWindowed(), c.windowed) << "a 768-row client and its frame of 34 rows";
    if (c.windowed) {
      // The outer 1032 x 802 at the remembered outer position (the monitor's corner, where
      // the game started); the client of the design size inside its frame.
      const platform::WindowPlacement& placed = system.Record(app->GetWindow()->GetHandle())->placements.back();
      // The outer window sits at the monitor's corner, so the client starts at the frame's left
      // and top, (4, 30).
      EXPECT_EQ(placed.x, 4);
      EXPECT_EQ(placed.y, 30);
      EXPECT_EQ(placed.width, 1024);
      EXPECT_EQ(placed.height, 768);
      EXPECT_EQ(app->GetWindow()->GetSize(), (app::WindowSize{1032, 802}));
    }
    TearDown();
    SetUp();
    system.framed = true;
    system.frame = {4, 30, 4, 4};
  }
}

// The first placement centres the client as if there were no frame: (1920 - 1024) / 2 = 448 and
// (1080 - 768) / 2 = 156. Once the frame is known, the outer 1032 x 802 is centred at (444, 139),
// and the client at (444 + 4, 139 + 30) = (448, 169).
TEST_F(FrameTest, AWindowPlacedBeforeItsFrameWasKnownIsPlacedAgainOnceItIs) {
  // The window manager tells its frame once the window is shown: the first windowed start
  // centred the client as if there were none.
  StartWith(1920, 1080, /*windowed=*/true);
  const platform::ScriptedWindowSystem::WindowRecord* record = system.Record(app->GetWindow()->GetHandle());
  ASSERT_NE(record, nullptr);
  const auto rect = [](const platform::WindowPlacement& p) { return std::tuple(p.fullscreen, p.x, p.y, p.width, p.height); };
  EXPECT_EQ(rect(record->created), std::tuple(false, 448, 156, 1024, 768));
  ASSERT_EQ(app->UpdateFrame(0.016f), QS_OK);
  EXPECT_TRUE(record->placements.empty()) << "no frame, nothing to place again";

  system.framed = true;
  system.frame = {4, 30, 4, 4};
  ASSERT_EQ(app->UpdateFrame(0.016f), QS_OK);
  // The outer 1032 x 802 centred on the screen, the client of the design size inside it.
  ASSERT_EQ(record->placements.size(), 1u);
  EXPECT_EQ(rect(record->placements.back()), std::tuple(false, 448, 169, 1024, 768));
  EXPECT_EQ(app->GetWindow()->GetSize(), (app::WindowSize{1032, 802}));
  EXPECT_EQ(app->GetWindow()->GetPosition(), (app::WindowPosition{444, 139}));

  // Once: a frame that changes later moves the window no more.
  system.frame = {2, 20, 2, 2};
  ASSERT_EQ(app->UpdateFrame(0.016f), QS_OK);
  EXPECT_EQ(record->placements.size(), 1u);
}

TEST_F(FrameTest, TheWindowHasTheIconBesideTheProgram) {
  std::vector<std::uint32_t> pixels(32 * 32, 0x80FF8000u);
  // A different first pixel shows that the pixels keep their order and values.
  pixels[0] = 0xFF0000FFu;
  std::filesystem::create_directories(temp / "data");
  test::WriteFile(temp / "data/icon.png", test::PngFile(pixels, 32, 32));
  StartWith(1024, 768);
  const platform::IconImage& icon = system.Record(app->GetWindow()->GetHandle())->icon;
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.pixels.size(), 32u * 32u);
  EXPECT_EQ(icon.pixels[0], 0xFF0000FFu);
  EXPECT_EQ(icon.pixels[1], 0x80FF8000u);
}

TEST_F(FrameTest, ImagesAndImageLayers) {
  StartWith(1024, 768);
  test::WriteFile(temp / "pic.png", test::PngFile(std::vector<std::uint32_t>(6 * 4, 0xFF102030u), 6, 4));
  std::unique_ptr<render::Image> image = app->CreateImage(L"pic.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(app->CreateImage(L"missing.png"), nullptr);

  std::unique_ptr<layer::ImageLayer> layer;
  base::ImageInfo info;
  // With the ownership flag true, the layer owns its image, and info gets the image's 6 x 4 size.
  ASSERT_EQ(app->CreateImageLayer(L"pic.png", nullptr, layer, true, &info), QS_OK);
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->OwnsImage());
  EXPECT_EQ(info.rect.width, 6);
  EXPECT_EQ(info.rect.height, 4);

  auto kept = std::make_unique<layer::ImageLayer>();
  layer::ImageLayer* before = kept.get();
  // A missing file fails, and the caller's existing layer object stays where it was.
  EXPECT_NE(app->CreateImageLayer(L"missing.png", nullptr, kept, false, &info), QS_OK);
  EXPECT_EQ(kept.get(), before) << "a failure leaves the out layer untouched";
}

}  // namespace
}  // namespace apptest
