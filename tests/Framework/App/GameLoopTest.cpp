// The application on its real main loop, over the scripted window system and the null
// device: Alt+Enter switches the screen mode, a close ends the loop with exit code 0.
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Gpu/NullDevice.h"
#include "tests/Framework/App/AppTestSupport.h"

namespace apptest {
namespace {

class GameLoopTest : public AppFixture {};

TEST_F(GameLoopTest, AltEnterOnTheMainLoopSwitchesToFullscreenAndACloseEndsIt) {
  framework::GameApplication::Environment environment;
  environment.windowSystem = &system;
  environment.deviceFactory = [] { return std::make_unique<gpu::NullFactory>(); };
  environment.singleInstance = false;
  app->SetEnvironment(environment);
  app->realRender = true;
  app->windowed = true;
  int frames = 0;
  app->start = [&] { return app->SetScreen(new StepBoard(steps, "A")); };
  app->update = [&] {
    // Alt+Enter once a few frames ran, the close once the switch was seen.
    if (++frames == 3) {
      Post(platform::MessageType::KeyDown, platform::vk::Menu);
      Post(platform::MessageType::KeyDown, platform::vk::Return);
    }
    if (Logged(L"SwitchWindowMode(false)\n") && !Contains(steps, "closing")) {
      steps.push_back("closing");
      Post(platform::MessageType::Close);
    }
    // A loop that does not end fails here instead of hanging.
    return frames < 1000 ? QS_OK : QS_FAIL;
  };
  ASSERT_EQ(app->InitSystem(), QS_OK);
  app->Execute();

  EXPECT_EQ(app->ExitCode(), 0) << LogText();
  EXPECT_LT(frames, 1000);
  EXPECT_TRUE(Logged(L"SwitchWindowMode(false)\n"));
  EXPECT_FALSE(app->GetWindow()->IsWindowed());
  EXPECT_FALSE(app->GetWindow()->GetHandle() && app->GetWindow()->GetHandle()->IsOpen());
  // The frame of the switch drew nothing: "SwitchScreenMode" sits between two frames' updates.
  const auto at = std::find(steps.begin(), steps.end(), "SwitchScreenMode");
  ASSERT_NE(at, steps.end());
  EXPECT_EQ(*(at - 1), "A Draw");
  EXPECT_EQ(*(at + 1), "UpdateGame");
}

TEST_F(GameLoopTest, TheLoopIsPacedToTheRefreshAndToTenFramesASecondUnfocused) {
  const double f = 1.0 / 60;
  struct Case {
    const char* name;
    bool inSync;  // the driver granted a swap interval of 1
    int refresh;
    double work;     // of each frame: 2 ms, or a refresh where presents wait
    double focused;  // the interval of passes while focused (after the first few), then while not
    double unfocused;
  };
  for (const Case& c : {Case{"paced to the display", false, 75, 0.002, 1.0 / 75, 0.1},
                        Case{"refresh unknown", false, 0, 0.002, f, 0.1},
                        Case{"vertical sync", true, 60, f, 0.0, 0.1},
                        // Granted and not kept (vertical blank turned off, a virtual display):
                        // once that is seen, paced as without it.
                        Case{"vertical sync granted, presents do not wait", true, 60, 0.002, f, 0.1}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The rest of the time is slept.
    double now = 0.0;
    std::vector<double> sleeps;
    framework::GameApplication::Environment environment;
    environment.windowSystem = &system;
    environment.singleInstance = false;
    environment.frameClock = [&] { return now; };
    environment.frameSleep = [&](double s) {
      sleeps.push_back(s);
      now += s;
    };
    app->SetEnvironment(environment);
    system.refreshRate = c.refresh;
    int frames = 0;
    std::size_t sleptFocused = 0;
    app->update = [&] {
      now += c.work;
      if (++frames == 16) {
        sleptFocused = sleeps.size();
        platform::Message focusLost;
        focusLost.type = platform::MessageType::Activate;
        focusLost.active = false;
        focusLost.window = app->GetWindow()->GetHandle();
        EXPECT_TRUE(platform::PostMessage(focusLost));
      }
      if (frames == 24) Post(platform::MessageType::Close);
      return frames < 100 ? QS_OK : QS_FAIL;
    };
    app->start = [&] {
      app->recorder->inSync = c.inSync;
      return QS_OK;
    };
    ASSERT_EQ(app->InitSystem(), QS_OK);
    app->Execute();
    EXPECT_EQ(app->ExitCode(), 0) << LogText();

    // Focused, the frames come at the interval (the first has nothing to keep apart from);
    // unfocused, ten a second.
    ASSERT_GE(sleeps.size(), sleptFocused + 4);
    if (c.focused > 0.0) {
      ASSERT_GE(sleptFocused, 3u);
      for (std::size_t i = 1; i < sleptFocused; ++i) EXPECT_NEAR(sleeps[i], c.focused - c.work, 1e-9) << i;
    } else {
      EXPECT_EQ(sleptFocused, 0u);
    }
    for (std::size_t i = sleptFocused + 2; i < sleeps.size(); ++i) {
      EXPECT_NEAR(sleeps[i], c.unfocused - c.work, 1e-9) << i;
    }
    TearDown();
  }
  SetUp();
}

}  // namespace
}  // namespace apptest
