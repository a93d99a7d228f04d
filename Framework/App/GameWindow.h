#pragma once
// The game's window task: each update pumps one window message and then runs one frame of
// the game application, or, in the frame where Alt+Enter was seen, switches the screen mode.

#include "Core/App/Window.h"

namespace framework {

class GameWindow : public app::Window {
 public:
  // Not owned by its parent task, not auto-finishing, keeps the application alive.
  explicit GameWindow(input::InputWin32* input);

  std::int32_t GetWidth() const override { return Window::GetWidth(); }
  std::int32_t GetHeight() const override { return Window::GetHeight(); }

 protected:
  QSResultEnum OnStart() override { return QS_OK; }
  QSResultEnum OnUpdate(float dt) override;
  bool CanClose() override { return true; }
  void OnActivate() override;
  void OnDeactivate() override;
  void OnCreated() override {}
};

}  // namespace framework
