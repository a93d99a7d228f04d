#pragma once
// Frame timer over the system's high-resolution counter.

#include <cstdint>

#include "Core/App/TimerBase.h"

namespace app {

class TimerLocalWin32 : public TimerBase {
 public:
  // Reads the counter's frequency and takes the current value as the previous one.
  void Start();
  // Interval = raw time since the previous Tick (the first: since Start). No smoothing,
  // no cap, no lower bound.
  void Tick();
  float GetInterval() const { return mInterval; }

 private:
  std::uint64_t mFrequency = 1;
  std::uint64_t mPrevious = 0;
  float mInterval = 0.0f;
};

}  // namespace app
