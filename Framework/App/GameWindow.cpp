#include "Framework/App/GameWindow.h"

#include "Framework/App/GameApplication.h"

namespace framework {

GameWindow::GameWindow(input::InputWin32* input)
    : app::Window(input, /*owned=*/false, /*autoFinish=*/false, /*keepsParentAlive=*/true) {}

QSResultEnum GameWindow::OnUpdate(float dt) {
  if (QSResultEnum r = WindowWin32::OnUpdate(dt); r != QS_OK) return r;
  // A window destroyed by this update has no surface left to draw on.
  if (IsFinished()) return QS_OK;
  GameApplication* application = GetGameApplication();
  if (!application) return QS_OK;
  if (!AltEnterRequested()) return application->UpdateFrame(dt);
  // The frame in which Alt+Enter was seen switches instead of drawing.
  ClearAltEnterRequest();
  return application->SwitchScreenMode();
}

void GameWindow::OnActivate() {
  if (GameApplication* application = GetGameApplication()) application->OnActivate();
}

void GameWindow::OnDeactivate() {
  if (GameApplication* application = GetGameApplication()) application->OnDeactivate();
}

}  // namespace framework
