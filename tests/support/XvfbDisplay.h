#pragma once
// An X server of the test's own: Xvfb with one 1280 x 1024 screen and no window manager, as a
// kiosk has it, on a display number it finds free itself (parallel suites each get theirs).
// Started on first use, named by DISPLAY from then on, and ended with the process (or when
// the process dies). The X calls of the tests go through here, apart from their own names.

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace test {

constexpr std::int32_t kXvfbWidth = 1280;
constexpr std::int32_t kXvfbHeight = 1024;

struct XvfbStatus {
  std::string display;     // ":N"; empty when there is no server
  bool installed = false;  // else a test skips; installed, a server that did not start fails it
  std::string why;         // why there is no server
};
const XvfbStatus& Xvfb();

// As a window manager that grants a size late: gives the SDL window's X window that size
// and waits until the server has done it.
bool ResizeXWindow(SDL_Window* window, std::int32_t width, std::int32_t height);

// What the screen shows in the SDL window's X window, as A8R8G8B8 rows (alpha 255).
bool GrabXWindow(SDL_Window* window, std::vector<std::uint32_t>& pixels, std::int32_t& width, std::int32_t& height);

}  // namespace test
