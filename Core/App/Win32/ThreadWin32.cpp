/*
 * Registers a thread with the application and runs the frame loop. A local timer feeds each pass's
 * elapsed seconds to Update until the task and its children are done.
 */
#include "Core/App/Win32/ThreadWin32.h"

#include "Core/App/Application.h"
#include "Core/App/TimerLocal.h"

namespace app {

bool ThreadWin32::Start() {
  Application* application = Application::Instance();
  if (!application) return false;
  application->AddThread(this);
  mCreated = true;
  return true;
}

void ThreadWin32::Run() {
  TimerLocal timer;
  timer.Start();
  while (!(IsFinished() && HasNoChildren())) {
    timer.Tick();
    Update(timer.GetInterval());  // a failed branch only ends this iteration's update
    EndLoopPass();
  }
  timer.Tick();
}

}  // namespace app
