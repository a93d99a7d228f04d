/*
 * Keeps a list of registered threads and, on each update, removes those finished with no children,
 * deleting owned ones. Once the list is empty it optionally finishes the whole tree and marks
 * itself finished, which also happens on the first update if no thread was ever registered.
 */
#include "Core/App/Application.h"

namespace app {

Application::Application(bool autoFinish, bool finishWhenIdle)
    : ApplicationWin32(/*owned=*/false, autoFinish, /*keepsParentAlive=*/true, /*withLock=*/true),
      mFinishWhenIdle(finishWhenIdle) {}

Application::~Application() = default;

QSResultEnum Application::InitSystem() { return ApplicationWin32::InitSystem(); }

QSResultEnum Application::Init() { return OnInit(); }

bool Application::AddThread(ThreadWin32* thread) {
  mThreads.push_back(thread);
  return true;
}

QSResultEnum Application::OnUpdate(float dt) {
  if (QSResultEnum r = ApplicationWin32::OnUpdate(dt); r != QS_OK) return r;
  for (auto it = mThreads.begin(); it != mThreads.end();) {
    ThreadWin32* thread = *it;
    if (thread->IsFinished() && thread->HasNoChildren()) {
      it = mThreads.erase(it);
      if (thread->IsOwned()) delete thread;
    } else {
      ++it;
    }
  }
  if (!mThreads.empty()) return QS_OK;
  if (mFinishWhenIdle) FinishAll();
  SetFinished(true);
  return QS_OK;
}

void Application::Finish() {
  for (ThreadWin32* thread : mThreads) thread->FinishAll();
}

}  // namespace app
