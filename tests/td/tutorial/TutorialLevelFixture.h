#pragma once
// The first sample level with the real tutorial in the controller's ports, over a screen
// fixture (headless or GL): the tutorial's overlay sits in `root`, its skip button on the HUD.

#include <gtest/gtest.h>

#include <memory>

#include "Framework/Layer/Layer.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "Src/td/tutorial/TutorialButton.h"
#include "tests/td/hud/ScreenFixture.h"

namespace test {

template <class Screen>
class TutorialLevelTest : public Screen {
 protected:
  void TearDown() override {
    // The overlay leaves the root and lets its font go before the fonts and the renderer do.
    if (TDTutorial* tutorial = TDTutorial::Existing()) tutorial->setBoard(nullptr);
    Screen::TearDown();
  }
  // The level as the game starts it; its unlock message closed as its "ok" closes it, which
  // shows the first step.
  void StartLevel() {
    this->map.reset();
    TDTutorial& tutorial = *TDTutorial::instance();
    tutorial.setBoard(&root, this->board.fontHandle(HUDBoard::kMain32_1));
    TutorialButton::install(*this->hud);
    this->map = std::make_unique<TDMap>(TDPorts{this->hud.get(), &tutorial, &this->sounds, nullptr, nullptr});
    this->hud->bind(*this->map);
    ASSERT_EQ(this->map->loadLevel(), QS_OK);
    if (this->map->state == TDMap::kUnlockMessage) {
      this->hud->popWindow();
      this->map->state = TDMap::kPlaying;
      this->map->speed = 1.0f;
      tutorial.onEvent("unlock_window_close");
    }
  }

  layer::Layer root;
};

}  // namespace test
