/*
 * Puts the game's single screen together and runs it. Init wires the particle library, the fonts,
 * the tutorial, the HUD and the level controller to each other, and the destructor takes them
 * apart in the reverse dependency order. Each frame first drops retired dialogs, then updates the
 * open modal dialog and the level. The level draws before the layer content and the dialog after
 * it, so the dialog sits on top. Mouse presses, releases and moves go to the modal dialog when one
 * is open and to the level otherwise, while drags and the wheel always go to the level.
 */
#include "Src/td/GameWindow.h"

#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/Graphics.h"
#include "Framework/Layer/RectHitLayer.h"
#include "Src/td/data/SoundTags.h"
#include "Src/td/draw/TDEngineParticles.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "Src/td/tutorial/TutorialButton.h"

GameWindow::GameWindow(render::Render* render, TDShell* shell, TDScreenMode* screenMode)
    : mRender(render), mShell(shell), mScreenMode(screenMode) {}

GameWindow::~GameWindow() {
  // A dialog may point into the level: it goes first. Then the level, then its HUD, then the
  // fonts (in field order), the tutorial's overlay leaving the root layer before that goes.
  mBoard.modalDialog.reset();
  mBoard.retireDialogs();
  mMap.reset();
  mHud.reset();
  // The tutorial can exist without a board. Emptying its board and its skip-button maker here
  // means it no longer touches this root layer or this HUD after they are gone.
  if (TDTutorial* tutorial = TDTutorial::Existing()) {
    tutorial->setBoard(nullptr);
    tutorial->setSkipButtonMaker({});  // it makes buttons on this board's HUD
  }
  for (resource::ResourcePtr& font : mBoard.fonts) font = resource::ResourcePtr();
}

QSResultEnum GameWindow::Init() {
  // The pointer counts as being at the origin until the first move is seen.
  mBoard.lastPointerX = 0.0f;
  mBoard.lastPointerY = 0.0f;
  mBoard.rootLayer = GetHitLayer();

  render::ParticleSystem* particles = render::ParticleSystem::Instance();
  // The folder is set before Load so that the file and the textures it names resolve under td/fx/.
  particles->SetBaseFolder("td/fx/");
  particles->Load("fx2.ptc", mRender);  // a failure is logged by the loader
  // The adapter keeps a pointer to the particle singleton, which outlives the board.
  mParticles = std::make_unique<TDEngineParticles>(*particles);

  mBoard.loadFonts(mRender);

  zq::SoundTags& sounds = zq::SoundTags::instance();
  mBoard.sounds = &sounds;
  TDTutorial* tutorial = TDTutorial::instance();
  // loadFonts has already run, so the main 32 font handle is valid here. The tutorial's overlay is
  // placed on the root layer.
  tutorial->setBoard(mBoard.rootLayer, mBoard.fontHandle(HUDBoard::kMain32_1));

  mHud = std::make_unique<HUD>(mBoard);
  // The HUD exists before the controller is built, so the controller can ask it for buttons.
  TutorialButton::install(*mHud);
  TDPorts ports;
  ports.hud = mHud.get();
  ports.tutorial = tutorial;
  ports.sounds = &sounds;
  ports.particles = mParticles.get();
  ports.shell = mShell;
  mMap = std::make_unique<TDMap>(ports);
  // Binding happens only once the controller exists, which gives the HUD and the controller
  // references to each other.
  mHud->bind(*mMap);
  mMap->menuFont = mBoard.font(HUDBoard::kMain32_2);
  mMap->hintFont = mBoard.font(HUDBoard::kMain42_3);
  mMap->profile().setScreenMode(mScreenMode);

  // The gems saved in the profile are credited to the score keeper once, at start.
  mMap->scoreKeeper().addGems(mMap->profile().getGems());

  // The logos first; the main menu follows them.
  mHud->showSplashScreens();

  // Init leaves no modal dialog behind, whatever the setup above opened.
  mBoard.modalDialog.reset();
  return QS_OK;
}

QSResultEnum GameWindow::OnUpdate(float dt) {
  // Dialogs replaced while one of their own handlers ran go now, outside any of their calls.
  mBoard.retireDialogs();
  // A dialog that has closed itself is not updated again; it is released on this update.
  if (HUDWindow* dialog = mBoard.modalDialog.get()) {
    if (dialog->open) {
      dialog->update(dt);
    } else {
      mBoard.modalDialog.reset();
    }
  }
  // The level keeps updating while a dialog is open.
  mMap->update(dt);
  return QS_OK;
}

