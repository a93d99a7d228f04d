// The SDL window system under SDL_VIDEODRIVER=offscreen: SDL events pushed into SDL's
// queue come out of the thread's pump as our messages.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <csignal>

#include "Platform/Window/MessagePump.h"
#include "Platform/Window/Window.h"

namespace {

using platform::Message;
using platform::MessageType;
using platform::MouseButton;
using platform::Window;
namespace vk = platform::vk;

// Messages the window procedure received, kept in a function-local static so that the free
// function Record can reach them. Each Pump clears it first.
std::vector<Message>& Dispatched() {
  static std::vector<Message> messages;
  return messages;
}

// The test window's procedure records every dispatched message and returns 0.
std::intptr_t Record(Window& /*window*/, const Message& message) {
  Dispatched().push_back(message);
  return 0;
}

// A message as text, so that a whole sequence compares at once.
std::string Describe(const Message& m) {
  // Position suffix shared by the mouse messages and the window move.
  const std::string at = " @ " + std::to_string(m.x) + "," + std::to_string(m.y);
  // Any button other than Left or Right prints as middle; only button messages use this text.
  const std::string button = m.button == MouseButton::Left    ? "left"
                             : m.button == MouseButton::Right ? "right"
                                                              : "middle";
  switch (m.type) {
    case MessageType::KeyDown:
      // key and sideKey print as numbers, so a sided key reads as two codes joined by a slash,
      // such as 16/160 in the focus test.
      return "key down " + std::to_string(m.key) + "/" + std::to_string(m.sideKey) + (m.repeat ? " repeat" : "");
    case MessageType::KeyUp: return "key up " + std::to_string(m.key) + "/" + std::to_string(m.sideKey);
    case MessageType::Char: return "char " + std::to_string(m.key);
    case MessageType::ButtonDown: return "down " + button + at;
    case MessageType::ButtonUp: return "up " + button + at;
    case MessageType::DoubleClick: return "double " + button + at;
    case MessageType::MouseMove: return "move" + at;
    case MessageType::MouseWheel: return "wheel " + std::to_string(m.wheelDelta) + at;
    case MessageType::Activate: return m.active ? "activate" : "deactivate";
    case MessageType::Size: return std::string("size") + (m.minimised ? " minimised" : "");
    case MessageType::Move: return "moved" + at + (m.normal ? "" : " not normal");
    case MessageType::Close: return "close";
    case MessageType::Create: return "create";
    case MessageType::Destroy: return "destroy";
  }
  // Reached only for a type value outside the listed cases.
  return "?";
}

class SdlWindowSystemTest : public ::testing::Test {
 protected:
  // Every test starts with a shown SDL window of 320 by 240 whose messages go to Record; if Create
  // fails, its error text is printed.
  void SetUp() override {
    platform::WindowParams params;
    params.title = "sdl test";
    // A first field of true asks for desktop fullscreen, as the placement test shows, so this
    // window starts windowed with the last two fields as its size.
    params.placement = {false, 20, 30, 320, 240};
    params.procedure = &Record;
    std::string error;
    window = Window::Create(platform::WindowSystem::Sdl(), params, &error);
    ASSERT_NE(window, nullptr) << error;
    window->Show();
    // Dispatches and throws away the messages SDL sends for the new window, so that each test sees
    // only the events it pushes.
    Pump();  // whatever SDL says about the new window
  }

  // Every waiting message, as text.
  std::vector<std::string> Pump() {
    Dispatched().clear();
    // PumpOne returns false once nothing is waiting, so this loop dispatches everything queued,
    // pushed SDL events included.
    while (window->PumpOne()) {
    }
    std::vector<std::string> text;
    for (const Message& m : Dispatched()) text.push_back(Describe(m));
    return text;
  }

  // Pushed events must carry the test window's SDL id for the pump to route them to this window.
  Uint32 Id() const { return SDL_GetWindowID(window->SdlHandle()); }

