#pragma once
// A bounded queue of window messages that never allocates. Consecutive mouse moves of one
// window merge into the latest, so a burst of motion costs one slot.

#include <array>
#include <cstddef>

#include "Platform/Window/Message.h"

namespace platform {

class MessageQueue {
 public:
  static constexpr std::size_t kCapacity = 512;

  // Appends a message; false (and nothing queued) when the queue is full.
  bool Post(const Message& message);
  // Removes the first message of `window`, or of any window when it is null.
  bool Take(const Window* window, Message& out);
  // A close for `window` that is still waiting.
  bool HasClose(const Window* window) const;
  // Drops every message of a window that is gone.
  void RemoveWindow(const Window* window);

  std::size_t Size() const { return mCount; }

 private:
  Message& At(std::size_t i) { return mItems[(mHead + i) % kCapacity]; }
  const Message& At(std::size_t i) const { return mItems[(mHead + i) % kCapacity]; }
  void RemoveAt(std::size_t i);

  std::array<Message, kCapacity> mItems{};
  std::size_t mHead = 0;
  std::size_t mCount = 0;
};

}  // namespace platform