QSResultEnum GameWindow::OnPreDraw(render::Graphics* graphics, layer::Layer*) {
  graphics->SetBlendMode(render::BlendAlpha);
  mMap->draw(*graphics);
  return QS_OK;
}

QSResultEnum GameWindow::OnPostDraw(render::Graphics* graphics, layer::Layer*) {
  if (mBoard.modalDialog) mBoard.modalDialog->draw(*graphics);
  return QS_OK;
}

QSResultEnum GameWindow::OnChar(wchar_t character) {
  mHud->onChar(static_cast<int>(character));
  return QS_OK;
}

QSResultEnum GameWindow::OnKeyDown(int key) {
  // The HUD sees every key. Developer keys act only with developerKeys on and only while the state
  // is kPlaying.
  mHud->onKeyDown(key);
  TDMap& map = *mMap;
  if (!map.developerKeys || map.state != TDMap::kPlaying) return QS_OK;
  switch (key) {
    case kKeyRestart:
      // The sheets are read again before the restart, so edited values apply to the restarted
      // level. The restart's result is ignored.
      map.reloadSheets();
      (void)map.restartLevel();
      break;
    case kKeyWin: map.win(); break;
    case kKeyLose: map.lose(); break;
    case kKeyDebug1: map.debugView[0] = !map.debugView[0]; break;
    case kKeyDebug2: map.debugView[1] = !map.debugView[1]; break;
    case kKeyDebug3: map.debugView[2] = !map.debugView[2]; break;
    case kKeyGold: map.scoreKeeper().addGold(1000); break;
    case kKeyGems: map.scoreKeeper().addGems(100); break;
    // Both values are set, so the starting lives are 100 as well.
    case kKeyLives: map.lives = map.livesAtStart = 100.0f; break;
    case kKeySpells: mHud->resetSpellCooldowns(); break;
    default: break;
  }
  return QS_OK;
}

QSResultEnum GameWindow::HandleMouseDown(const math::Vector3& point, int button) {
  // Only button 1 is handled. Any other press leaves mPressOnDialog as it was.
  if (button != 1) return QS_OK;
  mPressOnDialog = mBoard.modalDialog != nullptr;
  // A dialog gets nothing on the press; the level gets the press only when no dialog is open.
  if (!mBoard.modalDialog) mMap->onMouseDown(static_cast<int>(point.x), static_cast<int>(point.y));
  return QS_OK;
}

QSResultEnum GameWindow::HandleMouseUp(const math::Vector3& point, int) {
  const int x = static_cast<int>(point.x), y = static_cast<int>(point.y);
  const bool dialog = mBoard.modalDialog != nullptr;
  // For example, a press with no dialog records false, and the press then opens a dialog. The
  // release sees true, the two differ, and the release is dropped. When no press was recorded, the
  // release goes through.
  const bool pressedHere = !mPressOnDialog || *mPressOnDialog == dialog;
  mPressOnDialog.reset();
  if (!pressedHere) return QS_OK;
  // A dialog acts on the release.
  if (dialog) {
    mBoard.modalDialog->onMouseDown(x, y);
  } else {
    mMap->onMouseUp(x, y);
  }
  return QS_OK;
}

QSResultEnum GameWindow::HandleMouseMove(const math::Vector3& point) {
  const int x = static_cast<int>(point.x), y = static_cast<int>(point.y);
  // The stored pointer position is truncated to whole pixels.
  mBoard.lastPointerX = static_cast<float>(x);
  mBoard.lastPointerY = static_cast<float>(y);
  if (mBoard.modalDialog) {
    mBoard.modalDialog->onMouseMove(x, y);
  } else {
    mMap->onMouseMove(x, y);
  }
  return QS_OK;
}

QSResultEnum GameWindow::HandleMouseDrag(const math::Vector3& point) {
  // Drags go to the level even while a dialog is open, and they do not update the stored pointer
  // position.
  mMap->onMouseMove(static_cast<int>(point.x), static_cast<int>(point.y));
  return QS_OK;
}

QSResultEnum GameWindow::HandleMouseWheel(const math::Vector3&, std::int16_t delta) {
  mMap->onMouseWheel(static_cast<int>(delta));
  return QS_OK;
}
