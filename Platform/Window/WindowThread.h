#pragma once
// What the windows of the thread share: the message queue, the key-state snapshot and the
// list of open windows. Internal to the window layer.

#include <vector>

#include "Platform/Window/MessagePump.h"
#include "Platform/Window/MessageQueue.h"

namespace platform::detail {

struct WindowThread {
  MessageQueue queue;
  KeyboardState keys{};
  std::vector<Window*> windows;  // open windows, in creation order
};

WindowThread& Thread();

// Applies a key or button message to the snapshot.
void ApplyToKeyboardState(KeyboardState& keys, const Message& message);

// Polls every system that has an open window and hands over raise requests of other starts.
void PollSystems();

}  // namespace platform::detail
