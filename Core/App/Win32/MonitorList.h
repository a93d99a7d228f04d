#pragma once
// The displays, as the display fitting places the window on them. On Linux they come from
// the window system (SDL2 displays, display 0 primary), or one virtual 1024 x 768 display
// when it reports none.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
class WindowSystem;
}

namespace app {

struct MonitorInfo {
  std::int32_t x = 0;  // the whole display
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t workX = 0;  // the part windows may use
  std::int32_t workY = 0;
  std::int32_t workWidth = 0;
  std::int32_t workHeight = 0;
  bool primary = false;
};

class MonitorList {
 public:
  // Replaces the list with the displays of `system` (null: SDL). True when that worked.
  bool Enumerate(platform::WindowSystem* system = nullptr);
  std::size_t Count() const { return mMonitors.size(); }
  // Null when `index` is out of range.
  const MonitorInfo* At(std::size_t index) const { return index < mMonitors.size() ? &mMonitors[index] : nullptr; }

 private:
  std::vector<MonitorInfo> mMonitors;
};

}  // namespace app
