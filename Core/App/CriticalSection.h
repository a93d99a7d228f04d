#pragma once

#include "Core/App/Win32/CriticalSectionWin32.h"

namespace app {

// A lock that the owning thread may enter again. lock/unlock make it usable with
// std::lock_guard.
class CriticalSection : public CriticalSectionWin32 {
 public:
  void Enter() { mMutex.lock(); }
  void Leave() { mMutex.unlock(); }
  void lock() { Enter(); }
  void unlock() { Leave(); }
};

// The process-wide lock that guards the hand-over of a window being created.
CriticalSection& GlobalCriticalSection();

}  // namespace app
