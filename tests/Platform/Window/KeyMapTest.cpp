/*
 * Table-driven check of VirtualKeyFromSdl, which turns an SDL keycode and scancode into a virtual
 * key and, for Shift, Ctrl and Alt, a left or right side key. A Latin letter comes from the
 * layout's keycode, while a letter of another script falls back to the scancode's position.
 * Keypad, function, editing and punctuation keys map to their own virtual keys. A key with no
 * virtual key, or a scancode outside SDL's table, gives zero for both fields.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>

#include "Platform/Window/KeyMap.h"
#include "Platform/Window/Message.h"

namespace {

namespace vk = platform::vk;

TEST(KeyMapTest, SdlKeysBecomeVirtualKeys) {
  // One row of the table holds the SDL input and the expected key and sideKey, where zero means
  // none.
  struct Case {
    const char* name;
    SDL_Keycode keycode;
    std::int32_t scancode;
    int key;
    int sideKey;
  };
  // Shift, Ctrl and Alt report the generic key with the side in sideKey, while the Windows key
  // already names its side and keeps sideKey zero. The last two rows use a negative scancode and
  // one equal to SDL_NUM_SCANCODES, which lie on either side of the table.
  const Case cases[] = {
      {"letter", SDLK_a, SDL_SCANCODE_A, 'A', 0},
      // The layout's letter decides, as on an AZERTY keyboard where 'a' sits on Q.
      {"letter of the layout", SDLK_a, SDL_SCANCODE_Q, 'A', 0},
      // A letter of another script goes by the key's place.
      {"Cyrillic letter", 0x0444, SDL_SCANCODE_A, 'A', 0},
      {"digit", SDLK_7, SDL_SCANCODE_7, '7', 0},
      {"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, vk::Return, 0},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, vk::Return, 0},
      {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, vk::Numpad0, 0},
      {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, vk::Numpad0 + 9, 0},
      {"keypad period", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, vk::Decimal, 0},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, vk::F1, 0},
      {"F15", SDLK_F15, SDL_SCANCODE_F15, vk::F1 + 14, 0},
      {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, vk::Escape, 0},
      {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, vk::Delete, 0},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, vk::Back, 0},
      {"arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, vk::Left, 0},
      {"page down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, vk::Next, 0},
      {"semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, vk::Oem1, 0},
      {"print screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, vk::Snapshot, 0},
      {"left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, vk::Shift, vk::LShift},
      {"right Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, vk::Shift, vk::RShift},
      {"left Ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, vk::Control, vk::LControl},
      {"right Ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, vk::Control, vk::RControl},
      {"left Alt", SDLK_LALT, SDL_SCANCODE_LALT, vk::Menu, vk::LMenu},
      {"right Alt", SDLK_RALT, SDL_SCANCODE_RALT, vk::Menu, vk::RMenu},
      {"left Windows", SDLK_LGUI, SDL_SCANCODE_LGUI, vk::LWin, 0},
      {"a key without a virtual key", SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0, 0},
      {"a scan code out of range", 0x0444, -5, 0, 0},
      {"a scan code past the table", 0x0444, SDL_NUM_SCANCODES, 0, 0},
  };
  for (const Case& c : cases) {
    // Each row is converted on its own, and the row's name in the failure message tells which one
    // went wrong.
    const platform::VirtualKey key = platform::VirtualKeyFromSdl(c.keycode, c.scancode);
    EXPECT_EQ(key.key, c.key) << c.name;
    EXPECT_EQ(key.sideKey, c.sideKey) << c.name;
  }
}

}  // namespace