  // An ASSERT inside a void helper returns only from the helper, but the failure is still recorded
  // against the test.
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  // Builds a keyboard event the way SDL delivers one; state follows the type, and repeat marks an
  // auto-repeat.
  void Key(Uint32 type, SDL_Keycode keycode, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = Id();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = keycode;
    e.key.keysym.scancode = scancode;
    Push(e);
  }
  void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = Id();
    // SDL_strlcpy cuts the text to the fixed buffer and always ends it with a terminator.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    Push(e);
  }
  void Button(Uint32 type, Uint8 button, Uint8 clicks, Sint32 x, Sint32 y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = Id();
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void Motion(Sint32 x, Sint32 y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = Id();
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  // Only the vertical amount is set and the horizontal one stays zero, so a step count of zero is
  // sideways-only scrolling. mouseX and mouseY give the position carried by the message.
  void Wheel(Sint32 steps, Uint32 direction, Sint32 x, Sint32 y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = Id();
    e.wheel.y = steps;
    e.wheel.direction = direction;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    Push(e);
  }
  void WindowEvent(Uint8 event, Sint32 data1 = 0, Sint32 data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = Id();
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    Push(e);
  }
  // A quit event carries no window id, so the pump itself has to pick the window that receives the
  // close.
  void Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
  }

  // Created in SetUp; a test resets it when the window must be gone before the test ends.
  std::unique_ptr<Window> window;
};

using Texts = std::vector<std::string>;

// Key down 65/0 is 'A' with no side key. Text input becomes one char per code point, so the three
// code points give three chars, the one above U+FFFF arriving whole as 128512. Keypad Enter types
// char 13 with no text event pushed, a key without a virtual key sends nothing, and the byte that
// is not UTF-8 comes out as U+FFFD, 65533.
TEST_F(SdlWindowSystemTest, KeysBecomeVirtualKeysAndTextOneMessagePerCodePoint) {
  Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
  Text("a\xF0\x9F\x98\x80\xC3\xA9");  // a, U+1F600, U+00E9
  Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, true);
  Text("a");
  Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
  Key(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
  Key(SDL_KEYUP, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
  Key(SDL_KEYDOWN, SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY);  // no virtual key: nothing
  Text("\xFF");                                                // not UTF-8
  EXPECT_EQ(Pump(), (Texts{"key down 65/0", "char 97", "char 128512", "char 233", "key down 65/0 repeat", "char 97",
                           "key up 65/0", "key down 13/0", "char 13", "key up 13/0", "char 65533"}));
}

// SDL sends no text event for these keys, yet a char follows every key down and every repeat, so
// the pump itself makes it from the key, with code 8, 9, 13 or 27.
TEST_F(SdlWindowSystemTest, BackspaceTabEnterAndEscapeTypeTheirControlCharacters) {
  struct Case {
    SDL_Keycode keycode;
    SDL_Scancode scancode;
    int code;
  };
  for (const Case& c : {Case{SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8}, Case{SDLK_TAB, SDL_SCANCODE_TAB, 9},
                        Case{SDLK_RETURN, SDL_SCANCODE_RETURN, 13}, Case{SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
                        Case{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27}}) {
    SCOPED_TRACE(c.code);
    const std::string down = "key down " + std::to_string(c.code) + "/0", typed = "char " + std::to_string(c.code);
    Key(SDL_KEYDOWN, c.keycode, c.scancode);
    Key(SDL_KEYDOWN, c.keycode, c.scancode, true);
    Key(SDL_KEYUP, c.keycode, c.scancode);
    EXPECT_EQ(Pump(), (Texts{down, typed, down + " repeat", typed, "key up " + std::to_string(c.code) + "/0"}));
  }
  // With Alt held the key is a system key: no character (Alt+Enter switches the screen mode).
  Key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT);
  Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
  Key(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN);
  Key(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT);
  // The Alt down shows as its key with the left side key, and neither Enter message is followed by
  // a char.
  EXPECT_EQ(Pump(), (Texts{"key down 18/164", "key down 13/0", "key up 13/0", "key up 18/164"}));
}

// Each step becomes 120 units and a flipped direction is negated back, so 3 flipped steps give
// -360. A zero step sends nothing. The huge count ends at 32760, which is 273 steps of 120 and the
// most that stay below 32767.
TEST_F(SdlWindowSystemTest, WheelStepsAreScaledBy120AndFlippedBack) {
  Wheel(1, SDL_MOUSEWHEEL_NORMAL, 5, 6);
  Wheel(-2, SDL_MOUSEWHEEL_NORMAL, 7, 8);
  Wheel(3, SDL_MOUSEWHEEL_FLIPPED, 9, 10);
  Wheel(0, SDL_MOUSEWHEEL_NORMAL, 1, 1);      // sideways only: nothing
  Wheel(1000000, SDL_MOUSEWHEEL_NORMAL, 0, 0);  // kept within 16 bits
  EXPECT_EQ(Pump(), (Texts{"wheel 120 @ 5,6", "wheel -240 @ 7,8", "wheel -360 @ 9,10", "wheel 32760 @ 0,0"}));
}

// SDL's click count rises 1, 2, 3, 4 across the presses. Even counts become double clicks and odd
// counts plain downs, whatever the button, while releases always stay plain ups. X1 produces no
// message.
TEST_F(SdlWindowSystemTest, EverySecondClickOfASeriesIsADoubleClick) {
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 20);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 10, 20);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 10, 20);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 10, 20);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 11, 20);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 4, 12, 20);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 13, 20);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 14, 20);  // no message
  EXPECT_EQ(Pump(), (Texts{"down left @ 10,20", "up left @ 10,20", "double left @ 10,20", "up left @ 10,20",
                           "down left @ 11,20", "double right @ 12,20", "down middle @ 13,20"}));
}

