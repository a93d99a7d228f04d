// The SDL2 window system: windows that can carry an OpenGL 3.3 core context, and the
// translation of SDL events into the thread's window messages.

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>

#include "Platform/System/System.h"
#include "Platform/Window/KeyMap.h"
#include "Platform/Window/MessagePump.h"
#include "Platform/Window/SdlX11.h"
#include "Platform/Window/Window.h"

namespace platform {
namespace {

// Polling stops at this queue length, which leaves room for the longest burst one event
// makes (a focus loss releasing every key), so nothing is ever dropped.
constexpr std::size_t kPollLimit = 128;
static_assert(kPollLimit + 256 + 1 < 512);

// One code point of UTF-8 text at s[i]; a byte that starts no valid sequence gives U+FFFD.
char32_t NextCodePoint(const unsigned char* s, std::size_t n, std::size_t& i) {
  const unsigned char lead = s[i];
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (length > n - i) {
    ++i;
    return 0xFFFD;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char c = s[i + k];
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += length;
  return cp;
}

// Whether the user named a video driver; SDL then uses that one only.
bool DriverRequested() {
  for (const char* name : {"SDL_VIDEODRIVER", "SDL_VIDEO_DRIVER"}) {
    const char* value = SDL_GetHint(name);
    if (!value) value = SDL_getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool IsHeadlessDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

class SdlWindowSystem final : public WindowSystem {
 public:
  bool Open(Window& window, const WindowParams& params, std::string& error) override {
    if (!InitVideo(error)) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    const WindowPlacement& p = params.placement;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (p.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* handle = SDL_CreateWindow(params.title.c_str(), p.x, p.y, p.width, p.height, flags);
    if (!handle) {
      error = std::string("SDL_CreateWindow: ") + SDL_GetError();
      return false;
    }
    window.SetSdlHandle(handle);
    Record record{SDL_GetWindowID(handle), &window};
    // On X11 the size is followed from the X server's own notices from here on.
    record.xWindow = x11::WindowOf(handle);
    if (record.xWindow) record.shownKnown = x11::QuerySize(handle, record.shownWidth, record.shownHeight);
    mRecords.push_back(record);
    return true;
  }

  void Close(Window& window) override {
    for (auto it = mRecords.begin(); it != mRecords.end(); ++it) {
      if (it->window != &window) continue;
      mRecords.erase(it);
      break;
    }
    if (SDL_Window* handle = window.SdlHandle()) SDL_DestroyWindow(handle);
    if (mRecords.empty()) mDown.reset();
  }

  void Show(Window& window) override {
    if (SDL_Window* handle = window.SdlHandle()) SDL_ShowWindow(handle);
  }

  void Place(Window& window, const WindowPlacement& p) override {
    SDL_Window* handle = window.SdlHandle();
    if (!handle) return;
    if (p.fullscreen) {
      SDL_SetWindowFullscreen(handle, SDL_WINDOW_FULLSCREEN_DESKTOP);
      return;
    }
    SDL_SetWindowFullscreen(handle, 0);
    SDL_SetWindowBordered(handle, SDL_TRUE);
    SDL_SetWindowSize(handle, p.width, p.height);
    SDL_SetWindowPosition(handle, p.x, p.y);
  }

  void Raise(Window& window) override {
    SDL_Window* handle = window.SdlHandle();
    if (!handle) return;
    if (SDL_GetWindowFlags(handle) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(handle);
    SDL_ShowWindow(handle);
    SDL_RaiseWindow(handle);
  }

  void Poll() override {
    if (!mVideo) return;
    SDL_Event event;
    while (QueuedMessageCount() < kPollLimit && SDL_PollEvent(&event)) Translate(event);
  }

  bool DrawableSize(Window& window, std::int32_t& width, std::int32_t& height) override {
    return ShownSize(window.SdlHandle(), width, height);
  }

  // What an SDL window shows: the size the X server last told of, else SDL's drawable size.
  bool ShownSize(SDL_Window* handle, std::int32_t& width, std::int32_t& height) {
    if (!handle) return false;
    if (const Record* record = Find(SDL_GetWindowID(handle)); record && record->shownKnown) {
      width = record->shownWidth;
      height = record->shownHeight;
      return true;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(handle, &w, &h);
    width = w;
    height = h;
    return w > 0 && h > 0;
  }

  int MonitorOf(Window& window) override {
    SDL_Window* handle = window.SdlHandle();
    return handle ? SDL_GetWindowDisplayIndex(handle) : -1;
  }

  bool Frame(Window& window, FrameExtents& out) override {
    SDL_Window* handle = window.SdlHandle();
    if (!handle || (SDL_GetWindowFlags(handle) & SDL_WINDOW_FULLSCREEN) != 0) return false;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(handle, &top, &left, &bottom, &right) != 0) return false;
    out = FrameExtents{left, top, right, bottom};
    return true;
  }

  void SetIcon(Window& window, const IconImage& icon) override {
    SDL_Window* handle = window.SdlHandle();
    if (!handle || icon.width <= 0 || icon.height <= 0 ||
        icon.pixels.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height)) {
      return;
    }
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.pixels.data()),
                                                              icon.width, icon.height, 32, icon.width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(handle, surface);
    SDL_FreeSurface(surface);
  }

  int RefreshRate(const Window& window) override {
    SDL_Window* handle = window.SdlHandle();
    const int display = handle ? SDL_GetWindowDisplayIndex(handle) : -1;
    SDL_DisplayMode mode;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return std::max(mode.refresh_rate, 0);
  }

  std::vector<MonitorRecord> Monitors() override {
    std::vector<MonitorRecord> monitors;
    std::string error;
    if (!InitVideo(error)) return monitors;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
      SDL_Rect full;
      if (SDL_GetDisplayBounds(i, &full) != 0) break;
      SDL_Rect usable;
      if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = full;
      monitors.push_back(MonitorRecord{full.x, full.y, full.w, full.h, usable.x, usable.y, usable.w, usable.h, i == 0});
    }
    return monitors;
  }

 private:
  struct Record {
    Uint32 id = 0;
    Window* window = nullptr;
    bool minimised = false;
    bool maximised = false;
    std::uint64_t xWindow = 0;  // on X11
    // The size the X server gave the window, which is what it shows (SDL's own may be a
    // switch that the desktop refused).
    bool shownKnown = false;
    std::int32_t shownWidth = 0;
    std::int32_t shownHeight = 0;
  };

  bool InitVideo(std::string& error) {
    if (mVideo) return true;
    // A close of the last window is a close of that window, not a quit as well.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("SDL video: ") + SDL_GetError();
      return false;
    }
    if (!DriverRequested() && IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
      // SDL found no display and fell back to drawing nowhere: a game nobody sees.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      error = "no display: the game needs an X11 or Wayland display, and DISPLAY and WAYLAND_DISPLAY "
              "name none that can be reached (SDL_VIDEODRIVER chooses a video driver explicitly)";
      return false;
    }
    // SDL unloads the GL driver with the last GL window. Loaded once here it stays for the
    // process: windows open again without reloading it, and the driver's memory stays
    // reachable until exit. For the same reason video is never shut down.
    SDL_GL_LoadLibrary(nullptr);
    SDL_StartTextInput();
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
      WatchXConnection();
      x11::ReceiveEvents();
    }
    mVideo = true;
    return true;
  }

  // Xlib's answer to a broken connection is exit(): the exit handlers then destroy the
  // window through the dead connection, where Xlib waits for a reply for ever at full
  // speed, deaf to SIGTERM. Our handler ends the program itself instead. SDL loads Xlib at
  // run time, so its function is looked up the same way.
  static void WatchXConnection() {
    void* xlib = SDL_LoadObject("libX11.so.6");  // already loaded by SDL; kept for the process
    if (!xlib) return;
    using IoErrorHandler = int (*)(void* display);
    using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);
    if (auto set = reinterpret_cast<SetIoErrorHandler>(SDL_LoadFunction(xlib, "XSetIOErrorHandler"))) {
      set(&OnXConnectionLost);
    }
  }

