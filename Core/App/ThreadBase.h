#pragma once

#include "Core/Base/Task.h"

namespace app {

// A task that can run a loop of its own.
class ThreadBase : public base::Task {
 public:
  using base::Task::Task;
};

}  // namespace app