// The hundred motions merge into the last one, 99,198. The press breaks the run, so the two later
// motions merge into 2,2.
TEST_F(SdlWindowSystemTest, ABurstOfMotionIsOneMove) {
  for (int i = 0; i < 100; ++i) Motion(i, 2 * i);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 99, 198);
  Motion(1, 1);
  Motion(2, 2);
  EXPECT_EQ(Pump(), (Texts{"move @ 99,198", "down left @ 99,198", "move @ 2,2"}));
}

// On focus loss the pump sends an up for every key still down (X, then left Shift) before
// deactivate. It then drops SDL's own later release of X, so each down gets exactly one up.
TEST_F(SdlWindowSystemTest, LosingTheFocusReleasesEveryKeyStillDown) {
  Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  Key(SDL_KEYDOWN, SDLK_RALT, SDL_SCANCODE_RALT);
  Key(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X);
  Key(SDL_KEYUP, SDLK_RALT, SDL_SCANCODE_RALT);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Key(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X);  // SDL's own release comes too late: dropped
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(Pump(), (Texts{"key down 16/160", "key down 18/165", "key down 88/0", "key up 18/165", "key up 88/0",
                           "key up 16/160", "deactivate", "activate"}));
  platform::KeyboardState keys;
  platform::GetKeyboardState(keys);
  // Afterwards the keyboard snapshot shows none of these keys down, generic or sided.
  for (int key : {vk::Shift, vk::LShift, int{'X'}, vk::Menu, vk::RMenu}) EXPECT_EQ(keys[static_cast<std::size_t>(key)], 0) << key;
}

// Moves carry SDL's coordinates, and a move while minimised is marked not normal. Minimise,
// restore and size change each give a size message, and only the one for minimise has the
// minimised flag set.
TEST_F(SdlWindowSystemTest, MovesSizesAndTheMinimisedState) {
  WindowEvent(SDL_WINDOWEVENT_MOVED, 100, 50);
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  WindowEvent(SDL_WINDOWEVENT_MOVED, -32000, -32000);
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
  EXPECT_EQ(Pump(), (Texts{"moved @ 100,50", "size minimised", "moved @ -32000,-32000 not normal", "size", "size"}));
  // The size message carries the new width in x.
  EXPECT_EQ(Dispatched().back().x, 640);
}

