#pragma once

#include "Core/App/ThreadBase.h"

namespace app {

class ThreadWin32 : public ThreadBase {
 public:
  using ThreadBase::ThreadBase;

  // Registers the thread with the application and creates it suspended. No caller ever
  // resumes one, so a started thread never runs: the game is single-threaded.
  virtual bool Start();
  // The main loop: Tick, then Update this task with the raw interval, then EndLoopPass,
  // until the task is finished and has no children.
  virtual void Run();
  virtual void SetPriority(int /*priority*/) {}
  // After each pass of the main loop (the game paces its frames here).
  virtual void EndLoopPass() {}

  bool IsCreated() const { return mCreated; }

 private:
  bool mCreated = false;
};

}  // namespace app
