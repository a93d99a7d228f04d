#include <gtest/gtest.h>

#include "Core/App/Application.h"
#include "Core/App/Win32/WinMain.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestGame.h"

namespace {

// Stands for the window task: keeps the application alive until it closes itself.
class FakeWindow : public base::Task {
 public:
  FakeWindow() : Task(/*owned=*/false, /*autoFinish=*/false, /*keepsParentAlive=*/true, /*withLock=*/true) {}

  int closeInUpdate = 3;  // the update in which the window finishes (as on WM_DESTROY)
  std::vector<float> intervals;

 protected:
  QSResultEnum OnUpdate(float dt) override {
    intervals.push_back(dt);
    if (static_cast<int>(intervals.size()) == closeInUpdate) SetFinished(true);
    return QS_OK;
  }
};

class TestApplication : public app::Application {
 public:
  explicit TestApplication(FakeWindow* window) : Application(true, false), mWindow(window) {}

  QSResultEnum Init() override {
    ++inits;
    if (mWindow) AddChild(mWindow);
    return QS_OK;
  }

  int inits = 0;
  int iterations = 0;

 protected:
  QSResultEnum OnUpdate(float dt) override {
    ++iterations;
    return Application::OnUpdate(dt);
  }

 private:
  FakeWindow* mWindow;
};

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::SetGameFactory([this] { return application = new TestApplication(&window); });
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    test::SetGameFactory(nullptr);
  }

  test::FakeSystem system;
  FakeWindow window;
  TestApplication* application = nullptr;
};

TEST_F(MainLoopTest, RunsUntilTheIterationThatDropsTheWindow) {
  system.frequency = 1000;
  // Start, then one tick per iteration, then the final tick.
  system.steps = {0, 16, 500, 10000, 7, 1};
  app::Application::Instance();
  application->Init();
  window.closeInUpdate = 3;
  application->Run();

  // The window is added before the loop, so it first updates in the second iteration;
  // it closes in its third update, and the loop ends in that same iteration.
  EXPECT_EQ(application->iterations, 4);
  EXPECT_TRUE(application->IsFinished());
  EXPECT_TRUE(application->HasNoChildren());
  // Raw intervals: nothing smooths or caps a long frame.
  EXPECT_EQ(window.intervals, (std::vector<float>{0.5f, 10.0f, 0.007f}));
  EXPECT_TRUE(system.steps.empty());  // one more tick after the loop
}

TEST_F(MainLoopTest, FirstIntervalIsMeasuredFromStart) {
  struct RecordingApplication : TestApplication {
    using TestApplication::TestApplication;
    std::vector<float> seen;
    QSResultEnum OnUpdate(float dt) override {
      seen.push_back(dt);
      return TestApplication::OnUpdate(dt);
    }
  };
  auto* recording = new RecordingApplication(nullptr);
  test::SetGameFactory([&] { return recording; });
  system.frequency = 4;
  system.steps = {0, 2};
  app::Application::Instance();
  recording->Run();
  EXPECT_EQ(recording->seen, (std::vector<float>{0.5f}));  // no children: one iteration
}

TEST_F(MainLoopTest, WinMainHandsOverArgumentsWithoutProgramName) {
  struct Case {
    std::vector<std::string> commandLine;
    std::vector<std::wstring> arguments;
  };
  for (const Case& c : {Case{{"/opt/game/td"}, {}}, Case{{"/opt/game/td", "a", "b"}, {L"a", L"b"}},
                        Case{{"/opt/game/td", "--pack", "\xC3\xA9"}, {L"--pack", L"\u00E9"}}}) {
    system.commandLine = c.commandLine;
    std::vector<std::wstring> seen;
    FakeWindow caseWindow;
    caseWindow.closeInUpdate = 1;
    struct ArgumentsApplication : TestApplication {
      using TestApplication::TestApplication;
      std::vector<std::wstring>* out = nullptr;
      ~ArgumentsApplication() override { *out = GetArguments(); }
    };
    test::SetGameFactory([&] {
      auto* made = new ArgumentsApplication(&caseWindow);
      made->out = &seen;
      return made;
    });
    EXPECT_EQ(app::WinMain(), 0);
    EXPECT_EQ(seen, c.arguments);
    EXPECT_EQ(app::Application::Existing(), nullptr);  // destroyed by WinMain
  }
}