// A window close followed by a quit makes a single close, and two pending quits also make one.
// Once the window is destroyed, a quit has no window to reach, and the thread pump dispatches
// nothing.
TEST_F(SdlWindowSystemTest, CloseAndQuitMakeOneCloseAndAQuitWithoutWindowIsDropped) {
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  Quit();
  EXPECT_EQ(Pump(), (Texts{"close"}));
  Quit();  // a termination signal
  Quit();  // and another before the first is handled
  EXPECT_EQ(Pump(), (Texts{"close"}));

  Dispatched().clear();
  window->Destroy();
  // Destroy dispatches its message straight to the procedure, without a pump.
  EXPECT_EQ(Dispatched().size(), 1u);  // the destroy, at once
  Quit();
  EXPECT_FALSE(platform::PumpOneMessage());
  window.reset();
}

TEST_F(SdlWindowSystemTest, ATerminationSignalClosesTheWindow) {
  // SDL turns SIGTERM (and SIGINT) into a quit, so a terminated game ends like a closed one.
  ASSERT_EQ(std::raise(SIGTERM), 0);
  // The signal reaches the pump as a quit, which the window sees as a close.
  EXPECT_EQ(Pump(), (Texts{"close"}));
}

// Checks that a context created on the window reports version 3.3 or later with the core profile
// bit set. glGetIntegerv is looked up through SDL because no GL header is included.
TEST_F(SdlWindowSystemTest, TheWindowCarriesAnOpenGL33CoreContext) {
  SDL_GLContext context = SDL_GL_CreateContext(window->SdlHandle());
  ASSERT_NE(context, nullptr) << SDL_GetError();
  using GetIntegerv = void (*)(unsigned, int*);
  auto getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
  ASSERT_NE(getIntegerv, nullptr);
  int major = 0;
  int minor = 0;
  int profile = 0;
  getIntegerv(0x821B, &major);    // GL_MAJOR_VERSION
  getIntegerv(0x821C, &minor);    // GL_MINOR_VERSION
  getIntegerv(0x9126, &profile);  // GL_CONTEXT_PROFILE_MASK
  // Major times ten plus minor, so 3.3 gives 33 and 4.1 gives 41.
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & 0x1);  // core
  SDL_GL_DeleteContext(context);
}

// Place with true turns on desktop fullscreen; with false it leaves fullscreen and applies the
// requested width and height.
TEST_F(SdlWindowSystemTest, PlacementSwitchesBetweenDesktopFullscreenAndWindowed) {
  window->Place({true, 0, 0, 1024, 768});
  EXPECT_EQ(SDL_GetWindowFlags(window->SdlHandle()) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
  window->Place({false, 40, 50, 640, 480});
  EXPECT_EQ(SDL_GetWindowFlags(window->SdlHandle()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window->SdlHandle(), &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
}

// EnumerateMonitors gives one record per SDL display, and display 0 is primary with SDL's bounds
// as its size.
TEST_F(SdlWindowSystemTest, MonitorsAreTheSdlDisplays) {
  const std::vector<platform::MonitorRecord> monitors = platform::EnumerateMonitors(platform::WindowSystem::Sdl());
  ASSERT_EQ(monitors.size(), static_cast<std::size_t>(SDL_GetNumVideoDisplays()));
  SDL_Rect bounds;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  EXPECT_TRUE(monitors[0].primary);
  EXPECT_EQ(monitors[0].width, bounds.w);
  EXPECT_EQ(monitors[0].height, bounds.h);
  // The work area is checked only for being positive, since it depends on the desktop.
  EXPECT_GT(monitors[0].workWidth, 0);
}

}  // namespace
