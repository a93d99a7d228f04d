#pragma once
// The window messages of our own queue and the virtual-key numbers they carry. The numbers
// are the engine's key currency; letters and digits are their upper-case ASCII codes.

#include <cstdint>

namespace platform {

class Window;

enum class MessageType : std::uint8_t {
  Create,       // dispatched while the window is being made
  Close,        // the user (or a termination signal) asks the window to close
  Destroy,      // dispatched at once when the window is destroyed
  Activate,     // `active`: the application gained or lost the keyboard focus
  Size,         // client size in x, y; `minimised`
  Move,         // client position in x, y; `normal`: neither minimised nor maximised
  KeyDown,      // `key`, `sideKey`, `repeat`
  KeyUp,        // `key`, `sideKey`
  Char,         // `key` holds one code point
  ButtonDown,   // `button` at x, y
  ButtonUp,     // `button` at x, y
  DoubleClick,  // `button` at x, y (the second press of a double click)
  MouseMove,    // x, y
  MouseWheel,   // `wheelDelta` (120 per notch, positive away from the user) at x, y
};

enum class MouseButton : std::uint8_t { None, Left, Right, Middle };

struct Message {
  Window* window = nullptr;
  MessageType type = MessageType::MouseMove;
  MouseButton button = MouseButton::None;
  bool repeat = false;
  bool active = false;
  bool minimised = false;
  bool normal = true;
  std::int32_t key = 0;      // virtual key (0..255), or a code point for Char
  std::int32_t sideKey = 0;  // for Shift, Ctrl and Alt: the left or right virtual key, else 0
  std::int32_t x = 0;        // point, position or size, in client pixels
  std::int32_t y = 0;
  std::int32_t wheelDelta = 0;
};

// Virtual keys and mouse-button keys of the key-state snapshot.
namespace vk {
inline constexpr int LButton = 1;
inline constexpr int RButton = 2;
inline constexpr int MButton = 4;
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Clear = 12;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18;  // Alt
inline constexpr int Pause = 19;
inline constexpr int Capital = 20;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Prior = 33;
inline constexpr int Next = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Print = 42;
inline constexpr int Snapshot = 44;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int Help = 47;
inline constexpr int Digit0 = 48;  // '0' .. '9'
inline constexpr int LetterA = 65;  // 'A' .. 'Z'
inline constexpr int LWin = 91;
inline constexpr int RWin = 92;
inline constexpr int Apps = 93;
inline constexpr int Numpad0 = 96;  // .. Numpad9 = 105
inline constexpr int Multiply = 106;
inline constexpr int Add = 107;
inline constexpr int Subtract = 109;
inline constexpr int Decimal = 110;
inline constexpr int Divide = 111;
inline constexpr int F1 = 112;  // .. F24 = 135
inline constexpr int NumLock = 144;
inline constexpr int Scroll = 145;
inline constexpr int LShift = 160;
inline constexpr int RShift = 161;
inline constexpr int LControl = 162;
inline constexpr int RControl = 163;
inline constexpr int LMenu = 164;
inline constexpr int RMenu = 165;
inline constexpr int Oem1 = 186;  // ';:'
inline constexpr int OemPlus = 187;
inline constexpr int OemComma = 188;
inline constexpr int OemMinus = 189;
inline constexpr int OemPeriod = 190;
inline constexpr int Oem2 = 191;  // '/?'
inline constexpr int Oem3 = 192;  // '`~'
inline constexpr int Oem4 = 219;  // '['
inline constexpr int Oem5 = 220;  // '\'
inline constexpr int Oem6 = 221;  // ']'
inline constexpr int Oem7 = 222;  // quote
inline constexpr int Oem102 = 226;  // the extra key beside left Shift
}  // namespace vk

}  // namespace platform
