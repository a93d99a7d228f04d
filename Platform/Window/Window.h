#pragma once
// A top-level window and the system that makes it. The real system is SDL2 (windows that
// can carry an OpenGL 3.3 core context); tests choose a scripted one at creation. Messages
// go through the thread's queue (MessagePump.h) to the window's procedure.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Window/Message.h"

struct SDL_Window;

namespace platform {

class InstanceGuard;
class Window;

// Receives a window's messages; returns the message's result.
using WindowProcedure = std::intptr_t (*)(Window& window, const Message& message);

struct WindowPlacement {
  bool fullscreen = false;  // desktop fullscreen on the window's display
  std::int32_t x = 0;       // client position and size
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct WindowParams {
  std::string title;  // UTF-8
  WindowPlacement placement;
  WindowProcedure procedure = nullptr;
};

// A display: its full rectangle and the part that windows may use (without panels).
struct MonitorRecord {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t workX = 0;
  std::int32_t workY = 0;
  std::int32_t workWidth = 0;
  std::int32_t workHeight = 0;
  bool primary = false;
};

// The window manager's frame around a window's client area, in pixels.
struct FrameExtents {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const FrameExtents&) const = default;
};

// A window icon: `width` x `height` pixels, A8R8G8B8 (blue in the low byte), row by row.
struct IconImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Makes the native window of `window`, hidden; false with a reason when it cannot.
  virtual bool Open(Window& window, const WindowParams& params, std::string& error) = 0;
  virtual void Close(Window& window) = 0;
  virtual void Show(Window& window) = 0;
  virtual void Place(Window& window, const WindowPlacement& placement) = 0;
  // Restores a minimised window and brings it to the front.
  virtual void Raise(Window& window) = 0;
  // Moves waiting events of its windows into the thread's message queue.
  virtual void Poll() = 0;
  // The displays, the primary one first; empty when none can be found.
  virtual std::vector<MonitorRecord> Monitors() = 0;
  // The refresh rate in Hz of the display the window is on; 0 when unknown.
  virtual int RefreshRate(const Window& /*window*/) { return 0; }
  // What happens to a message that its procedure leaves to the system.
  virtual void DefaultProc(Window& /*window*/, const Message& /*message*/) {}
  // The size in pixels of what the window shows (its GL drawable); false when unknown.
  virtual bool DrawableSize(Window& window, std::int32_t& width, std::int32_t& height) = 0;
  // The index into Monitors() of the display that holds most of the window; -1 when unknown.
  virtual int MonitorOf(Window& window) = 0;
  // The frame the window manager draws around the window; false when it cannot be told
  // (no window manager, a fullscreen window, a system that does not say).
  virtual bool Frame(Window& window, FrameExtents& out) = 0;
  virtual void SetIcon(Window& window, const IconImage& icon) = 0;

  // Runs once when the connection to the display breaks for good. Nothing of the window
  // system, nor of a GPU device on its windows, may be called from then on: the handler only
  // keeps what it can (it writes files), and the SDL system ends the program with exit code 1
  // once it returns. An empty handler removes it.
  using DisplayLostHandler = std::function<void()>;
  void SetDisplayLostHandler(DisplayLostHandler handler) { mDisplayLost = std::move(handler); }

  // The SDL2 system of this process.
  static WindowSystem& Sdl();

 protected:
  // Runs the handler, at most once for a system; false when there is none.
  bool RunDisplayLostHandler();

 private:
  DisplayLostHandler mDisplayLost;
  bool mDisplayLostRun = false;
};

class Window {
 public:
  // Makes a window through `system`; its procedure gets the Create message before this
  // returns. Null (with the reason in `error`) when the system cannot make it.
  static std::unique_ptr<Window> Create(WindowSystem& system, const WindowParams& params, std::string* error);
  // Closes the native window, if still open, without dispatching anything.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Dispatches Destroy at once, then closes the native window and drops its queued messages.
  void Destroy();
  bool IsOpen() const { return mOpen; }

  // Takes one queued message of this window, polling the system when none waits, and
  // dispatches it. Returns true when a message was dispatched.
  bool PumpOne();
  // Updates the key-state snapshot with the message's key or button, then runs the procedure.
  std::intptr_t Dispatch(const Message& message);

  void Show();
  void Place(const WindowPlacement& placement);
  // The refresh rate in Hz of the window's display; 0 when unknown.
  int RefreshRate() const { return mOpen ? mSystem->RefreshRate(*this) : 0; }
  void Raise();
  // See WindowSystem; all answer "unknown" once the window is closed.
  bool DrawableSize(std::int32_t& width, std::int32_t& height);
  int MonitorIndex();
  bool Frame(FrameExtents& out);
  void SetIcon(const IconImage& icon);

  void SetUserData(void* data) { mUserData = data; }
  void* UserData() const { return mUserData; }
  WindowSystem& System() const { return *mSystem; }

  // The SDL window (for the GPU device); null for other systems and once closed.
  SDL_Window* SdlHandle() const { return mSdl; }
  void SetSdlHandle(SDL_Window* handle) { mSdl = handle; }

  // Keeps the single-instance guard for the window's lifetime; a second start's request to
  // show this instance restores and raises the window.
  void AttachInstanceGuard(std::unique_ptr<InstanceGuard> guard);
  InstanceGuard* Guard() const { return mGuard.get(); }

 private:
  Window(WindowSystem& system, WindowProcedure procedure);
  void CloseNative();

  WindowSystem* mSystem;
  WindowProcedure mProcedure;
  void* mUserData = nullptr;
  SDL_Window* mSdl = nullptr;
  bool mOpen = false;
  std::unique_ptr<InstanceGuard> mGuard;
};

// The system's handling of a message that a procedure does not handle itself; returns 0.
std::intptr_t DefaultWindowProc(Window& window, const Message& message);

// The displays of `system`, or one virtual 1024 x 768 display when it reports none.
std::vector<MonitorRecord> EnumerateMonitors(WindowSystem& system);

// The size in pixels of what an SDL window shows, for those that hold the SDL window only (the
// GPU device): as the SDL window system knows it (on X11 the X server's word, not SDL's), else
// SDL's drawable size. False when it cannot be told.
bool SdlDrawableSize(SDL_Window* handle, std::int32_t& width, std::int32_t& height);

}  // namespace platform
