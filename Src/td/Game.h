#pragma once
// The game's application object: fixes the design frame, names the per-user folder, mounts
// the game data, takes the screen mode from the current profile, shows the loading picture,
// installs the board and fills the side bars with pictures.

#include <memory>

#include "Framework/App/GameApplication.h"
#include "Src/td/TDPorts.h"
#include "Src/td/data/TDProfile.h"

namespace render {
class Image;
}
namespace tinyxml2 {
class XMLElement;
}

class GameWindow;
class TDImageSource;
class TDMap;

// The second level of the per-user folder: <per-user folder>/Game/<VN>/.
inline constexpr const wchar_t* VN = L"TowerDefence";

class Game : public framework::GameApplication, public TDScreenMode, public TDShell {
 public:
  Game();
  ~Game() override;

  // Mounts "td/" on "data.dat" (a missing pack is logged and told on stderr), sets the
  // caption and takes the windowed request from the current profile.
  QSResultEnum Configure() override;
  // The loading frame, then the board.
  QSResultEnum StartGame() override;
  QSResultEnum UpdateGame(float) override { return QS_OK; }
  // Side bars get the side pictures; top and bottom bars are black.
  QSResultEnum DrawOverlay(render::Graphics* graphics) override;
  void OnActivate() override;
  void OnDeactivate() override;
  // The engine's switch; a change of the windowed state is written to the profile.
  QSResultEnum SwitchScreenMode() override;
  // Logs once when a presented frame first held the main menu: start-up is timed up to
  // that line.
  void OnFramePresented() override;

  // Keys and characters go straight to the board (none without one).
  QSResultEnum OnKeyDown(int code) override;
  QSResultEnum OnKeyUp(int code) override;
  QSResultEnum OnChar(wchar_t character) override;

  // TDScreenMode
  bool isFullscreen() const override;
  void switchScreenMode() override { (void)SwitchScreenMode(); }
  // TDShell
  void quit() override;
  void showOptions() override;

  // The running level: valid from the end of the board's start until the board goes.
  TDMap* getMap() const;
  GameWindow* board() const { return mBoard; }
  render::Image* loadingImage() const { return mLoading.get(); }

  // The windowed request that an "fs" element of a profile gives (null: none, fullscreen).
  static bool windowedFor(const tinyxml2::XMLElement* fs);

 private:
  // One frame of the loading picture, shown at once; the first render call that fails ends it.
  QSResultEnum DrawLoadingFrame();
  // Starts decoding the pictures the start shows first (see ImageLoader::Prefetch).
  void prefetchStartPictures();
  std::unique_ptr<render::Image> mLeft;
  std::unique_ptr<render::Image> mRight;
  std::unique_ptr<render::Image> mLoading;
  GameWindow* mBoard = nullptr;  // the frame manager owns it
  bool mMainMenuShown = false;
  // The game's pictures as textures of the renderer, installed before anything makes one.
  std::unique_ptr<TDImageSource> mImageSource;
};

// The one game; null when there is none.
extern Game* gGame;
