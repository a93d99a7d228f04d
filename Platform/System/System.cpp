/*
 * Current returns whichever System a ScopedSystem installed, or else a function-local LinuxSystem.
 * Each ScopedSystem restores the previous pointer when destroyed.
 */
#include "System.h"

#include "LinuxSystem.h"

namespace platform {
namespace {

System*& Installed() {
  static System* installed = nullptr;
  return installed;
}

}  // namespace

System& System::Current() {
  static LinuxSystem real;
  System* installed = Installed();
  return installed ? *installed : real;
}

ScopedSystem::ScopedSystem(System& system) : mPrevious(Installed()) { Installed() = &system; }

ScopedSystem::~ScopedSystem() { Installed() = mPrevious; }

}  // namespace platform
