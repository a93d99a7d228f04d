/*
 * Makes and closes windows through an exchangeable WindowSystem and routes their messages. Create
 * adds the window to the thread's open list before dispatching Create. Destroy dispatches Destroy
 * and then closes, while the destructor closes without any message. Each forwarding call checks
 * mOpen, so a closed window answers as unknown. Dispatch updates the thread's shared key snapshot
 * before the procedure sees the message.
 */
#include "Platform/Window/Window.h"

#include <algorithm>

#include "Platform/Window/InstanceGuard.h"
#include "Platform/Window/WindowThread.h"

namespace platform {

bool WindowSystem::RunDisplayLostHandler() {
  // The flag is set before the handler runs, so any later call returns false, even if the handler
  // never returns.
  if (mDisplayLostRun || !mDisplayLost) return false;
  mDisplayLostRun = true;
  // Taken out first: whatever the handler calls cannot run it again.
  DisplayLostHandler handler = std::move(mDisplayLost);
  // A moved-from std::function is left in an unspecified state; clearing it makes sure the slot is
  // empty.
  mDisplayLost = nullptr;
  handler();
  return true;
}

Window::Window(WindowSystem& system, WindowProcedure procedure) : mSystem(&system), mProcedure(procedure) {}

std::unique_ptr<Window> Window::Create(WindowSystem& system, const WindowParams& params, std::string* error) {
  std::unique_ptr<Window> window(new Window(system, params.procedure));
  std::string reason;
  if (!system.Open(*window, params, reason)) {
    if (error) *error = reason.empty() ? "the window could not be made" : reason;
    return nullptr;
  }
  // Set only once the system has made the native window, so the destructor of a window that failed
  // here does not call Close.
  window->mOpen = true;
  detail::Thread().windows.push_back(window.get());
  Message created;
  created.window = window.get();
  created.type = MessageType::Create;
  window->Dispatch(created);
  return window;
}

Window::~Window() { CloseNative(); }

void Window::CloseNative() {
  if (!mOpen) return;
  // Cleared first, so a close reached again while the system closes the window does nothing.
  mOpen = false;
  mSystem->Close(*this);
  mSdl = nullptr;
  detail::WindowThread& thread = detail::Thread();
  std::erase(thread.windows, this);
  // Messages still queued for this window are removed, so none reach its procedure after it has
  // closed.
  thread.queue.RemoveWindow(this);
  // No window is left to receive a key-up: keys held now would stay held for the next one.
  if (thread.windows.empty()) thread.keys.fill(0);
}

void Window::Destroy() {
  if (!mOpen) return;
  Message destroyed;
  destroyed.window = this;
  destroyed.type = MessageType::Destroy;
  Dispatch(destroyed);
  CloseNative();
}

bool Window::PumpOne() {
  if (!mOpen) return false;
  detail::WindowThread& thread = detail::Thread();
  Message message;
  if (!thread.queue.Take(this, message)) {
    // The systems are polled only when this window has nothing queued, and then the queue is asked
    // once more.
    detail::PollSystems();
    if (!thread.queue.Take(this, message)) return false;
  }
  Dispatch(message);
  return true;
}

std::intptr_t Window::Dispatch(const Message& message) {
  detail::ApplyToKeyboardState(detail::Thread().keys, message);
  // Without a procedure the message goes to the system's default handling, and the result is 0.
  return mProcedure ? mProcedure(*this, message) : DefaultWindowProc(*this, message);
}

void Window::Show() {
  if (mOpen) mSystem->Show(*this);
}

void Window::Place(const WindowPlacement& placement) {
  if (mOpen) mSystem->Place(*this, placement);
}

void Window::Raise() {
  if (mOpen) mSystem->Raise(*this);
}

bool Window::DrawableSize(std::int32_t& width, std::int32_t& height) {
  return mOpen && mSystem->DrawableSize(*this, width, height);
}

int Window::MonitorIndex() { return mOpen ? mSystem->MonitorOf(*this) : -1; }

bool Window::Frame(FrameExtents& out) { return mOpen && mSystem->Frame(*this, out); }

void Window::SetIcon(const IconImage& icon) {
  if (mOpen) mSystem->SetIcon(*this, icon);
}

void Window::AttachInstanceGuard(std::unique_ptr<InstanceGuard> guard) { mGuard = std::move(guard); }

std::intptr_t DefaultWindowProc(Window& window, const Message& message) {
  window.System().DefaultProc(window, message);
  return 0;
}

std::vector<MonitorRecord> EnumerateMonitors(WindowSystem& system) {
  std::vector<MonitorRecord> monitors = system.Monitors();
  if (monitors.empty()) {
    MonitorRecord fallback;
    // The fallback display sits at 0,0, and its work area equals its full area.
    fallback.width = fallback.workWidth = 1024;
    fallback.height = fallback.workHeight = 768;
    fallback.primary = true;
    monitors.push_back(fallback);
  }
  return monitors;
}

}  // namespace platform
