/*
 * Test helpers that drive an app::Window through platform::ScriptedWindowSystem. The msg functions
 * build platform::Message values, and CountingWindow tallies the window's activation and creation
 * callbacks. ScriptedWindowTest creates an 800 x 600 window at (40, 30) before each test. Send
 * stamps each message with the window's handle, posts it and pumps the queue dry, so every effect
 * of the messages is visible when it returns; input reaches the RecordingInputListener through
 * InputWin32.
 */
#pragma once
// The engine's window over the scripted window system: messages posted by the test go
// through the real queue, snapshot and window procedure to a real input back end.

#include <gtest/gtest.h>

#include <initializer_list>

#include "Core/App/Window.h"
#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Input/InputWin32.h"
#include "Platform/Window/MessagePump.h"
#include "Platform/Window/ScriptedWindowSystem.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/RecordingInputListener.h"

namespace test {

namespace msg {
using platform::Message;
using platform::MessageType;

// Only the type is set; every other field keeps Message's defaults.
inline Message Of(MessageType type) {
  Message m;
  m.type = type;
  return m;
}
inline Message KeyDown(int key, int sideKey = 0, bool repeat = false) {
  Message m = Of(MessageType::KeyDown);
  m.key = key;
  m.sideKey = sideKey;
  m.repeat = repeat;
  return m;
}
inline Message KeyUp(int key, int sideKey = 0) {
  Message m = Of(MessageType::KeyUp);
  m.key = key;
  m.sideKey = sideKey;
  return m;
}
inline Message Char(char32_t c) {
  Message m = Of(MessageType::Char);
  // The character's code point travels in the key field.
  m.key = static_cast<std::int32_t>(c);
  return m;
}
inline Message Mouse(MessageType type, int x, int y, platform::MouseButton button = platform::MouseButton::None) {
  Message m = Of(type);
  m.x = x;
  m.y = y;
  m.button = button;
  return m;
}
inline Message Wheel(int delta, int x, int y) {
  // Wheel messages always carry MouseButton::None.
  Message m = Mouse(MessageType::MouseWheel, x, y);
  m.wheelDelta = delta;
  return m;
}
inline Message Activate(bool active) {
  Message m = Of(MessageType::Activate);
  m.active = active;
  return m;
}
inline Message Size(bool minimised) {
  Message m = Of(MessageType::Size);
  m.minimised = minimised;
  return m;
}
inline Message Moved(int x, int y, bool normal) {
  Message m = Of(MessageType::Move);
  m.x = x;
  m.y = y;
  m.normal = normal;
  return m;
}
}  // namespace msg

// Counts the activation callbacks.
class CountingWindow : public app::Window {
 public:
  explicit CountingWindow(input::InputWin32* input) : Window(input, false, false, true) {}
  int activations = 0;
  int deactivations = 0;
  int created = 0;
  using Window::Finish;

 protected:
  void OnActivate() override { ++activations; }
  void OnDeactivate() override { ++deactivations; }
  void OnCreated() override { ++created; }
};

class ScriptedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    // A failed creation ends SetUp with a fatal failure, and gtest then skips the test body.
    ASSERT_EQ(window.Create({40, 30}, {800, 600}, true, L"Game", {&system, false}), QS_OK);
  }
  // Drops every registered singleton, so the next test makes its own.
  void TearDown() override { base::SingletoneRegistry::DestroyAll(); }

  // Queues the messages for the window and dispatches every waiting one.
  void Send(std::initializer_list<platform::Message> messages) {
    for (platform::Message m : messages) {
      m.window = window.GetHandle();
      // A failed post returns from Send alone, leaving the rest unsent and unpumped, while the
      // test goes on with the failure recorded.
      ASSERT_TRUE(platform::PostMessage(m));
    }
    // Keeps pumping until PumpOne reports that nothing is waiting.
    while (window.GetHandle()->PumpOne()) {
    }
  }
  // Dereferences the system's record for the window without a check, so it relies on Create in
  // SetUp having succeeded.
  const platform::ScriptedWindowSystem::WindowRecord& Record() { return *system.Record(window.GetHandle()); }

  // Members are built in this order and destroyed in reverse. The input refers to the listener and
  // the window to the input, so each one outlives what uses it.
  FakeSystem fakeSystem;
  platform::ScriptedWindowSystem system;
  RecordingInputListener listener;
  input::InputWin32 input{&listener, nullptr};
  CountingWindow window{&input};
};

}  // namespace test
