#pragma once
// The home screen ("td/main_menu"): the greeting with the current player's name, looping
// effects and the buttons to play, the shop, the options, the web page and quitting; the
// strip along the bottom edge opens the profiles.

#include <string>

#include "Src/td/hud/HUDOverButtonWindow.h"

class HUD;

class HUDMainMenu : public HUDOverButtonWindow {
 public:
  // Starts the menu music and the menu's effects (in the controller's effect list) and
  // records the main menu as the origin of the screens opened from it.
  explicit HUDMainMenu(HUD& hud);
  ~HUDMainMenu() override;

  // The greeting for the current profile's name.
  void refresh() override;
  // "profile" anywhere in the bottom strip (no sound), else the over button's name.
  std::string click(int x, int y) override;
  // Every effect in the controller's list finishes: the menu's effects stop with it.
  void onRemoved() override;

  static constexpr int kProfileStripTop = 721;

 private:
  HUD* mHud;
};