  static int OnXConnectionLost(void* /*display*/) {
    static_cast<SdlWindowSystem&>(WindowSystem::Sdl()).ConnectionLost();
  }

  // Called inside whichever call found the connection broken; never returns to it.
  [[noreturn]] void ConnectionLost() {
    // A second breakage, from inside the handler, ends the program at once.
    if (!mConnectionLost) {
      mConnectionLost = true;
      if (!RunDisplayLostHandler()) System::Current().DebugOutput("the connection to the display is lost\n");
    }
    std::fflush(nullptr);
    _exit(1);
  }

  Record* Find(Uint32 id) {
    for (Record& record : mRecords) {
      if (record.id == id) return &record;
    }
    return nullptr;
  }

  // The X server told of a window's size: followed, and told on as a size message when SDL
  // does not tell it (a size it believed already).
  void TranslateConfigure(const SDL_Event& e) {
    std::uint64_t xWindow = 0;
    std::int32_t width = 0, height = 0;
    if (!x11::ConfigureNotice(e, xWindow, width, height) || width <= 0 || height <= 0) return;
    for (Record& record : mRecords) {
      if (record.xWindow != xWindow) continue;
      const bool changed = !record.shownKnown || width != record.shownWidth || height != record.shownHeight;
      record.shownKnown = true;
      record.shownWidth = width;
      record.shownHeight = height;
      if (changed) PostSize(record, width, height);
      return;
    }
  }

