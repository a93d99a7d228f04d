/*
 * Tests Window on a ScriptedWindowSystem, which keeps a record per window, including its title and
 * whether it is open, and collects the messages handed to default handling. Window::Create
 * dispatches Create to the procedure, and PostMessage queues a message for a window. Either the
 * window's PumpOne or the thread's PumpOneMessage dispatches queued messages, and each key or
 * button message updates the keyboard snapshot just before the procedure runs. Destroy dispatches
 * Destroy at once and discards the window's queued messages, and DefaultWindowProc hands a message
 * on to the system.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Window/MessagePump.h"
#include "Platform/Window/ScriptedWindowSystem.h"
#include "Platform/Window/Window.h"

namespace {

using platform::Message;
using platform::MessageType;
using platform::MouseButton;
using platform::Window;
namespace vk = platform::vk;

// What the procedure saw: the message, the window's user data and the snapshot of a few keys.
struct Seen {
  MessageType type;
  int x;
  void* userData;
  // The whole keyboard snapshot, as GetKeyboardState reported it inside the procedure.
  platform::KeyboardState keys;
};
// Shared record of procedure calls, cleared by SetUp and again by tests just before the part they
// check.
std::vector<Seen>& SeenMessages() {
  static std::vector<Seen> seen;
  return seen;
}

// The procedure notes the message's type and x, the window's user data and the snapshot at the
// moment of dispatch, then returns 0.
std::intptr_t Record(Window& window, const Message& message) {
  Seen seen{message.type, message.x, window.UserData(), {}};
  platform::GetKeyboardState(seen.keys);
  SeenMessages().push_back(seen);
  return 0;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { SeenMessages().clear(); }

  // Creates a window on this fixture's system; on failure it reports the error and returns null.
  std::unique_ptr<Window> Make() {
    platform::WindowParams params;
    params.title = "test";
    params.placement = {false, 1, 2, 300, 200};
    params.procedure = &Record;
    std::string error;
    std::unique_ptr<Window> window = Window::Create(system, params, &error);
    EXPECT_NE(window, nullptr) << error;
    return window;
  }
  static Message Key(Window* window, MessageType type, int key, int sideKey = 0) {
    Message m;
    m.window = window;
    m.type = type;
    m.key = key;
    m.sideKey = sideKey;
    return m;
  }
  static Message Button(Window* window, MessageType type, MouseButton button) {
    Message m;
    m.window = window;
    m.type = type;
    m.button = button;
    return m;
  }
  // Char messages numbered through x, so the order in which they are dispatched can be read back.
  static Message Numbered(Window* window, int x) {
    Message m;
    m.window = window;
    m.type = MessageType::Char;
    m.x = x;
    return m;
  }

  // Every window in a test is made on this one system, whose records and failOpen switch the tests
  // inspect.
  platform::ScriptedWindowSystem system;
};

// Create is dispatched inside Window::Create, before SetUserData can run, so the procedure sees
// null user data. A scripted window has no SDL handle.
TEST_F(WindowTest, CreateDispatchesCreateBeforeTheWindowHasItsObject) {
  std::unique_ptr<Window> window = Make();
  window->SetUserData(this);
  ASSERT_EQ(SeenMessages().size(), 1u);
  EXPECT_EQ(SeenMessages()[0].type, MessageType::Create);
  EXPECT_EQ(SeenMessages()[0].userData, nullptr);
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(window->SdlHandle(), nullptr);
  EXPECT_EQ(system.Record(window.get())->title, "test");

  // With failOpen set, the system refuses to open a window, and Create returns null with an error.
  system.failOpen = true;
  platform::WindowParams params;
  std::string error;
  EXPECT_EQ(Window::Create(system, params, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// Each step posts one message and pumps it, and the procedure must see the snapshot with that
// message already applied. Left and right Shift are tracked apart, and generic Shift stays down
// while either side is held. A double click counts as a button down.
TEST_F(WindowTest, TheSnapshotTakesEachChangeJustBeforeTheProcedureRuns) {
  std::unique_ptr<Window> window = Make();
  Window* w = window.get();
  struct Step {
    Message message;
    std::vector<int> down;  // of the keys below, those down while the procedure runs
  };
  const int watched[] = {vk::LButton, vk::RButton, vk::MButton, vk::Shift, vk::LShift, vk::RShift, vk::Menu, vk::RMenu, 'A'};
  const Step steps[] = {
      {Key(w, MessageType::KeyDown, vk::Shift, vk::LShift), {vk::Shift, vk::LShift}},
      {Key(w, MessageType::KeyDown, vk::Shift, vk::RShift), {vk::Shift, vk::LShift, vk::RShift}},
      {Key(w, MessageType::KeyUp, vk::Shift, vk::LShift), {vk::Shift, vk::RShift}},  // Shift still held
      {Key(w, MessageType::KeyDown, 'A'), {vk::Shift, vk::RShift, 'A'}},
      {Key(w, MessageType::KeyUp, vk::Shift, vk::RShift), {'A'}},
      {Key(w, MessageType::KeyDown, vk::Menu, vk::RMenu), {'A', vk::Menu, vk::RMenu}},
      {Key(w, MessageType::KeyUp, 'A'), {vk::Menu, vk::RMenu}},
      {Key(w, MessageType::KeyUp, vk::Menu, vk::RMenu), {}},
      {Button(w, MessageType::ButtonDown, MouseButton::Left), {vk::LButton}},
      {Button(w, MessageType::DoubleClick, MouseButton::Right), {vk::LButton, vk::RButton}},
      {Button(w, MessageType::ButtonDown, MouseButton::Middle), {vk::LButton, vk::RButton, vk::MButton}},
      {Button(w, MessageType::ButtonUp, MouseButton::Left), {vk::RButton, vk::MButton}},
      {Button(w, MessageType::ButtonUp, MouseButton::Right), {vk::MButton}},
      {Key(w, MessageType::KeyDown, 1000), {vk::MButton}},  // out of range: no change
  };
  for (const Step& step : steps) {
    SeenMessages().clear();
    ASSERT_TRUE(platform::PostMessage(step.message));
    ASSERT_TRUE(window->PumpOne());
    ASSERT_EQ(SeenMessages().size(), 1u);
    std::vector<int> down;
    for (int key : watched) {
      // The test reads only the 0x80 bit of each entry as the key being down.
      if (SeenMessages()[0].keys[static_cast<std::size_t>(key)] & 0x80) down.push_back(key);
    }
    std::vector<int> expected = step.down;
    // Both lists are sorted, so the order of keys within a step does not matter.
    std::sort(expected.begin(), expected.end());
    std::sort(down.begin(), down.end());
    EXPECT_EQ(down, expected) << "message " << static_cast<int>(step.message.type) << " key " << step.message.key;
  }

  // With the last window gone, nothing is left held for the next one.
  window.reset();
  platform::KeyboardState keys;
  platform::GetKeyboardState(keys);
  // After the only window is destroyed, the middle button that was still held is no longer down.
  EXPECT_EQ(keys[vk::MButton], 0);
}

// A window's PumpOne takes that window's oldest message and the thread pump takes the oldest of
// all, so alternating them dispatches in the order 2, 1, 4, 3.
TEST_F(WindowTest, AWindowPumpsItsOwnMessagesTheThreadPumpAnyInOrder) {
  std::unique_ptr<Window> first = Make();
  std::unique_ptr<Window> second = Make();
  SeenMessages().clear();
  for (int i = 1; i <= 4; ++i) ASSERT_TRUE(platform::PostMessage(Numbered(i % 2 ? first.get() : second.get(), i)));
  // Messages 1 and 3 belong to the first window, 2 and 4 to the second.
  EXPECT_EQ(platform::QueuedMessageCount(), 4u);

  ASSERT_TRUE(second->PumpOne());  // 2
  ASSERT_TRUE(platform::PumpOneMessage());  // 1
  ASSERT_TRUE(second->PumpOne());  // 4
  EXPECT_FALSE(second->PumpOne());
  ASSERT_TRUE(platform::PumpOneMessage());  // 3
  EXPECT_FALSE(platform::PumpOneMessage());
  std::vector<int> order;
  for (const Seen& seen : SeenMessages()) order.push_back(seen.x);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 4, 3}));
}

TEST_F(WindowTest, DestroyDispatchesAtOnceAndDropsTheWindowsMessages) {
  std::unique_ptr<Window> window = Make();
  std::unique_ptr<Window> other = Make();
  ASSERT_TRUE(platform::PostMessage(Numbered(window.get(), 1)));
  ASSERT_TRUE(platform::PostMessage(Numbered(other.get(), 2)));
  SeenMessages().clear();

  window->Destroy();
  ASSERT_EQ(SeenMessages().size(), 1u);
  EXPECT_EQ(SeenMessages()[0].type, MessageType::Destroy);
  EXPECT_FALSE(window->IsOpen());
  EXPECT_FALSE(system.Record(window.get())->open);
  // Destroy removed message 1 from the queue.
  EXPECT_EQ(platform::QueuedMessageCount(), 1u);  // only the other window's
  // Posting to a destroyed window is refused.
  EXPECT_FALSE(platform::PostMessage(Numbered(window.get(), 3)));
  EXPECT_FALSE(window->PumpOne());

  window->Destroy();  // once only
  EXPECT_EQ(SeenMessages().size(), 1u);
  // The other window's message survived the destroy and is dispatched now.
  EXPECT_TRUE(platform::PumpOneMessage());
  EXPECT_EQ(SeenMessages().back().x, 2);
}

TEST_F(WindowTest, UnhandledMessagesGoToTheSystem) {
  std::unique_ptr<Window> window = Make();
  Message m = Numbered(window.get(), 9);
  // In this case DefaultWindowProc returns 0, and the scripted system records the message it was
  // given.
  EXPECT_EQ(platform::DefaultWindowProc(*window, m), 0);
  ASSERT_EQ(system.defaultHandled.size(), 1u);
  EXPECT_EQ(system.defaultHandled[0].x, 9);
}

}  // namespace
