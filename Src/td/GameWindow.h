#pragma once
// The board: the one screen of the game. It holds the running level controller with its HUD,
// loads the particle library and the six fonts, and hands every frame update, draw and input
// event to the level, the HUD and an attached modal dialog.

#include <memory>
#include <optional>

#include "Framework/Widget/BaseBoard.h"
#include "Src/td/hud/HUDBoard.h"

namespace render {
class Render;
}
class HUD;
class TDEngineParticles;
class TDMap;
class TDScreenMode;
class TDShell;

class GameWindow : public widget::BaseBoard {
 public:
  // Developer key codes (lower-case characters).
  static constexpr int kKeyRestart = 'r', kKeyWin = 'w', kKeyLose = 'l', kKeyGold = 'm', kKeyGems = 'c',
                       kKeyLives = 'h', kKeyDebug1 = '1', kKeyDebug2 = '2', kKeyDebug3 = '3', kKeySpells = '4';

  // `render` draws the fonts and particles (null: none load); the shell and the screen mode
  // are the application's (null: do-nothing ones).
  GameWindow(render::Render* render, TDShell* shell, TDScreenMode* screenMode);
  ~GameWindow() override;

  QSResultEnum Init() override;

  // widget::WidgetListener
  QSResultEnum OnUpdate(float dt) override;
  QSResultEnum OnPreDraw(render::Graphics* graphics, layer::Layer* layer) override;
  QSResultEnum OnPostDraw(render::Graphics* graphics, layer::Layer* layer) override;
  QSResultEnum OnKeyDown(int key) override;
  QSResultEnum OnChar(wchar_t character) override;

  // widget::WidgetHitTestListener
  QSResultEnum HandleMouseDown(const math::Vector3& point, int button) override;
  QSResultEnum HandleMouseUp(const math::Vector3& point, int button) override;
  QSResultEnum HandleMouseDoubleClick(const math::Vector3&, int) override { return QS_OK; }
  QSResultEnum HandleMouseMove(const math::Vector3& point) override;
  QSResultEnum HandleMouseDrag(const math::Vector3& point) override;
  QSResultEnum HandleMouseWheel(const math::Vector3& point, std::int16_t delta) override;

  // Valid from the end of Init until the board goes.
  TDMap* map() const { return mMap.get(); }
  HUD* hud() const { return mHud.get(); }
  HUDBoard& board() { return mBoard; }

 private:
  render::Render* mRender;
  TDShell* mShell;
  TDScreenMode* mScreenMode;
  std::unique_ptr<TDEngineParticles> mParticles;
  // Fonts, last pointer, root layer and the modal dialog; the windows reach the board here.
  HUDBoard mBoard;
  // Made before the controller (which asks it for its buttons) and deleted after it.
  std::unique_ptr<HUD> mHud;
  std::unique_ptr<TDMap> mMap;
  // Whether the last left press found a modal dialog, until its release: a release goes
  // only where its press went (a dialog opened by the press does not get it).
  std::optional<bool> mPressOnDialog;
};
