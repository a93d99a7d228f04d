// The SDL window system on SDL's X11 driver, on an X server with no window manager (Xvfb, as a
// kiosk has it): the size a window shows is the X server's, not the one SDL assumes.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "Platform/Window/Window.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using platform::Message;
using platform::MessageType;
using platform::Window;

std::vector<Message>& Sizes() {
  static std::vector<Message> messages;
  return messages;
}

std::intptr_t KeepSizes(Window& /*window*/, const Message& message) {
  if (message.type == MessageType::Size) Sizes().push_back(message);
  return 0;
}

class SdlX11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const test::XvfbStatus& x = test::Xvfb();
    if (!x.installed) GTEST_SKIP() << x.why;
    ASSERT_FALSE(x.display.empty()) << x.why;
    platform::WindowParams params;
    params.title = "x11 test";
    params.placement = {false, 100, 100, 640, 480};
    params.procedure = &KeepSizes;
    std::string error;
    window = Window::Create(platform::WindowSystem::Sdl(), params, &error);
    ASSERT_NE(window, nullptr) << error;
    window->Show();
    Pump(std::chrono::milliseconds(200));
  }

  // Dispatches what comes for `time` or until a size message with `until`'s size came.
  void Pump(std::chrono::milliseconds time, std::pair<int, int> until = {0, 0}) {
    Sizes().clear();
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      while (window->PumpOne()) {
      }
      for (const Message& m : Sizes()) {
        if (m.x == until.first && m.y == until.second) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::pair<int, int> Shown() {
    std::int32_t w = 0, h = 0;
    EXPECT_TRUE(window->DrawableSize(w, h));
    return {w, h};
  }

  std::pair<int, int> LastSize() const {
    return Sizes().empty() ? std::pair<int, int>{0, 0} : std::pair<int, int>{Sizes().back().x, Sizes().back().y};
  }

  std::unique_ptr<Window> window;
};

TEST_F(SdlX11WindowTest, TheSizeAWindowShowsIsTheXServersWhateverSdlAssumes) {
  ASSERT_EQ(Shown(), (std::pair{640, 480}));

  // Nobody makes the window fullscreen: it stays as it was, and says so.
  window->Place({true, 0, 0, test::kXvfbWidth, test::kXvfbHeight});
  Pump(std::chrono::milliseconds(300));
  EXPECT_EQ(Shown(), (std::pair{640, 480})) << "the refused fullscreen switch was taken for done";
  for (const Message& m : Sizes()) EXPECT_EQ((std::pair{m.x, m.y}), (std::pair{640, 480})) << "a size message";

  // A window manager that grants it late, at the size SDL assumed already: still heard of.
  ASSERT_TRUE(test::ResizeXWindow(window->SdlHandle(), test::kXvfbWidth, test::kXvfbHeight));
  Pump(std::chrono::seconds(5), {test::kXvfbWidth, test::kXvfbHeight});
  EXPECT_EQ(LastSize(), (std::pair{test::kXvfbWidth, test::kXvfbHeight}));
  EXPECT_EQ(Shown(), (std::pair{test::kXvfbWidth, test::kXvfbHeight}));

  // Windowed again: the size asked for, once the server made it.
  window->Place({false, 100, 100, 800, 600});
  Pump(std::chrono::seconds(5), {800, 600});
  EXPECT_EQ(LastSize(), (std::pair{800, 600}));
  EXPECT_EQ(Shown(), (std::pair{800, 600}));
}

}  // namespace
