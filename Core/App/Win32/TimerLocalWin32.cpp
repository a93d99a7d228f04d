#include "Core/App/Win32/TimerLocalWin32.h"

#include "Platform/System/System.h"

namespace app {

void TimerLocalWin32::Start() {
  platform::System& system = platform::System::Current();
  mFrequency = system.CounterFrequency();
  if (mFrequency == 0) mFrequency = 1;
  mPrevious = system.CounterValue();
}

void TimerLocalWin32::Tick() {
  std::uint64_t now = platform::System::Current().CounterValue();
  // Extended precision for the division; the counter is monotonic, so now >= previous.
  long double elapsed = static_cast<long double>(now - mPrevious);
  mInterval = static_cast<float>(elapsed / static_cast<long double>(mFrequency));
  mPrevious = now;
}

}  // namespace app
