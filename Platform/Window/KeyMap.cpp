/*
 * Converts an SDL key event into a virtual key using two tables built at compile time. One table
 * is indexed by ASCII character and the other by SDL scan code; each entry holds a virtual key
 * and, for Shift, Ctrl and Alt, a side key. VirtualKeyFromSdl tries the character table first,
 * treating the SDL key code as a character. It falls back to the scan-code table only when that
 * finds nothing. Only the scan-code table fills in side keys, so a key found by character always
 * has side key 0.
 */
#include "Platform/Window/KeyMap.h"

#include <SDL2/SDL_keyboard.h>

#include <array>

#include "Platform/Window/Message.h"

namespace platform {
namespace {

// A key of 0 means no virtual key. Every vk value used here is at most 226, so one byte holds it.
struct Entry {
  std::uint8_t key = 0;
  std::uint8_t sideKey = 0;
};

using CharTable = std::array<Entry, 128>;
using ScancodeTable = std::array<Entry, SDL_NUM_SCANCODES>;

// The lambda indexes through unsigned char, so every ASCII character lands in slots 0..127;
// characters never set keep {0, 0}.
constexpr CharTable MakeCharTable() {
  CharTable t{};
  auto set = [&t](char c, int key) { t[static_cast<unsigned char>(c)].key = static_cast<std::uint8_t>(key); };
  // Both cases give the upper-case code: 'c' and 'C' both map to 65 + 2 = 67.
  for (char c = 'a'; c <= 'z'; ++c) set(c, vk::LetterA + (c - 'a'));
  for (char c = 'A'; c <= 'Z'; ++c) set(c, vk::LetterA + (c - 'A'));
  for (char c = '0'; c <= '9'; ++c) set(c, vk::Digit0 + (c - '0'));
  set('\b', vk::Back);
  set('\t', vk::Tab);
  set('\r', vk::Return);
  set('\x1B', vk::Escape);
  set(' ', vk::Space);
  set('\x7F', vk::Delete);
  // The two characters on each US punctuation key share one virtual key: ';' and ':' both map to
  // Oem1 (186), whatever the layout puts where.
  for (char c : {';', ':'}) set(c, vk::Oem1);
  for (char c : {'=', '+'}) set(c, vk::OemPlus);
  for (char c : {',', '<'}) set(c, vk::OemComma);
  for (char c : {'-', '_'}) set(c, vk::OemMinus);
  for (char c : {'.', '>'}) set(c, vk::OemPeriod);
  for (char c : {'/', '?'}) set(c, vk::Oem2);
  for (char c : {'`', '~'}) set(c, vk::Oem3);
  for (char c : {'[', '{'}) set(c, vk::Oem4);
  for (char c : {'\\', '|'}) set(c, vk::Oem5);
  for (char c : {']', '}'}) set(c, vk::Oem6);
  for (char c : {'\'', '"'}) set(c, vk::Oem7);
  return t;
}

constexpr ScancodeTable MakeScancodeTable() {
  ScancodeTable t{};
  auto set = [&t](int scancode, int key, int side = 0) {
    t[scancode] = Entry{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(side)};
  };
  // This relies on SDL numbering the A..Z scan codes consecutively. SDL puts 1..9 before 0, so i =
  // 0 maps SDL_SCANCODE_1 to Digit0 + 1 = 49, and 0 is set on its own below.
  for (int i = 0; i < 26; ++i) set(SDL_SCANCODE_A + i, vk::LetterA + i);
  for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_1 + i, vk::Digit0 + 1 + i);
  set(SDL_SCANCODE_0, vk::Digit0);
  set(SDL_SCANCODE_RETURN, vk::Return);
  set(SDL_SCANCODE_ESCAPE, vk::Escape);
  set(SDL_SCANCODE_BACKSPACE, vk::Back);
  set(SDL_SCANCODE_TAB, vk::Tab);
  set(SDL_SCANCODE_SPACE, vk::Space);
  set(SDL_SCANCODE_MINUS, vk::OemMinus);
  set(SDL_SCANCODE_EQUALS, vk::OemPlus);
  set(SDL_SCANCODE_LEFTBRACKET, vk::Oem4);
  set(SDL_SCANCODE_RIGHTBRACKET, vk::Oem6);
  set(SDL_SCANCODE_BACKSLASH, vk::Oem5);
  set(SDL_SCANCODE_NONUSHASH, vk::Oem5);
  set(SDL_SCANCODE_SEMICOLON, vk::Oem1);
  set(SDL_SCANCODE_APOSTROPHE, vk::Oem7);
  set(SDL_SCANCODE_GRAVE, vk::Oem3);
  set(SDL_SCANCODE_COMMA, vk::OemComma);
  set(SDL_SCANCODE_PERIOD, vk::OemPeriod);
  set(SDL_SCANCODE_SLASH, vk::Oem2);
  set(SDL_SCANCODE_NONUSBACKSLASH, vk::Oem102);
  set(SDL_SCANCODE_CAPSLOCK, vk::Capital);
  for (int i = 0; i < 12; ++i) set(SDL_SCANCODE_F1 + i, vk::F1 + i);
  // F13..F24 continue after F12: SDL_SCANCODE_F13 maps to 112 + 12 = 124, and F24 to 135.
  for (int i = 0; i < 12; ++i) set(SDL_SCANCODE_F13 + i, vk::F1 + 12 + i);
  set(SDL_SCANCODE_PRINTSCREEN, vk::Snapshot);
  set(SDL_SCANCODE_SYSREQ, vk::Snapshot);
  set(SDL_SCANCODE_SCROLLLOCK, vk::Scroll);
  set(SDL_SCANCODE_PAUSE, vk::Pause);
  set(SDL_SCANCODE_INSERT, vk::Insert);
  set(SDL_SCANCODE_HOME, vk::Home);
  set(SDL_SCANCODE_PAGEUP, vk::Prior);
  set(SDL_SCANCODE_DELETE, vk::Delete);
  set(SDL_SCANCODE_END, vk::End);
  set(SDL_SCANCODE_PAGEDOWN, vk::Next);
  set(SDL_SCANCODE_RIGHT, vk::Right);
  set(SDL_SCANCODE_LEFT, vk::Left);
  set(SDL_SCANCODE_DOWN, vk::Down);
  set(SDL_SCANCODE_UP, vk::Up);
  set(SDL_SCANCODE_NUMLOCKCLEAR, vk::NumLock);
  set(SDL_SCANCODE_KP_DIVIDE, vk::Divide);
  set(SDL_SCANCODE_KP_MULTIPLY, vk::Multiply);
  set(SDL_SCANCODE_KP_MINUS, vk::Subtract);
  set(SDL_SCANCODE_KP_PLUS, vk::Add);
  set(SDL_SCANCODE_KP_ENTER, vk::Return);  // the keypad Enter is a Return, as on the main block
  // The keypad follows the same 1..9-then-0 order: SDL_SCANCODE_KP_1 maps to Numpad0 + 1 = 97.
  for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_KP_1 + i, vk::Numpad0 + 1 + i);
  set(SDL_SCANCODE_KP_0, vk::Numpad0);
  set(SDL_SCANCODE_KP_PERIOD, vk::Decimal);
  set(SDL_SCANCODE_APPLICATION, vk::Apps);
  set(SDL_SCANCODE_HELP, vk::Help);
  set(SDL_SCANCODE_CLEAR, vk::Clear);
  set(SDL_SCANCODE_LCTRL, vk::Control, vk::LControl);
  set(SDL_SCANCODE_LSHIFT, vk::Shift, vk::LShift);
  set(SDL_SCANCODE_LALT, vk::Menu, vk::LMenu);
  set(SDL_SCANCODE_LGUI, vk::LWin);
  set(SDL_SCANCODE_RCTRL, vk::Control, vk::RControl);
  set(SDL_SCANCODE_RSHIFT, vk::Shift, vk::RShift);
  set(SDL_SCANCODE_RALT, vk::Menu, vk::RMenu);
  set(SDL_SCANCODE_RGUI, vk::RWin);
  // Every scan code not set above keeps the {0, 0} it got from the value-initialised array, and so
  // has no virtual key.
  return t;
}

constexpr CharTable kByChar = MakeCharTable();
constexpr ScancodeTable kByScancode = MakeScancodeTable();

}  // namespace

// Returns {0, 0} when neither table knows the key. A key found by character never carries a side
// key.
VirtualKey VirtualKeyFromSdl(std::int32_t keycode, std::int32_t scancode) {
  // A layout's character decides letters and punctuation, as a layout decides them for the
  // keys it labels; keys of other scripts and every special key go by position.
  if (keycode >= 0 && keycode < 128 && kByChar[static_cast<std::size_t>(keycode)].key != 0) {
    return {kByChar[static_cast<std::size_t>(keycode)].key, 0};
  }
  // Out-of-range scan codes are rejected before indexing the table.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {};
  const Entry& e = kByScancode[static_cast<std::size_t>(scancode)];
  return {e.key, e.sideKey};
}

}  // namespace platform
