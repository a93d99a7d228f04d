#pragma once

namespace app {

// Base of the frame timers.
class TimerBase {
 public:
  virtual ~TimerBase() = default;
};

}  // namespace app
