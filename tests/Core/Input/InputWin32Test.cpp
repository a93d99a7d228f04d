/*
 * Tests the Win32 input layer through a scripted window fixture: Send feeds window messages to
 * `input`, the InputWin32 under test, and `listener` records every event it forwards as a string
 * such as "key down 97". Key and button states are read back with GetKeyState and GetButtonState,
 * both after messages and after Update, which advances the per-frame states. Two tests build
 * InputWin32 directly, one for the static tables between virtual keys and engine codes and one for
 * the point converter and the null listener.
 */
#include <gtest/gtest.h>

#include "tests/support/ScriptedWindow.h"

namespace {

using platform::MessageType;
using platform::MouseButton;
namespace vk = platform::vk;
namespace msg = test::msg;
using Events = std::vector<std::string>;

using InputWin32Test = test::ScriptedWindowTest;

TEST_F(InputWin32Test, KeyStatesStepWithEachUpdate) {
  enum Action { Down, Up, Update };
  struct Step {
    Action action;
    std::int32_t state;  // of the key after the action
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // A key-down sets state 1. Update turns 1 into 2 while the key is held, or into 0 if it was
  // released before the update. A release seen at state 2 leaves it at 2 until the next Update
  // gives 3, and the one after gives 0.
  const Case cases[] = {
      // The key-down handler updates first, and the snapshot already has the key down.
      {"held", {{Down, 1}, {Update, 2}, {Update, 2}, {Up, 2}, {Update, 3}, {Update, 0}}},
      {"tapped between two updates", {{Down, 1}, {Up, 1}, {Update, 0}}},
      {"pressed again once released", {{Down, 1}, {Update, 2}, {Up, 2}, {Update, 3}, {Down, 1}, {Up, 1}, {Update, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // The step index is traced as well as the case name, so a failure names the exact action.
      SCOPED_TRACE(i);
      switch (c.steps[i].action) {
        case Down: Send({msg::KeyDown('K')}); break;
        case Up: Send({msg::KeyUp('K')}); break;
        case Update: EXPECT_EQ(input.Update(), QS_OK); break;
      }
      EXPECT_EQ(input.GetKeyState('K'), c.steps[i].state);
    }
  }
}

// Messages whose third argument is true are auto-repeats: they bring no further key-down, but each
// of their character messages still gives a char event, and the Update between makes no
// difference.
TEST_F(InputWin32Test, AutoRepeatGivesOneKeyDownAndRepeatedCharacters) {
  Send({msg::KeyDown('A'), msg::Char(U'a')});
  input.Update();  // a frame
  Send({msg::KeyDown('A', 0, true), msg::Char(U'a'), msg::KeyDown('A', 0, true), msg::Char(U'a')});
  Send({msg::KeyUp('A')});
  EXPECT_EQ(listener.events, (Events{"key down 97", "char 97", "char 97", "char 97", "key up 97"}));
}

TEST_F(InputWin32Test, KeysArriveAsEngineCodes) {
  struct Case {
    const char* name;
    int key;
    int sideKey;
    int code;
  };
  // Letters arrive as their lower-case code (97 for 'A'), and keys with their own codes map as
  // listed. Keys without a code still reach the listener, with code 0.
  const Case cases[] = {
      {"A", 'A', 0, 97},
      {"Return, also the keypad Enter", vk::Return, 0, 271},
      {"F15", vk::F1 + 14, 0, 296},
      {"keypad 0", vk::Numpad0, 0, 256},
      {"Delete", vk::Delete, 0, 127},
      {"the ';:' key", vk::Oem1, 0, 59},
      // The generic Shift, Ctrl and Alt have no code; the side keys only set the snapshot.
      {"left Shift", vk::Shift, vk::LShift, 0},
      {"right Ctrl", vk::Control, vk::RControl, 0},
      {"left Alt", vk::Menu, vk::LMenu, 0},
      {"a key without a code", vk::Apps, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener.events.clear();
    // The second argument is the side-specific virtual key that goes with a generic Shift, Ctrl or
    // Alt message.
    Send({msg::KeyDown(c.key, c.sideKey), msg::KeyUp(c.key, c.sideKey)});
    const std::string code = std::to_string(c.code);
    EXPECT_EQ(listener.events, (Events{"key down " + code, "key up " + code}));
  }
}

// Some virtual keys serve several codes: 13 and 271 both give Return, and 58 and 59 both give
// Oem1. The reverse lookup returns 271 and 59, the larger code of each pair.
TEST(InputWin32CodeTableTest, TheReverseTableKeepsTheLargestCode) {
  using input::InputWin32;
  struct Case {
    int code;
    int virtualKey;
  };
  // Both directions agree where a virtual key has one code; where it has several, the
  // reverse gives the last one.
  for (const Case& c : {Case{97, 'A'}, Case{256, vk::Numpad0}, Case{296, vk::F1 + 14}, Case{304, vk::LShift},
                        Case{303, vk::RShift}, Case{307, vk::LMenu}, Case{308, vk::RMenu}, Case{317, vk::Snapshot}}) {
    EXPECT_EQ(InputWin32::VirtualKeyOfCode(c.code), c.virtualKey) << c.code;
    EXPECT_EQ(InputWin32::CodeOfVirtualKey(c.virtualKey), c.code) << c.code;
  }
  EXPECT_EQ(InputWin32::VirtualKeyOfCode(13), vk::Return);
  EXPECT_EQ(InputWin32::VirtualKeyOfCode(271), vk::Return);
  EXPECT_EQ(InputWin32::CodeOfVirtualKey(vk::Return), 271);
  EXPECT_EQ(InputWin32::VirtualKeyOfCode(58), vk::Oem1);
  EXPECT_EQ(InputWin32::CodeOfVirtualKey(vk::Oem1), 59);
  // Zero and values outside either table map to 0: codes 272 and 324 have no key, and 256 is past
  // the virtual-key range.
  EXPECT_EQ(InputWin32::CodeOfVirtualKey(0), 0);
  EXPECT_EQ(InputWin32::VirtualKeyOfCode(272), 0);
  EXPECT_EQ(InputWin32::VirtualKeyOfCode(324), 0);
  EXPECT_EQ(InputWin32::CodeOfVirtualKey(256), 0);
}

TEST_F(InputWin32Test, VirtualKeysOutsideTheTableAreIgnored) {
  // Negative and too-large virtual keys are dropped: calling KeyDown and KeyUp directly still
  // returns QS_OK, the state stays 0 and no event is sent.
  for (int key : {-1, 256, 300, 0x7FFFFFFF}) {
    SCOPED_TRACE(key);
    Send({msg::KeyDown(key), msg::KeyUp(key)});
    EXPECT_EQ(input.KeyDown(key), QS_OK);
    EXPECT_EQ(input.KeyUp(key), QS_OK);
    EXPECT_EQ(input.GetKeyState(key), 0);
  }
  EXPECT_TRUE(listener.events.empty());
}

TEST_F(InputWin32Test, ButtonStatesAndWhatAMoveMeans) {
  struct Step {
    platform::Message message;
    std::int32_t leftState;
    const char* event;
  };
  // The left button is button 1. A plain press gives state 1 and makes moves report "drag"; a
  // double click gives state 4 and moves report "move", though the button is held. Negative window
  // coordinates pass through unchanged.
  const Step steps[] = {
      {msg::Mouse(MessageType::ButtonDown, 10, 20, MouseButton::Left), 1, "down 1 @ 10,20"},
      {msg::Mouse(MessageType::MouseMove, 11, 20), 1, "drag @ 11,20"},
      {msg::Mouse(MessageType::ButtonUp, 11, 20, MouseButton::Left), 0, "up 1 @ 11,20"},
      {msg::Mouse(MessageType::DoubleClick, 11, 20, MouseButton::Left), 4, "double 1 @ 11,20"},
      {msg::Mouse(MessageType::MouseMove, 12, 21), 4, "move @ 12,21"},  // held after a double click
      {msg::Mouse(MessageType::ButtonUp, 12, 21, MouseButton::Left), 0, "up 1 @ 12,21"},
      {msg::Mouse(MessageType::MouseMove, -3, 5), 0, "move @ -3,5"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.event);
    listener.events.clear();
    Send({step.message});
    EXPECT_EQ(listener.events, (Events{step.event}));
    EXPECT_EQ(input.GetButtonState(1), step.leftState);
  }
  listener.events.clear();
  // The right button is reported as button 3. The middle-button press that follows gives no event,
  // and button 3 is 0 again after its release.
  Send({msg::Mouse(MessageType::ButtonDown, 1, 2, MouseButton::Right), msg::Mouse(MessageType::MouseMove, 3, 4),
        msg::Mouse(MessageType::ButtonUp, 3, 4, MouseButton::Right),
        msg::Mouse(MessageType::ButtonDown, 3, 4, MouseButton::Middle)});
  EXPECT_EQ(listener.events, (Events{"down 3 @ 1,2", "drag @ 3,4", "up 3 @ 3,4"}));
  EXPECT_EQ(input.GetButtonState(3), 0);
}

TEST_F(InputWin32Test, WheelDeltaKeepsItsSignAndThePointer) {
  // The delta is passed on raw, not divided into notches.
  Send({msg::Wheel(120, 5, 6), msg::Wheel(-240, 7, 8)});
  EXPECT_EQ(listener.events, (Events{"wheel 120 @ 5,6", "wheel -240 @ 7,8"}));
}

TEST_F(InputWin32Test, CharactersAreWholeCodePoints) {
  // A code point above U+FFFF still arrives as a single char event with its full value.
  Send({msg::Char(U'\u00E9'), msg::Char(U'\U0001F600')});
  EXPECT_EQ(listener.events, (Events{"char 233", "char 128512"}));
}

TEST_F(InputWin32Test, HoldingTheRightButtonWritesNoLogLines) {
  Send({msg::Mouse(MessageType::ButtonDown, 1, 1, MouseButton::Right)});
  const std::string before = fakeSystem.debugOutput;
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(input.Update(), QS_OK);
  EXPECT_EQ(fakeSystem.debugOutput, before);
  // Mouse buttons have key states that step with Update like keys, reaching 2 while held, and
  // holding one does not log each frame.
  EXPECT_EQ(input.GetKeyState(vk::RButton), 2);
}

TEST(InputWin32ConverterTest, MousePointsAreConvertedToDesignCoordinates) {
  test::RecordingInputListener listener;
  // The converter maps window (30,40) to (20,18) and (31,40) to (20.5,18), which fits adding the
  // offset and then halving: (30+10)*0.5 and (40-4)*0.5. The wheel point (-10,4) becomes (0,0).
  test::ScalingConverter converter(0.5f, {10.0f, -4.0f});
  input::InputWin32 input(&listener, &converter);
  input.MouseDown({30.0f, 40.0f}, 1);
  input.MouseMove({31.0f, 40.0f});
  input.MouseWheel({-10.0f, 4.0f}, -120);
  EXPECT_EQ(listener.events, (Events{"down 1 @ 20,18", "drag @ 20.5,18", "wheel -120 @ 0,0"}));
  // GetMousePosition holds the last converted point, here the wheel's.
  EXPECT_FLOAT_EQ(input.GetMousePosition().x, 0.0f);

  // Without a converter the window point is taken as it is; without a listener nothing is called.
  input::InputWin32 plain(nullptr, nullptr);
  // MouseUp with no earlier press and no listener still succeeds, and the raw point is kept as the
  // position.
  EXPECT_EQ(plain.MouseUp({3.0f, 4.0f}, 1), QS_OK);
  EXPECT_FLOAT_EQ(plain.GetMousePosition().y, 4.0f);
  EXPECT_EQ(plain.KeyDown('A'), QS_OK);
}

}  // namespace
