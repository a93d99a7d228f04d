// The whole way of input under SDL_VIDEODRIVER=offscreen: SDL event -> message queue ->
// the window procedure -> the input back end -> the listener, inside the real main loop,
// which a close from SDL ends.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "Core/App/Application.h"
#include "Core/App/Win32/WinMain.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/support/TestGame.h"

namespace {

void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// Pushes, for `window`: a left click, the key A with its character, and a close.
void PushClickKeyAndClose(Uint32 window) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = window;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.clicks = 1;
  e.button.x = 100;
  e.button.y = 50;
  Push(e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  Push(e);

  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = window;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_a;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  Push(e);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = window;
  SDL_strlcpy(text.text.text, "a", sizeof text.text.text);
  Push(text);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  Push(e);

  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(e);
}

class SdlGameApplication : public app::Application {
 public:
  SdlGameApplication(test::CountingWindow& window) : Application(true, false), mWindow(window) {}

  QSResultEnum Init() override {
    if (QSResultEnum r = mWindow.Create({20, 20}, {640, 480}, true, L"T\u00E9st", {nullptr, false}); r != QS_OK) return r;
    AddChild(&mWindow);
    PushClickKeyAndClose(SDL_GetWindowID(mWindow.GetHandle()->SdlHandle()));
    return QS_OK;
  }
  QSResultEnum OnUpdate(float dt) override {
    ++iterations;
    return Application::OnUpdate(dt);
  }
  int iterations = 0;

 private:
  test::CountingWindow& mWindow;
};

TEST(WindowSdlPathTest, AClickAKeyWithItsCharacterAndACloseTravelTheWholeWay) {
  test::FakeSystem fakeSystem;
  test::RecordingInputListener listener;
  input::InputWin32 input(&listener, nullptr);
  test::CountingWindow window(&input);
  int iterations = 0;
  test::SetGameFactory([&]() -> app::Application* {
    struct Counted : SdlGameApplication {
      using SdlGameApplication::SdlGameApplication;
      int* out = nullptr;
      ~Counted() override { *out = iterations; }
    };
    auto* application = new Counted(window);
    application->out = &iterations;
    return application;
  });

  const int exitCode = app::WinMain();
  test::SetGameFactory(nullptr);

  EXPECT_EQ(exitCode, 0);
  ASSERT_NE(window.GetHandle(), nullptr);
  EXPECT_FALSE(window.GetHandle()->IsOpen());
  EXPECT_TRUE(window.IsFinished());
  EXPECT_LT(iterations, 50);  // the loop ends by itself
  // SDL may add events of its own for the new window (focus, exposure): only input counts.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"down 1 @ 100,50", "up 1 @ 100,50", "key down 97", "char 97",
                                                       "key up 97"}));
}

}  // namespace
