#pragma once
// What SDL's X11 driver does not tell right: the size an X window really has. SDL takes a
// fullscreen switch for done at once, though the desktop may refuse it (no window manager, a
// kiosk), and it drops the news of a size it already believes; the X server's own answers
// are the truth. Apart from the window system because the X headers' names (None, Window,
// Status, ...) would meet ours.

#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace platform::x11 {

// The X window of an SDL window on the X11 driver; 0 on other drivers.
std::uint64_t WindowOf(SDL_Window* window);
// The size of an SDL window's X window, asked of the X server; false when it cannot be told.
bool QuerySize(SDL_Window* window, std::int32_t& width, std::int32_t& height);
// Makes SDL hand on the X server's events as SDL_SYSWMEVENT, for ConfigureNotice.
void ReceiveEvents();
// Whether `event` tells the size an X window has now: that window and its size.
bool ConfigureNotice(const SDL_Event& event, std::uint64_t& window, std::int32_t& width, std::int32_t& height);

}  // namespace platform::x11