  static void PostSize(const Record& record, Sint32 width, Sint32 height) {
    Message message = MakeAt(record.window, MessageType::Size, width, height);
    message.minimised = record.minimised;
    PostMessage(message);
  }

  static Message Make(Window* window, MessageType type) {
    Message message;
    message.window = window;
    message.type = type;
    return message;
  }

  static Message MakeAt(Window* window, MessageType type, Sint32 x, Sint32 y) {
    Message message = Make(window, type);
    message.x = x;
    message.y = y;
    return message;
  }

  static MouseButton ButtonFromSdl(Uint8 button) {
    switch (button) {
      case SDL_BUTTON_LEFT: return MouseButton::Left;
      case SDL_BUTTON_RIGHT: return MouseButton::Right;
      case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
      default: return MouseButton::None;
    }
  }

  static void PostClose(Window* window) {
    // A window close and a quit (or a second signal) before the first close is handled
    // make one close.
    if (!HasQueuedClose(window)) PostMessage(Make(window, MessageType::Close));
  }

  // Key-ups for every key still down, as the keys of a window without focus are up.
  void ReleaseKeys(Window* window) {
    for (int held = 0; held < 256; ++held) {
      if (!mDown.test(static_cast<std::size_t>(held))) continue;
      Message up = Make(window, MessageType::KeyUp);
      if (held >= vk::LShift && held <= vk::RMenu) {
        up.key = vk::Shift + (held - vk::LShift) / 2;
        up.sideKey = held;
      } else {
        up.key = held;
      }
      PostMessage(up);
    }
    mDown.reset();
  }

  void TranslateKey(const SDL_KeyboardEvent& e) {
    Record* record = Find(e.windowID);
    if (!record) return;
    const VirtualKey key = VirtualKeyFromSdl(e.keysym.sym, e.keysym.scancode);
    if (key.key <= 0 || key.key > 255) return;
    const std::size_t held = static_cast<std::size_t>(key.sideKey ? key.sideKey : key.key);
    Message message = Make(record->window, e.type == SDL_KEYDOWN ? MessageType::KeyDown : MessageType::KeyUp);
    message.key = key.key;
    message.sideKey = key.sideKey;
    if (e.type == SDL_KEYDOWN) {
      message.repeat = e.repeat != 0 || mDown.test(held);
      mDown.set(held);
    } else {
      if (!mDown.test(held)) return;  // released already, when the focus went
      mDown.reset(held);
    }
    PostMessage(message);
    // SDL gives no text for these keys; a character message follows their key-down (its
    // repeats too) as it does for the keys that type. With Alt held they make no character.
    const bool control = key.key == vk::Back || key.key == vk::Tab || key.key == vk::Return || key.key == vk::Escape;
    if (e.type == SDL_KEYDOWN && control && !mDown.test(vk::LMenu) && !mDown.test(vk::RMenu)) {
      Message character = Make(record->window, MessageType::Char);
      character.key = key.key;
      PostMessage(character);
    }
  }

