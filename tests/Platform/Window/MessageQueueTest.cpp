/*
 * Tests MessageQueue, a ring of kCapacity messages that Post fills and Take drains, either for
 * every window or for one. Post folds a mouse move into an immediately preceding move of the same
 * window instead of taking a new slot, and it refuses a message once every slot is used. Take for
 * one window removes that window's messages from anywhere in the ring and leaves the others in
 * their order. RemoveWindow drops all of a window's messages, and HasClose looks for a pending
 * Close.
 */
#include <gtest/gtest.h>

#include "Platform/Window/MessageQueue.h"

namespace {

using platform::Message;
using platform::MessageQueue;
using platform::MessageType;

// Stand-ins for two windows: the queue only compares the pointers.
platform::Window* const kFirst = reinterpret_cast<platform::Window*>(0x1000);
platform::Window* const kSecond = reinterpret_cast<platform::Window*>(0x2000);

// Builds a message for a window; x carries a number that lets the tests tell messages apart.
Message Make(platform::Window* window, MessageType type, int x = 0) {
  Message m;
  m.window = window;
  m.type = type;
  m.x = x;
  return m;
}

// Takes messages until Take reports none. A null window takes from every window, and a given
// window takes only its own. Returns the type and x of each message in the order taken.
std::vector<std::pair<MessageType, int>> Drain(MessageQueue& queue, platform::Window* window = nullptr) {
  std::vector<std::pair<MessageType, int>> taken;
  Message m;
  while (queue.Take(window, m)) taken.emplace_back(m.type, m.x);
  return taken;
}

TEST(MessageQueueTest, ConsecutiveMovesOfOneWindowMergeIntoTheLatest) {
  MessageQueue queue;
  // A thousand moves in a row fill one slot and keep the last position, 1000.
  for (int x = 1; x <= 1000; ++x) ASSERT_TRUE(queue.Post(Make(kFirst, MessageType::MouseMove, x)));
  EXPECT_EQ(queue.Size(), 1u);
  queue.Post(Make(kFirst, MessageType::ButtonDown, 1001));
  queue.Post(Make(kFirst, MessageType::MouseMove, 1002));  // not merged across the press
  queue.Post(Make(kSecond, MessageType::MouseMove, 1));     // nor across windows
  queue.Post(Make(kFirst, MessageType::MouseMove, 1003));
  queue.Post(Make(kFirst, MessageType::MouseMove, 1004));
  using P = std::pair<MessageType, int>;
  // The second window's move sits between 1002 and 1003, so only 1003 and 1004 merge, into 1004.
  EXPECT_EQ(Drain(queue), (std::vector<P>{{MessageType::MouseMove, 1000}, {MessageType::ButtonDown, 1001},
                                          {MessageType::MouseMove, 1002}, {MessageType::MouseMove, 1},
                                          {MessageType::MouseMove, 1004}}));
}

TEST(MessageQueueTest, AWindowTakesItsOwnMessagesInOrderAndLeavesTheOthers) {
  MessageQueue queue;
  queue.Post(Make(kSecond, MessageType::KeyDown, 1));
  queue.Post(Make(kFirst, MessageType::KeyDown, 2));
  queue.Post(Make(kSecond, MessageType::KeyUp, 3));
  queue.Post(Make(kFirst, MessageType::KeyUp, 4));
  queue.Post(Make(kSecond, MessageType::Close, 5));
  EXPECT_TRUE(queue.HasClose(kSecond));
  EXPECT_FALSE(queue.HasClose(kFirst));
  using P = std::pair<MessageType, int>;
  EXPECT_EQ(Drain(queue, kFirst), (std::vector<P>{{MessageType::KeyDown, 2}, {MessageType::KeyUp, 4}}));
  queue.Post(Make(kFirst, MessageType::Char, 6));
  // RemoveWindow drops kSecond's KeyUp and Close, so only the first window's Char remains.
  queue.RemoveWindow(kSecond);
  EXPECT_FALSE(queue.HasClose(kSecond));
  EXPECT_EQ(Drain(queue), (std::vector<P>{{MessageType::Char, 6}}));
}

TEST(MessageQueueTest, AFullQueueRefusesAndWrapsAround) {
  MessageQueue queue;
  // Three rounds, because after the first one the ring's start has moved and both the fill and the
  // takes run across the end of the storage.
  for (std::size_t round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < MessageQueue::kCapacity; ++i) {
      // Odd i go to kFirst and even i to kSecond, so the two windows alternate and each gets half
      // the slots.
      ASSERT_TRUE(queue.Post(Make(i % 2 ? kFirst : kSecond, MessageType::KeyDown, static_cast<int>(i))));
    }
    EXPECT_FALSE(queue.Post(Make(kFirst, MessageType::KeyDown, -1)));
    // A move merges into a move only; after a key-down it needs a slot too.
    EXPECT_FALSE(queue.Post(Make(kFirst, MessageType::MouseMove, -1)));
    EXPECT_EQ(queue.Size(), MessageQueue::kCapacity);
    // Half taken from the middle, the rest in order from the front.
    const auto firsts = Drain(queue, kFirst);
    ASSERT_EQ(firsts.size(), MessageQueue::kCapacity / 2);
    // kFirst received the odd numbers, from 1 up to kCapacity - 1.
    EXPECT_EQ(firsts.front().second, 1);
    EXPECT_EQ(firsts.back().second, static_cast<int>(MessageQueue::kCapacity) - 1);
    // The slots freed by the takes let Post succeed again.
    ASSERT_TRUE(queue.Post(Make(kFirst, MessageType::KeyUp, 7)));  // after the wrap
    const auto rest = Drain(queue);
    // What remains is kSecond's even numbers starting at 0, then the KeyUp numbered 7, which comes
    // last because it was posted after them.
    ASSERT_EQ(rest.size(), MessageQueue::kCapacity / 2 + 1);
    EXPECT_EQ(rest.front().second, 0);
    EXPECT_EQ(rest.back().second, 7);
  }
}

}  // namespace