TEST_F(MainLoopTest, InitSystemFolders) {
  using platform::FolderResult;
  using platform::FolderStatus;
  using platform::UserFolderKind;
  struct Case {
    const char* label;
    FolderResult appData, documents;
    std::string executable;
    QSResultEnum result;
    std::wstring appDataFolder;
  };
  const std::vector<Case> cases = {
      {"application data", {FolderStatus::Ok, "/home/p/.local/share"}, {FolderStatus::Ok, "/home/p"}, "/opt/g/td",
       QS_OK, L"/home/p/.local/share/"},
      {"not found falls back to documents", {FolderStatus::NotFound, ""}, {FolderStatus::Ok, "/home/p"}, "/opt/g/td",
       QS_OK, L"/home/p/"},
      {"other failure does not fall back", {FolderStatus::Error, ""}, {FolderStatus::Ok, "/home/p"}, "/opt/g/td",
       QS_FAIL, L""},
      {"both missing", {FolderStatus::NotFound, ""}, {FolderStatus::NotFound, ""}, "/opt/g/td", QS_FAIL, L""},
      {"no program path", {FolderStatus::Ok, "/x"}, {FolderStatus::Ok, "/x"}, "", QS_FAIL, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    system.folders[UserFolderKind::AppData] = c.appData;
    system.folders[UserFolderKind::Documents] = c.documents;
    system.executablePath = c.executable;
    TestApplication* made = static_cast<TestApplication*>(app::Application::Instance());
    EXPECT_EQ(made->InitSystem(), c.result);
    EXPECT_EQ(made->GetAppDataFolder(), c.appDataFolder);
    if (c.result == QS_OK) {
      EXPECT_EQ(made->GetProgramFolder(), L"/opt/g/");
    }
    base::SingletoneRegistry::DestroyAll();
  }
}

// A failed start says why in the log and on stderr (the debug output), even when it fails
// before the log has an output; the game is not run and the exit code reports the failure.
TEST_F(MainLoopTest, FailedInitSystemIsLoggedSkipsTheGameAndExitsWithOne) {
  using platform::FolderStatus;
  struct Case {
    const char* label;
    std::string executable;
    FolderStatus appData;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"no program folder", "", FolderStatus::Ok, "cannot find the program's folder"},
      {"no per-user folder", "/opt/g/td", FolderStatus::Error, "cannot find the per-user folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    system.debugOutput.clear();
    system.executablePath = c.executable;
    system.folders[platform::UserFolderKind::AppData] = {c.appData, c.appData == FolderStatus::Ok ? "/x" : ""};
    int inits = -1;
    struct CountingApplication : TestApplication {
      using TestApplication::TestApplication;
      int* out = nullptr;
      ~CountingApplication() override { *out = inits; }
    };
    test::SetGameFactory([&] {
      auto* made = new CountingApplication(&window);
      made->out = &inits;
      return made;
    });
    EXPECT_EQ(app::WinMain(), 1);
    EXPECT_EQ(inits, 0);
    EXPECT_NE(system.debugOutput.find(c.reason), std::string::npos) << system.debugOutput;
    EXPECT_NE(system.debugOutput.find("start-up failed"), std::string::npos) << system.debugOutput;
  }
}

// Init's failure is logged (into the log file too, once Init has opened it); the loop then
// runs with whatever Init set up, and ends with 0 as for a second instance that raised the
// first.
TEST_F(MainLoopTest, FailedInitIsLoggedAndTheLoopStillRuns) {
  test::TempDir dir;
  struct FailingApplication : TestApplication {
    using TestApplication::TestApplication;
    std::wstring logFolder;
    QSResultEnum Init() override {
      TestApplication::Init();
      InitLogFile(logFolder);
      return QS_FAIL;
    }
  };
  test::SetGameFactory([&] {
    auto* made = new FailingApplication(nullptr);
    made->logFolder = base::ToWide(dir.Path() + "/", base::EncodingUtf8);
    return made;
  });
  EXPECT_EQ(app::WinMain(), 0);
  EXPECT_NE(system.debugOutput.find("start-up failed: Init"), std::string::npos) << system.debugOutput;
  EXPECT_NE(test::ReadFile(dir / "log.html").find("start-up failed: Init"), std::string::npos);
}

TEST_F(MainLoopTest, ApplicationWithoutChildrenEndsAfterOneIteration) {
  test::SetGameFactory([this] { return application = new TestApplication(nullptr); });
  app::Application::Instance()->Execute();
  EXPECT_EQ(application->inits, 1);
  EXPECT_EQ(application->iterations, 1);
  EXPECT_TRUE(application->IsFinishRequested());
}

TEST_F(MainLoopTest, StartedThreadIsDroppedOnceFinished) {
  app::Application* made = app::Application::Instance();
  app::Thread thread(/*owned=*/false, false, true, false);
  EXPECT_TRUE(thread.Start());
  window.closeInUpdate = 100;
  made->AddChild(&window);
  made->Update(0.0f);
  EXPECT_FALSE(made->IsFinished());  // a registered thread keeps the application running
  made->FinishAll();                 // reaches the thread through the application's Finish
  EXPECT_TRUE(thread.IsFinished());
  made->Update(0.0f);
  EXPECT_TRUE(made->IsFinished());
}

}  // namespace
