#pragma once
// The players' list ("td/data/profiles"): up to five names in their rows, a marker on the
// current one, and the buttons to create, rename, delete and go back.

#include <string>

#include "Src/td/hud/HUDOverButtonWindow.h"

class HUD;

class HUDProfiles : public HUDOverButtonWindow {
 public:
  static constexpr int kRows = 5;

  explicit HUDProfiles(HUD& hud);
  ~HUDProfiles() override;

  // Rows "profile1".."profile5" show the listed names, then the empty text; the marker
  // "p<i>" shows only on the current name's row; "confirm" only with a listed profile.
  void refresh() override;
  // A press strictly inside the row of a listed name makes that profile current.
  void onMouseDown(int x, int y) override;
  // "delete" with a current name puts the deletion question on the board.
  std::string click(int x, int y) override;

 private:
  HUD* mHud;
};
