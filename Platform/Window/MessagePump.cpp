/*
 * Shares one WindowThread, holding the message queue, the window list and the key-state snapshot,
 * among every caller. PumpOneMessage takes the oldest queued message of any window and polls the
 * window systems only when the queue is empty. So messages already queued are always handled
 * before new events are read. PostMessage queues only for windows in the thread's list.
 * ApplyToKeyboardState turns key and button messages into snapshot bytes, with the high bit
 * meaning down.
 */
#include "Platform/Window/MessagePump.h"

#include <algorithm>

#include "Platform/System/System.h"
#include "Platform/Window/InstanceGuard.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowThread.h"

namespace platform {
namespace detail {

// Created on the first call as a function-local static; later calls return the same object.
WindowThread& Thread() {
  static WindowThread thread;
  return thread;
}

namespace {

// Keys outside 0..255 are ignored. A side key in LShift..RMenu is stored itself, and the generic
// key is then set from the pair. left maps Shift 16 to 160, Control 17 to 162 and Menu 18 to 164.
// For example, releasing LShift while RShift is down clears 160 but leaves 16 at 0x80.
void SetKey(KeyboardState& keys, int key, int sideKey, bool down) {
  if (key < 0 || key >= static_cast<int>(keys.size())) return;
  const std::uint8_t state = down ? 0x80 : 0x00;
  if (sideKey >= vk::LShift && sideKey <= vk::RMenu) {
    keys[static_cast<std::size_t>(sideKey)] = state;
    // The generic Shift, Ctrl or Alt is down while either of its keys is.
    const int left = vk::LShift + 2 * (key - vk::Shift);
    // For a side key paired with any other key, that key is set directly below.
    if (key >= vk::Shift && key <= vk::Menu) {
      keys[static_cast<std::size_t>(key)] =
          (keys[static_cast<std::size_t>(left)] | keys[static_cast<std::size_t>(left + 1)]) & 0x80;
      return;
    }
  }
  keys[static_cast<std::size_t>(key)] = state;
}

// Mouse buttons occupy snapshot slots 1, 2 and 4. None gives 0, which callers skip.
int ButtonKey(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return vk::LButton;
    case MouseButton::Right: return vk::RButton;
    case MouseButton::Middle: return vk::MButton;
    case MouseButton::None: break;
  }
  return 0;
}

}  // namespace

void ApplyToKeyboardState(KeyboardState& keys, const Message& message) {
  switch (message.type) {
    case MessageType::KeyDown: SetKey(keys, message.key, message.sideKey, true); break;
    case MessageType::KeyUp: SetKey(keys, message.key, message.sideKey, false); break;
    case MessageType::ButtonDown:
    // A double click is the second press of a series, so it marks the button down just as a press
    // does.
    case MessageType::DoubleClick:
      if (int key = ButtonKey(message.button)) keys[static_cast<std::size_t>(key)] = 0x80;
      break;
    case MessageType::ButtonUp:
      if (int key = ButtonKey(message.button)) keys[static_cast<std::size_t>(key)] = 0x00;
      break;
    default: break;
  }
}

// Several windows may share one system. Each distinct system is polled once, by the first window
// that uses it, because only earlier windows are compared. Raise requests are checked after every
// system has been polled.
void PollSystems() {
  WindowThread& thread = Thread();
  // At most a few windows: finding the systems by a nested walk allocates nothing.
  for (std::size_t i = 0; i < thread.windows.size(); ++i) {
    WindowSystem* system = &thread.windows[i]->System();
    bool seen = false;
    for (std::size_t j = 0; j < i && !seen; ++j) seen = &thread.windows[j]->System() == system;
    if (!seen) system->Poll();
  }
  for (Window* window : thread.windows) {
    if (InstanceGuard* guard = window->Guard(); guard && guard->TakeRaiseRequest()) window->Raise();
  }
}

}  // namespace detail

bool PumpOneMessage() {
  detail::WindowThread& thread = detail::Thread();
  Message message;
  // A null window makes Take return the oldest message of any window.
  if (!thread.queue.Take(nullptr, message)) {
    detail::PollSystems();
    // Returns false only when the queue is still empty after polling.
    if (!thread.queue.Take(nullptr, message)) return false;
  }
  message.window->Dispatch(message);
  return true;
}

bool PostMessage(const Message& message) {
  detail::WindowThread& thread = detail::Thread();
  // Messages for a null window or one not in the thread's list are refused before they reach the
  // queue.
  if (!message.window || std::find(thread.windows.begin(), thread.windows.end(), message.window) == thread.windows.end()) {
    return false;
  }
  // True also when the queue merged a mouse move into the previous one.
  if (thread.queue.Post(message)) return true;
  System::Current().DebugOutput("window message queue full: a message was dropped\n");
  return false;
}

std::size_t QueuedMessageCount() { return detail::Thread().queue.Size(); }

bool HasQueuedClose(const Window* window) { return detail::Thread().queue.HasClose(window); }

// Copies the whole 256-byte snapshot and always succeeds.
bool GetKeyboardState(KeyboardState& state) {
  state = detail::Thread().keys;
  return true;
}

}  // namespace platform
