/*
 * Refills the list from the platform's monitor records, copying each field one to one; a null
 * window system means SDL.
 */
#include "Core/App/Win32/MonitorList.h"

#include "Platform/Window/Window.h"

namespace app {

bool MonitorList::Enumerate(platform::WindowSystem* system) {
  mMonitors.clear();
  for (const platform::MonitorRecord& m : platform::EnumerateMonitors(system ? *system : platform::WindowSystem::Sdl())) {
    mMonitors.push_back(MonitorInfo{m.x, m.y, m.width, m.height, m.workX, m.workY, m.workWidth, m.workHeight, m.primary});
  }
  return true;
}

}  // namespace app
