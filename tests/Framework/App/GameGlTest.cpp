// The application on its real main loop and the GL device (SDL's offscreen driver), fullscreen
// on one injected 1280 x 1024 monitor: the design frame is drawn off-screen, blitted 1.25
// times larger between two 32-row black bars, and a close ends the loop cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Core/Render/DX9/RenderDX9.h"
#include "Platform/Gpu/Device.h"
#include "Platform/Gpu/GlDevice.h"
#include "tests/Framework/App/AppTestSupport.h"
#include "tests/Framework/App/QuadrantSamples.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/InjectedDisplay.h"

namespace apptest {
namespace {

constexpr std::int32_t kWidth = 1280;
constexpr std::int32_t kHeight = 1024;

class GameGlTest : public AppFixture {
 protected:
  // A display system given to the application outlives it: the fixture's tear-down ends it.
  std::optional<test::InjectedDisplaySystem> display;
};

TEST_F(GameGlTest, FullscreenOnAFiveByFourMonitorLetterboxesTheScaledFrameAndEndsCleanly) {
  display.emplace(std::vector<platform::MonitorRecord>{{0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight - 40, true}});
  framework::GameApplication::Environment environment;  // SDL windows, the GL device
  environment.windowSystem = &*display;
  environment.monitorSource = &*display;
  environment.deviceFactory = [] { return gputest::FocusedGlFactory(); };
  environment.singleInstance = false;
  app->SetEnvironment(environment);
  app->realRender = true;
  app->windowed = false;
  app->start = [&] { return app->SetScreen(new QuadrantBoard(steps, "Q")); };
  int frames = 0;
  std::vector<std::uint32_t> pixels;
  app->update = [&] {
    if (++frames == 61) {
      // Sixty frames were drawn and presented; the back buffer holds the last one.
      auto* renderer = static_cast<render::RenderDX9*>(app->GetRender());
      gpu::Ref<gpu::Surface> back;
      EXPECT_EQ(renderer->GetDevice()->GetBackBuffer(back), gpu::Result::Ok);
      pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
      EXPECT_EQ(renderer->GetDevice()->ReadSurface(back.Get(), {0, 0, kWidth, kHeight}, pixels.data()),
                gpu::Result::Ok);
      Post(platform::MessageType::Close);
    }
    return frames < 2000 ? QS_OK : QS_FAIL;
  };
  ASSERT_EQ(app->InitSystem(), QS_OK);
  app->Execute();

  EXPECT_EQ(app->ExitCode(), 0) << LogText();
  EXPECT_GE(frames, 61);
  EXPECT_LT(frames, 2000) << "the close did not end the loop";
  EXPECT_FALSE(app->GetWindow()->GetHandle() && app->GetWindow()->GetHandle()->IsOpen());
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
  gputest::SavePng(std::string(TD_APP_FRAME_DIR) + "/fullscreen_1280x1024.png", pixels, kWidth, kHeight);

  auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; };
  int lit = 0;
  for (int y : {0, 31, 992, 1023}) {
    for (int x = 0; x < kWidth; ++x) lit += (at(x, y) & 0xFFFFFFu) != 0;
  }
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < kWidth; x += 7) lit += (at(x, y) & 0xFFFFFFu) != 0 || (at(x, kHeight - 1 - y) & 0xFFFFFFu) != 0;
  }
  EXPECT_EQ(lit, 0) << "the bars are not black";

  // Screen (x, y) shows design ((x) / 1.25, (y - 32) / 1.25); sample away from the
  // quadrants' borders (design 512, 384 = screen 640, 512), and at the picture's own edges.
  struct Sample {
    int x, y, quadrant;
  };
  for (const Sample& s : {Sample{320, 272, 0}, Sample{960, 272, 1}, Sample{320, 752, 2}, Sample{960, 752, 3},
                          Sample{0, 32, 0}, Sample{1279, 32, 1}, Sample{0, 991, 2}, Sample{1279, 991, 3},
                          Sample{630, 500, 0}, Sample{650, 524, 3}}) {
    const std::uint32_t got = at(s.x, s.y) | 0xFF000000u;
    EXPECT_LE(gputest::ChannelDistance(got, QuadrantBoard::kColours[s.quadrant]), 2)
        << s.x << "," << s.y << " " << gputest::Hex(got);
  }
}

TEST_F(GameGlTest, AWindowResizedByItsUserShowsTheWholeFrameWhereTheMouseFindsIt) {
  // SDL's own window and drawable: the windowed game of 1024 x 768 made 800 x 600 by the user.
  platform::ScriptedWindowSystem monitors;
  monitors.monitors = {{0, 0, 1920, 1080, 0, 0, 1920, 1040, true}};
  framework::GameApplication::Environment environment;
  environment.monitorSource = &monitors;
  environment.deviceFactory = [] { return gputest::FocusedGlFactory(); };
  environment.singleInstance = false;
  app->SetEnvironment(environment);
  app->realRender = true;
  app->windowed = true;
  app->start = [&] { return app->SetScreen(new QuadrantBoard(steps, "Q")); };
  constexpr int kW = 800, kH = 600;
  int frames = 0;
  std::vector<std::uint32_t> pixels;
  gpu::PresentParameters present;
  app->update = [&] {
    ++frames;
    if (frames == 2) SDL_SetWindowSize(app->GetWindow()->GetHandle()->SdlHandle(), kW, kH);
    if (frames == 30) {
      auto* renderer = static_cast<render::RenderDX9*>(app->GetRender());
      present = renderer->GetDevice()->GetPresentParameters();
      gpu::Ref<gpu::Surface> back;
      EXPECT_EQ(renderer->GetDevice()->GetBackBuffer(back), gpu::Result::Ok);
      pixels.resize(static_cast<std::size_t>(kW) * kH);
      EXPECT_EQ(renderer->GetDevice()->ReadSurface(back.Get(), {0, 0, kW, kH}, pixels.data()), gpu::Result::Ok);
      Post(platform::MessageType::Close);
    }
    return frames < 2000 ? QS_OK : QS_FAIL;
  };
  ASSERT_EQ(app->InitSystem(), QS_OK);
  app->Execute();
  EXPECT_EQ(app->ExitCode(), 0) << LogText();
  EXPECT_EQ(present.backBufferWidth, static_cast<std::uint32_t>(kW)) << "the back buffer is what the window shows";
  EXPECT_EQ(present.backBufferHeight, static_cast<std::uint32_t>(kH));
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kW) * kH);
  gputest::SavePng(std::string(TD_APP_FRAME_DIR) + "/resized_800x600.png", pixels, kW, kH);

  ExpectQuadrants(*app, pixels, kW, kH);
}

}  // namespace
}  // namespace apptest
