#pragma once

#include <list>

#include "Core/App/Win32/ApplicationWin32.h"
#include "Core/Base/Singletone.h"

namespace app {

class Application;

}  // namespace app

// Supplied by the game: makes the application object on its first lookup.
app::Application* createGame();

namespace app {

// The application singleton and root of the task tree. Its children (the window) keep it
// alive; once none is left it finishes and the main loop ends.
class Application : public base::Singletone<Application>, public ApplicationWin32 {
 public:
  // autoFinish: finish once no child keeps the application alive. finishWhenIdle: finish
  // the whole tree once no registered thread is left.
  Application(bool autoFinish, bool finishWhenIdle);
  ~Application() override;

  static Application* CreateSingletone() { return createGame(); }

  QSResultEnum InitSystem() override;
  virtual QSResultEnum Init();

  bool AddThread(ThreadWin32* thread);
  int GetExitCode() const { return mExitCode; }

 protected:
  QSResultEnum OnUpdate(float dt) override;
  void Finish() override;
  // What the process returns once Execute is done.
  void SetExitCode(int code) { mExitCode = code; }

 private:
  std::list<ThreadWin32*> mThreads;
  int mExitCode = 0;
  bool mFinishWhenIdle;
};

}  // namespace app
