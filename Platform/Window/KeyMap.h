#pragma once
// SDL key events to virtual keys: a table lookup by key code where the code is a character
// of the layout (letters, digits, punctuation), else by the key's position (scan code).

#include <cstdint>

namespace platform {

struct VirtualKey {
  int key = 0;      // 0 when the key has none
  int sideKey = 0;  // the left or right virtual key of Shift, Ctrl and Alt, else 0
};

VirtualKey VirtualKeyFromSdl(std::int32_t keycode, std::int32_t scancode);

}  // namespace platform
