/*
 * Brings up a real GameApplication with its window system and renderer replaced by recorders:
 * StepWindowSystem, StepRender, StepBoard and TestApp append a name to a shared Steps list and
 * then delegate, so tests assert the order of start-up and frame steps. TestApp's public fields
 * choose which step fails and hook into Configure, StartGame and UpdateGame. AppFixture points the
 * fake system's folders into a temporary folder, registers a factory so Application::Instance
 * builds a TestApp, captures the log and destroys the singletons after each test. A test calls
 * Start, then drives frames and inspects steps, the device calls and the log.
 */
#pragma once
// A game application on fakes: the scripted window system, a recording renderer, a test
// screen and a per-user folder under a temporary folder. Every step of start-up and of a
// frame that can be seen from outside is appended to one list.

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/Graphics.h"
#include "Framework/App/GameApplication.h"
#include "Framework/App/GameWindow.h"
#include "Framework/Widget/BaseBoard.h"
#include "Framework/Widget/FrameManager.h"
#include "Platform/Window/MessagePump.h"
#include "Platform/Window/ScriptedWindowSystem.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingRender.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestGame.h"

namespace apptest {

using Steps = std::vector<std::string>;

// True when this exact string occurs anywhere in the list.
inline bool Contains(const Steps& steps, const std::string& step) {
  return std::find(steps.begin(), steps.end(), step) != steps.end();
}

class StepWindowSystem : public platform::ScriptedWindowSystem {
 public:
  explicit StepWindowSystem(Steps& steps) : mSteps(steps) {}
  // The step is recorded before opening, so it appears even when the open fails.
  bool Open(platform::Window& window, const platform::WindowParams& params, std::string& error) override {
    mSteps.push_back("OpenWindow");
    return ScriptedWindowSystem::Open(window, params, error);
  }

 private:
  Steps& mSteps;
};

class StepRender : public test::RecordingRender {
 public:
  explicit StepRender(Steps& steps) : mSteps(steps) {}
  // The parameters are kept even when failInit returns QS_FAIL before the recording base is
  // reached.
  QSResultEnum InitRender(app::Window* window, const render::RenderInitParam& param) override {
    mSteps.push_back("InitRender");
    initParam = param;
    if (failInit) return QS_FAIL;
    return RecordingRender::InitRender(window, param);
  }
  QSResultEnum CreateTexture(std::unique_ptr<render::Texture>& out) override {
    mSteps.push_back("CreateTexture");
    return RecordingRender::CreateTexture(out);
  }
  bool PresentsInSync() const override { return inSync; }
  bool failInit = false;
  bool inSync = false;  // presenting waits for the vertical blank
  render::RenderInitParam initParam;

 private:
  Steps& mSteps;
};

// A screen that says when it starts, updates, draws and goes; it draws one white square.
class StepBoard : public widget::BaseBoard {
 public:
  StepBoard(Steps& steps, std::string name, QSResultEnum initResult = QS_OK)
      : mSteps(steps), mName(std::move(name)), mInitResult(initResult) {}
  // Records deletion, so tests see when the screen is released relative to other steps.
  ~StepBoard() override { mSteps.push_back(mName + " deleted"); }
  QSResultEnum Init() override {
    mSteps.push_back(mName + " Init");
    return mInitResult;
  }
  QSResultEnum OnUpdate(float) override {
    mSteps.push_back(mName + " Update");
    return QS_OK;
  }
  QSResultEnum OnPreDraw(render::Graphics* graphics, layer::Layer*) override {
    mSteps.push_back(mName + " Draw");
    graphics->FillRect({0.0f, 0.0f, 16.0f, 16.0f});
    return QS_OK;
  }

 private:
  Steps& mSteps;
  std::string mName;
  QSResultEnum mInitResult;
};

// Four quadrants of the design space in four colours.
class QuadrantBoard : public StepBoard {
 public:
  using StepBoard::StepBoard;
  // Each value is laid out as 0xAARRGGBB; only red, green and blue are read below, and alpha is
  // forced to 1.
  static constexpr std::uint32_t kColours[4] = {0xFFE01010u, 0xFF10C020u, 0xFF2040E0u, 0xFFF0D030u};

