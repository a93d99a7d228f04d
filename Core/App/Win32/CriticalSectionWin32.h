#pragma once
// A recursive lock; on Linux it stands on std::recursive_mutex.

#include <mutex>

namespace app {

class CriticalSectionWin32 {
 public:
  CriticalSectionWin32() = default;
  CriticalSectionWin32(const CriticalSectionWin32&) = delete;
  CriticalSectionWin32& operator=(const CriticalSectionWin32&) = delete;

 protected:
  std::recursive_mutex mMutex;
};

}  // namespace app
