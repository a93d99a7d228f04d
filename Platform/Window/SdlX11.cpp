/*
 * Asks the X server itself for an SDL window's X window and size, and picks ConfigureNotify out of
 * the raw X events that SDL forwards. Each query first reads SDL's window-manager info, which Info
 * marks as unknown unless the window is on the X11 driver. ConfigureNotice only sees X events
 * after ReceiveEvents has turned SDL_SYSWMEVENT on.
 */
#include "Platform/Window/SdlX11.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace platform::x11 {
namespace {

SDL_SysWMinfo Info(SDL_Window* window) {
  SDL_SysWMinfo info{};
  // SDL_GetWindowWMInfo needs the version field set to the SDL version compiled against before it
  // fills the rest.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    info.subsystem = SDL_SYSWM_UNKNOWN;
  }
  return info;
}

// SDL loads Xlib at run time; its function is looked up the same way, so that the program
// does not link it.
using GetGeometry = decltype(&XGetGeometry);

GetGeometry LoadGetGeometry() {
  void* xlib = SDL_LoadObject("libX11.so.6");  // already loaded by SDL; kept for the process
  return xlib ? reinterpret_cast<GetGeometry>(SDL_LoadFunction(xlib, "XGetGeometry")) : nullptr;
}

}  // namespace

std::uint64_t WindowOf(SDL_Window* window) {
  const SDL_SysWMinfo info = Info(window);
  return info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
}

bool QuerySize(SDL_Window* window, std::int32_t& width, std::int32_t& height) {
  const SDL_SysWMinfo info = Info(window);
  if (info.subsystem != SDL_SYSWM_X11) return false;
  // Looked up on the first call only; a failed lookup stays null, so every later call returns
  // false without trying again.
  static const GetGeometry getGeometry = LoadGetGeometry();
  if (!getGeometry) return false;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  if (!getGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth)) return false;
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  // A zero width or height counts as unknown, even though the output values were already written.
  return w > 0 && h > 0;
}

void ReceiveEvents() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool ConfigureNotice(const SDL_Event& event, std::uint64_t& window, std::int32_t& width, std::int32_t& height) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != ConfigureNotify) return false;
  window = x.xconfigure.window;
  width = x.xconfigure.width;
  height = x.xconfigure.height;
  return true;
}

}  // namespace platform::x11
