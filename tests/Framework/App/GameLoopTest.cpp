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

}  // namespace
}  // namespace apptest
