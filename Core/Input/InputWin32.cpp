#include "Core/Input/InputWin32.h"

namespace input {
namespace {

using CodeTable = std::array<std::int32_t, InputWin32::kKeyCodeCount>;
using VirtualKeyTable = std::array<std::int32_t, InputWin32::kVirtualKeyCount>;

// The virtual key of each engine key code; 0 where a code has none.
constexpr CodeTable MakeVirtualKeyByCode() {
  CodeTable t{};
  for (int same : {8, 9, 12, 13, 19, 27, 32}) t[same] = same;
  for (int i = 0; i < 10; ++i) t[48 + i] = 48 + i;  // digits
  t[58] = t[59] = 186;                                // colon, semicolon
  for (int i = 0; i < 26; ++i) t[97 + i] = 65 + i;    // letters
  t[127] = 46;                                        // delete
  for (int i = 0; i < 10; ++i) t[256 + i] = 96 + i;   // keypad digits
  t[266] = 110;                                       // keypad period, divide, multiply, minus, plus
  t[267] = 111;
  t[268] = 106;
  t[269] = 109;
  t[270] = 107;
  t[271] = 13;  // keypad enter
  t[273] = 38;  // up, down, right, left
  t[274] = 40;
  t[275] = 39;
  t[276] = 37;
  t[277] = 45;  // insert, home, end, page up, page down
  t[278] = 36;
  t[279] = 35;
  t[280] = 33;
  t[281] = 34;
  for (int i = 0; i < 15; ++i) t[282 + i] = 112 + i;  // F1 to F15
  t[300] = 144;                                       // num lock, caps lock, scroll lock
  t[301] = 20;
  t[302] = 145;
  t[303] = 161;  // right shift, left shift
  t[304] = 160;
  t[305] = 163;  // right ctrl, left ctrl
  t[306] = 162;
  t[307] = 164;  // left alt, right alt
  t[308] = 165;
  t[311] = 91;  // left and right windows keys
  t[312] = 92;
  t[315] = 47;  // help, print, system request
  t[316] = 42;
  t[317] = 44;
  return t;
}

// The reverse, filled in increasing code order: a virtual key shared by several codes keeps
// the largest (Return gives 271, the keypad enter; the ';:' key gives 59).
constexpr VirtualKeyTable MakeCodeByVirtualKey(const CodeTable& byCode) {
  VirtualKeyTable t{};
  for (int code = 0; code < InputWin32::kKeyCodeCount; ++code) {
    if (byCode[code] != 0) t[byCode[code]] = code;
  }
  return t;
}

constexpr CodeTable kVirtualKeyByCode = MakeVirtualKeyByCode();
constexpr VirtualKeyTable kCodeByVirtualKey = MakeCodeByVirtualKey(kVirtualKeyByCode);

bool IsVirtualKey(int virtualKey) { return virtualKey >= 0 && virtualKey < InputWin32::kVirtualKeyCount; }

}  // namespace

InputWin32::InputWin32(InputListener* listener, CoordConverter* converter)
    : mListener(listener), mConverter(converter) {}

std::int32_t InputWin32::CodeOfVirtualKey(int virtualKey) {
  return IsVirtualKey(virtualKey) ? kCodeByVirtualKey[static_cast<std::size_t>(virtualKey)] : 0;
}

std::int32_t InputWin32::VirtualKeyOfCode(int code) {
  return code >= 0 && code < kKeyCodeCount ? kVirtualKeyByCode[static_cast<std::size_t>(code)] : 0;
}

std::int32_t InputWin32::GetKeyState(int virtualKey) const {
  return IsVirtualKey(virtualKey) ? mKeyStates[static_cast<std::size_t>(virtualKey)] : kKeyUp;
}

std::int32_t InputWin32::GetButtonState(int button) const {
  return button >= 0 && button < static_cast<int>(mButtonStates.size()) ? mButtonStates[static_cast<std::size_t>(button)]
                                                                       : kButtonUp;
}

QSResultEnum InputWin32::Update() {
  if (!platform::GetKeyboardState(mKeyboardState)) return QS_FAIL;
  for (std::size_t key = 0; key < mKeyStates.size(); ++key) {
    std::int32_t& state = mKeyStates[key];
    if (mKeyboardState[key] & 0x80) {
      state = (state == kKeyPressed || state == kKeyHeld) ? kKeyHeld : kKeyPressed;
    } else {
      // A key pressed and released between two updates goes from pressed straight to up.
      state = state == kKeyHeld ? kKeyReleased : kKeyUp;
    }
  }
  return QS_OK;
}

QSResultEnum InputWin32::KeyDown(int virtualKey) {
  if (!IsVirtualKey(virtualKey)) return QS_OK;
  Update();
  // An auto-repeat finds the key held and reports no second key-down.
  if (mKeyStates[static_cast<std::size_t>(virtualKey)] == kKeyPressed && mListener) {
    return mListener->OnKeyDown(CodeOfVirtualKey(virtualKey));
  }
  return QS_OK;
}

QSResultEnum InputWin32::KeyUp(int virtualKey) {
  if (!IsVirtualKey(virtualKey) || !mListener) return QS_OK;
  return mListener->OnKeyUp(CodeOfVirtualKey(virtualKey));
}

QSResultEnum InputWin32::Character(wchar_t character) { return mListener ? mListener->OnChar(character) : QS_OK; }

void InputWin32::SetPosition(const math::Vector2& point) {
  if (mConverter) {
    mConverter->ScreenToGame(mMousePosition, point);
  } else {
    mMousePosition = point;
  }
}

void InputWin32::SetButton(const math::Vector2& point, int button, std::int32_t state) {
  SetPosition(point);
  if (button >= 0 && button < static_cast<int>(mButtonStates.size())) mButtonStates[static_cast<std::size_t>(button)] = state;
}

QSResultEnum InputWin32::MouseDown(const math::Vector2& point, int button) {
  SetButton(point, button, kButtonDown);
  return mListener ? mListener->OnMouseDown(&mMousePosition, button) : QS_OK;
}

QSResultEnum InputWin32::MouseUp(const math::Vector2& point, int button) {
  SetButton(point, button, kButtonUp);
  return mListener ? mListener->OnMouseUp(&mMousePosition, button) : QS_OK;
}

QSResultEnum InputWin32::MouseDoubleClick(const math::Vector2& point, int button) {
  SetButton(point, button, kButtonDoubleClicked);
  return mListener ? mListener->OnMouseDoubleClick(&mMousePosition, button) : QS_OK;
}

QSResultEnum InputWin32::MouseMove(const math::Vector2& point) {
  SetPosition(point);
  if (!mListener) return QS_OK;
  // States 1 and 2 drag; a button held after a double click (state 4) does not.
  for (std::int32_t state : mButtonStates) {
    if (state == 1 || state == 2) return mListener->OnMouseDrag(&mMousePosition);
  }
  return mListener->OnMouseMove(&mMousePosition);
}

QSResultEnum InputWin32::MouseWheel(const math::Vector2& point, int delta) {
  SetPosition(point);
  return mListener ? mListener->OnMouseWheel(&mMousePosition, delta) : QS_OK;
}

}  // namespace input
