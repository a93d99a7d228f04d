// The application on its real main loop, SDL's X11 driver and the GL device, on an X server
// without a window manager (Xvfb, as a kiosk has it): what the screen shows and where the
// mouse lands when the desktop does not do what was asked of it.
#include <gtest/gtest.h>

#include "Core/Render/DX9/RenderDX9.h"
#include "Platform/Gpu/Device.h"
#include "tests/Framework/App/AppTestSupport.h"
#include "tests/Framework/App/QuadrantSamples.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/XvfbDisplay.h"

namespace apptest {
namespace {

class GameX11Test : public AppFixture {
 protected:
  void SetUp() override {
    const test::XvfbStatus& x = test::Xvfb();
    if (!x.installed) GTEST_SKIP() << x.why;
    ASSERT_FALSE(x.display.empty()) << x.why;
    AppFixture::SetUp();
  }
};

TEST_F(GameX11Test, AFullscreenSwitchTheDesktopRefusesShowsTheWholeFrameWhereTheMouseFindsIt) {
  // The windowed game of 1024 x 768 on the 1280 x 1024 screen; Alt+Enter asks for fullscreen,
  // which nobody grants: SDL says 1280 x 1024 at once, the window stays as it was.
  framework::GameApplication::Environment environment;  // SDL's windows and monitors, the GL device
  environment.singleInstance = false;
  app->SetEnvironment(environment);
  app->realRender = true;
  app->windowed = true;
  app->start = [&] { return app->SetScreen(new QuadrantBoard(steps, "Q")); };
  constexpr int kW = 1024, kH = 768;
  int frames = 0;
  std::vector<std::uint32_t> shown;
  std::int32_t shownW = 0, shownH = 0;
  gpu::PresentParameters present;
  app->update = [&] {
    if (++frames == 3) {
      Post(platform::MessageType::KeyDown, platform::vk::Menu);
      Post(platform::MessageType::KeyDown, platform::vk::Return);
    }
    if (frames == 40) {
      present = static_cast<render::RenderDX9*>(app->GetRender())->GetDevice()->GetPresentParameters();
      EXPECT_TRUE(test::GrabXWindow(app->GetWindow()->GetHandle()->SdlHandle(), shown, shownW, shownH));
      Post(platform::MessageType::Close);
    }
    return frames < 2000 ? QS_OK : QS_FAIL;
  };
  ASSERT_EQ(app->InitSystem(), QS_OK);
  app->Execute();
  EXPECT_EQ(app->ExitCode(), 0) << LogText();
  EXPECT_TRUE(Logged(L"SwitchWindowMode(false)\n")) << "no switch was asked for";
  ASSERT_EQ(shownW, kW) << "the window was resized after all: nothing to see here";
  ASSERT_EQ(shownH, kH);
  gputest::SavePng(std::string(TD_APP_FRAME_DIR) + "/fullscreen_refused_x11.png", shown, kW, kH);
  EXPECT_EQ(present.backBufferWidth, static_cast<std::uint32_t>(kW)) << "the back buffer is what the window shows";
  EXPECT_EQ(present.backBufferHeight, static_cast<std::uint32_t>(kH));
  ExpectQuadrants(*app, shown, kW, kH);
}

}  // namespace
}  // namespace apptest
