/*
 * Stores messages in a fixed ring of kCapacity slots, where At(i) is the i-th message counted from
 * mHead, wrapping around. Post appends at the tail, and every search runs oldest first.
 */
#include "Platform/Window/MessageQueue.h"

namespace platform {

bool MessageQueue::Post(const Message& message) {
  // A mouse move merges only when the last queued message is a move of the same window. A move
  // queued after a key message keeps its own slot, so order is kept.
  if (message.type == MessageType::MouseMove && mCount > 0) {
    Message& last = At(mCount - 1);
    if (last.type == MessageType::MouseMove && last.window == message.window) {
      last = message;
      return true;
    }
  }
  if (mCount == kCapacity) return false;
  At(mCount) = message;
  ++mCount;
  return true;
}

void MessageQueue::RemoveAt(std::size_t i) {
  // Removing the head just advances it. Any other removal shifts the later messages down one slot,
  // keeping their order.
  if (i == 0) {
    mHead = (mHead + 1) % kCapacity;
  } else {
    for (std::size_t j = i; j + 1 < mCount; ++j) At(j) = At(j + 1);
  }
  --mCount;
}

bool MessageQueue::Take(const Window* window, Message& out) {
  for (std::size_t i = 0; i < mCount; ++i) {
    if (window && At(i).window != window) continue;
    out = At(i);
    RemoveAt(i);
    return true;
  }
  return false;
}

bool MessageQueue::HasClose(const Window* window) const {
  for (std::size_t i = 0; i < mCount; ++i) {
    if (At(i).window == window && At(i).type == MessageType::Close) return true;
  }
  return false;
}

// Compacts the queue in place and keeps the surviving messages in order; mHead is unchanged.
void MessageQueue::RemoveWindow(const Window* window) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < mCount; ++i) {
    if (At(i).window != window) At(kept++) = At(i);
  }
  mCount = kept;
}

}  // namespace platform