  void TranslateText(const SDL_TextInputEvent& e) {
    Record* record = Find(e.windowID);
    if (!record) return;
    const auto* text = reinterpret_cast<const unsigned char*>(e.text);
    const std::size_t length = strnlen(e.text, sizeof e.text);
    for (std::size_t i = 0; i < length;) {
      Message message = Make(record->window, MessageType::Char);
      message.key = static_cast<std::int32_t>(NextCodePoint(text, length, i));
      PostMessage(message);
    }
  }

  void TranslateWindowEvent(const SDL_WindowEvent& e) {
    Record* record = Find(e.windowID);
    if (!record) return;
    Window* window = record->window;
    // Where the X server tells the size, its word is the one passed on.
    auto postSize = [&](Sint32 width, Sint32 height) {
      if (record->shownKnown) {
        width = record->shownWidth;
        height = record->shownHeight;
      }
      PostSize(*record, width, height);
    };
    auto currentSize = [&] {
      int width = 0;
      int height = 0;
      if (SDL_Window* handle = window->SdlHandle()) SDL_GetWindowSize(handle, &width, &height);
      postSize(width, height);
    };
    switch (e.event) {
      case SDL_WINDOWEVENT_CLOSE: PostClose(window); break;
      case SDL_WINDOWEVENT_MOVED: {
        Message message = MakeAt(window, MessageType::Move, e.data1, e.data2);
        message.normal = !record->minimised && !record->maximised;
        PostMessage(message);
        break;
      }
      case SDL_WINDOWEVENT_SIZE_CHANGED: postSize(e.data1, e.data2); break;
      case SDL_WINDOWEVENT_MINIMIZED:
        record->minimised = true;
        currentSize();
        break;
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
        record->minimised = false;
        record->maximised = e.event == SDL_WINDOWEVENT_MAXIMIZED;
        currentSize();
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: {
        Message message = Make(window, MessageType::Activate);
        message.active = true;
        PostMessage(message);
        break;
      }
      case SDL_WINDOWEVENT_FOCUS_LOST:
        ReleaseKeys(window);
        PostMessage(Make(window, MessageType::Activate));
        break;
      default: break;
    }
  }

  void Translate(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // SIGINT and SIGTERM arrive as a quit: each window closes as if asked to.
        for (const Record& record : mRecords) PostClose(record.window);
        break;
      case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
      case SDL_SYSWMEVENT: TranslateConfigure(e); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: TranslateKey(e.key); break;
      case SDL_TEXTINPUT: TranslateText(e.text); break;
      case SDL_MOUSEMOTION:
        if (Record* record = Find(e.motion.windowID)) {
          PostMessage(MakeAt(record->window, MessageType::MouseMove, e.motion.x, e.motion.y));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        Record* record = Find(e.button.windowID);
        const MouseButton button = ButtonFromSdl(e.button.button);
        if (!record || button == MouseButton::None) break;
        MessageType type = MessageType::ButtonUp;
        // SDL counts the clicks of a series: every second press is a double click.
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          type = e.button.clicks > 0 && e.button.clicks % 2 == 0 ? MessageType::DoubleClick : MessageType::ButtonDown;
        }
        Message message = MakeAt(record->window, type, e.button.x, e.button.y);
        message.button = button;
        PostMessage(message);
        break;
      }
      case SDL_MOUSEWHEEL: {
        Record* record = Find(e.wheel.windowID);
        if (!record || e.wheel.y == 0) break;
        Message message = MakeAt(record->window, MessageType::MouseWheel, e.wheel.mouseX, e.wheel.mouseY);
        // The delta is a 16-bit value in whole notches of 120.
        message.wheelDelta = std::clamp<Sint32>(e.wheel.y, -273, 273) * 120;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) message.wheelDelta = -message.wheelDelta;
        PostMessage(message);
        break;
      }
      default: break;
    }
  }

  std::vector<Record> mRecords;
  bool mVideo = false;
  bool mConnectionLost = false;
  // Keys the translated messages hold down: the virtual key, or for Shift, Ctrl and Alt
  // the side-specific one.
  std::bitset<256> mDown;
};

}  // namespace

WindowSystem& WindowSystem::Sdl() {
  static SdlWindowSystem system;
  return system;
}

bool SdlDrawableSize(SDL_Window* handle, std::int32_t& width, std::int32_t& height) {
  return static_cast<SdlWindowSystem&>(WindowSystem::Sdl()).ShownSize(handle, width, height);
}

}  // namespace platform
