#pragma once
// The thread's window-message queue: one queue for every window of the thread, and the
// key-state snapshot that changes as each key or button message is dispatched.

#include <array>
#include <cstddef>
#include <cstdint>

#include "Platform/Window/Message.h"

namespace platform {

// Takes at most one pending message of any window of this thread and dispatches it to
// its window, polling the windows' systems when nothing waits. Returns true when a message
// was dispatched.
bool PumpOneMessage();

// Queues a message for its window (as a system does for an event). False when the message
// has no open window or the queue is full (the message is dropped with a debug line).
bool PostMessage(const Message& message);

// Messages waiting in the queue.
std::size_t QueuedMessageCount();
// A close for `window` that is still waiting.
bool HasQueuedClose(const Window* window);

// The key-state snapshot by virtual key (mouse buttons at 1, 2 and 4): high bit = down.
using KeyboardState = std::array<std::uint8_t, 256>;
bool GetKeyboardState(KeyboardState& state);

}  // namespace platform