  // The graphics colour is saved and restored so the fill colours do not leak into later drawing;
  // q % 2 picks the column and q / 2 the row, so quadrants 0 to 3 tile 1024 × 768 as top-left,
  // top-right, bottom-left, bottom-right.
  QSResultEnum OnPreDraw(render::Graphics* graphics, layer::Layer*) override {
    const render::Color saved = graphics->color;
    for (int q = 0; q < 4; ++q) {
      const std::uint32_t c = kColours[q];
      graphics->SetColorRGBA(((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, 1.0f);
      graphics->FillRect({(q % 2) * 512.0f, (q / 2) * 384.0f, 512.0f, 384.0f});
    }
    graphics->color = saved;
    return QS_OK;
  }
};

class TestApp : public framework::GameApplication {
 public:
  // A 1024 × 768 design space, which QuadrantBoard's tiles cover exactly.
  explicit TestApp(Steps& steps) : mSteps(steps) {
    mDesignWidth = 1024;
    mDesignHeight = 768;
    mContentWidth = 1024;
    mUserFolder = L"Game";
    mUserSubFolder = L"AppTest";
    mCaption = L"Test";
  }

  // The windowed and bars flags are copied before the configure hook runs, so the hook can still
  // override them.
  QSResultEnum Configure() override {
    mSteps.push_back("Configure");
    mWindowed = windowed;
    mBarsAllowed = barsAllowed;
    // For fail == "Display" the design height is zeroed.
    if (fail == "Display") mDesignHeight = 0;
    if (configure) configure();
    return fail == "Configure" ? QS_FAIL : QS_OK;
  }
  QSResultEnum StartGame() override {
    mSteps.push_back("StartGame");
    if (fail == "StartGame") return QS_FAIL;
    // Without a start hook the step succeeds.
    return start ? start() : QS_OK;
  }
  QSResultEnum UpdateGame(float) override {
    mSteps.push_back("UpdateGame");
    return update ? update() : QS_OK;
  }
  QSResultEnum DrawOverlay(render::Graphics* graphics) override {
    mSteps.push_back("DrawOverlay");
    return GameApplication::DrawOverlay(graphics);
  }
  QSResultEnum SwitchScreenMode() override {
    mSteps.push_back("SwitchScreenMode");
    return GameApplication::SwitchScreenMode();
  }
  // With realRender the base class builds the back end and recorder stays null; otherwise a
  // StepRender fails InitRender or CreateRenderTarget as fail asks, and recorder points at it
  // without owning it, the returned pointer being handed to the application.
  std::unique_ptr<render::Render> MakeRender() override {
    mSteps.push_back("MakeRender");
    if (realRender) return GameApplication::MakeRender();
    auto made = std::make_unique<StepRender>(mSteps);
    made->failInit = fail == "InitRender";
    if (fail == "OffscreenTarget") made->failing.insert("CreateRenderTarget");
    recorder = made.get();
    return made;
  }
  std::unique_ptr<framework::GameWindow> MakeWindow(input::InputWin32* input) override {
    mSteps.push_back("MakeWindow");
    return GameApplication::MakeWindow(input);
  }

  using GameApplication::Execute;
  app::MonitorList& Monitors() { return mMonitors; }
  int ExitCode() const { return GetExitCode(); }

  std::string fail;  // the step that fails
  bool windowed = true;
  bool barsAllowed = true;
  bool realRender = false;  // the back end on the device of the environment
  std::function<void()> configure;
  std::function<QSResultEnum()> start;
  std::function<QSResultEnum()> update;
  StepRender* recorder = nullptr;

 private:
  Steps& mSteps;
};

using Lines = test::LogLines;

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    mSavedDirectory = cwd;
    fakeSystem.executablePath = temp / "towerdefence";
    fakeSystem.folders[platform::UserFolderKind::AppData] = {platform::FolderStatus::Ok, temp / "data"};
    // A single monitor for the window system to report.
    system.monitors = {{0, 0, 1920, 1080, 0, 0, 1920, 1040, true}};
    // Application::Instance then builds the application through this factory, which is what makes
    // the static_cast to TestApp hold.
    test::SetGameFactory([this]() { return new TestApp(steps); });
    app = static_cast<TestApp*>(app::Application::Instance());
    base::MainLog::Instance()->AddTextOutput(std::make_unique<Lines>(log));
    framework::GameApplication::Environment environment;
    environment.windowSystem = &system;
    environment.singleInstance = false;
    app->SetEnvironment(environment);
    app->SetArguments({});
  }
  void TearDown() override {
    // The listener lists are static and outlive the test; clearing them keeps a later test from
    // calling listeners left by this one.
    framework::GameApplication::ScreenModeListeners::First().clear();
    framework::GameApplication::ScreenModeListeners::Second().clear();
    base::SingletoneRegistry::DestroyAll();
    test::SetGameFactory(nullptr);
    ASSERT_EQ(chdir(mSavedDirectory.c_str()), 0);
  }

  // InitSystem (folders from the fake system), then Init.
  QSResultEnum Start() {
    // Init runs only once InitSystem has succeeded.
    if (app->InitSystem() != QS_OK) return QS_FAIL;
    return app->Init();
  }
  // The renderer's device calls of the frames run since the last call, without state
  // settings: scenes, clears, targets, draws.
  std::vector<std::string> TakeFrameCalls() {
    std::vector<std::string> out;
    // Needs the fake renderer; with realRender, recorder is null.
    for (const std::string& call : app->recorder->calls) {
      const std::string name = call.substr(0, call.find(' '));
      // Any call whose name begins with Draw becomes one "Draw"; SetRenderTarget keeps its
      // arguments so the target shows.
      if (name.rfind("Draw", 0) == 0) {
        out.push_back("Draw");
      } else if (name == "SetRenderTarget") {
        out.push_back(call);
      } else if (name == "BeginScene" || name == "EndScene" || name == "Present" || name == "Clear") {
        out.push_back(name);
      }
    }
    // Cleared so the next call sees only newer frames.
    app->recorder->calls.clear();
    return out;
  }
  // Queues a message for the application's window.
  void Post(platform::MessageType type, int key = 0) {
    platform::Message m;
    m.type = type;
    m.key = key;
    // Addressed to the window's handle, so the window must exist, that is, after Start.
    m.window = app->GetWindow()->GetHandle();
    ASSERT_TRUE(platform::PostMessage(m));
  }
  // The log so far, for failure messages.
  std::string LogText() const {
    std::wstring all;
    for (const std::wstring& l : log) all += l;
    // Lines are joined without separators and converted to UTF-8.
    return base::ToNarrow(all, base::EncodingUtf8);
  }
  // An exact whole-line match, not a substring search.
  bool Logged(const std::wstring& line) const {
    for (const std::wstring& l : log) {
      if (l == line) return true;
    }
    return false;
  }

  test::TempDir temp;
  test::FakeSystem fakeSystem;
  Steps steps;
  // Declared after steps, so the list it holds by reference is constructed before it and destroyed
  // after it.
  StepWindowSystem system{steps};
  std::vector<std::wstring> log;
  TestApp* app = nullptr;

 private:
  std::string mSavedDirectory;
};

}  // namespace apptest
