#pragma once
// The keyboard and mouse back end. The window procedure hands it the window's key, text
// and mouse messages; it keeps key and button states, converts mouse points to design
// coordinates and calls its listener. On Linux it reads the key-state snapshot of the
// platform's message queue, which is updated as each message is dispatched.

#include <array>
#include <cstdint>

#include "Core/Base/Result.h"
#include "Core/Input/CoordConverter.h"
#include "Core/Input/InputListener.h"
#include "Core/Math/Vector2.h"
#include "Platform/Window/MessagePump.h"

namespace input {

class InputWin32 {
 public:
  static constexpr int kVirtualKeyCount = 256;
  static constexpr int kKeyCodeCount = 324;

  // Key states.
  static constexpr std::int32_t kKeyUp = 0;
  static constexpr std::int32_t kKeyPressed = 1;  // went down since the previous update
  static constexpr std::int32_t kKeyHeld = 2;
  static constexpr std::int32_t kKeyReleased = 3;  // went up since the previous update
  // Button states (index 1 left, 3 right).
  static constexpr std::int32_t kButtonUp = 0;
  static constexpr std::int32_t kButtonDown = 1;
  static constexpr std::int32_t kButtonDoubleClicked = 4;

  // Neither is owned; either may be null (no events, points unconverted).
  InputWin32(InputListener* listener, CoordConverter* converter);

  // Takes the key-state snapshot and steps every key's state. Once per frame, and at the
  // start of every key-down.
  QSResultEnum Update();

  // From the window's key messages. A virtual key outside 0..255 is ignored.
  QSResultEnum KeyDown(int virtualKey);
  QSResultEnum KeyUp(int virtualKey);
  // From the window's character message, which follows the key-down that made it.
  QSResultEnum Character(wchar_t character);

  // Mouse messages; `point` in window coordinates. They return the listener's result.
  QSResultEnum MouseDown(const math::Vector2& point, int button);
  QSResultEnum MouseUp(const math::Vector2& point, int button);
  QSResultEnum MouseDoubleClick(const math::Vector2& point, int button);
  QSResultEnum MouseMove(const math::Vector2& point);
  QSResultEnum MouseWheel(const math::Vector2& point, int delta);

  // 0 for a key outside 0..255.
  std::int32_t GetKeyState(int virtualKey) const;
  // 0 for a button outside 0..3.
  std::int32_t GetButtonState(int button) const;
  const math::Vector2& GetMousePosition() const { return mMousePosition; }

  // The engine key code of a virtual key (0 when it has none, or out of range), and the
  // virtual key of an engine key code.
  static std::int32_t CodeOfVirtualKey(int virtualKey);
  static std::int32_t VirtualKeyOfCode(int code);

 private:
  void SetPosition(const math::Vector2& point);
  void SetButton(const math::Vector2& point, int button, std::int32_t state);

  InputListener* mListener;
  CoordConverter* mConverter;
  math::Vector2 mMousePosition;
  std::array<std::int32_t, 4> mButtonStates{};
  std::array<std::int32_t, kVirtualKeyCount> mKeyStates{};
  platform::KeyboardState mKeyboardState{};
};

}  // namespace input
