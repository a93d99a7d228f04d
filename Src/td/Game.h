#pragma once
// The game's application object. Until the board arrives it shows a test screen: the first
// level's background, a line of text, a sparkle under the pointer and the menu music.

#include <memory>

#include "Framework/App/GameApplication.h"

namespace file {
class ImageContainer;
}

class TDImageSource;

// The second level of the per-user folder: <per-user folder>/Game/<VN>/.
inline constexpr const wchar_t* VN = L"TowerDefence";

class Game : public framework::GameApplication {
 public:
  Game();
  ~Game() override;

  // Mounts "td/" on "data.dat" (a missing pack is logged and told on stderr), sets the
  // caption and starts windowed.
  QSResultEnum Configure() override;
  QSResultEnum StartGame() override;
  QSResultEnum UpdateGame(float dt) override;
  void OnActivate() override;
  void OnDeactivate() override;

  // The layered folder of the test screen's art; it outlives the textures made from it.
  file::ImageContainer* GetLevelArt() const { return mLevelArt.get(); }

 private:
  std::unique_ptr<file::ImageContainer> mLevelArt;
  // The game's pictures as textures of the renderer, installed before anything makes one.
  std::unique_ptr<TDImageSource> mImageSource;
};
