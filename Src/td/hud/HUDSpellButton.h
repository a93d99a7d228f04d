#pragma once
// A spell button of the in-game HUD: sits on its slot, cools down after a cast by the game's
// speed and shows the time left over its picture.

#include <string>

#include "Core/Math/Rect.h"
#include "Src/td/hud/HUDButton.h"

class TDMap;
struct TDSpellRecord;

class HUDSpellButton : public HUDButton {
 public:
  // `map` must outlive the button (the HUD drops its spell buttons when the controller goes).
  HUDSpellButton(HUDBoard& board, TDMap& map, const TDSpellRecord& record, const TDFrameEntry& slot, int slotIndex);

  static constexpr int kNeedsTowerSpell = 4;  // cannot be cast without a tower on the map

  // Cools by dt x the game speed; then the hover scale.
  void update(float dt) override;
  // Within half the first picture's width and height of the centre (integer halves, edges
  // included); on the slot's rectangle when the picture did not load.
  bool hitTest(int x, int y) override;
  // Not cooling, not the tower spell without a tower, and hit.
  bool isActiveAt(int x, int y) override;
  void onMouseMove(int x, int y) override { hovered = hitTest(x, y) ? 1 : 0; }
  void draw(render::Graphics& graphics) override;

  // Cooling for the cooldown of the spell's upgraded prototype.
  void startCooldown();
  void resetCooldown() {
    pressed = 0;
    clock = 0.0f;
  }
  bool cooling() const { return pressed != 0; }
  float remaining() const { return clock; }
  // The cooldown the sheet gives the spell's prototype, before upgrades; 0 without one.
  float sheetCooldown() const;
  // Rows of the cooldown picture the overlay shows: floor(remaining / total x height), within
  // [0, height]; 0 for a total of 0 or less.
  static int overlayRows(float remaining, float total, int height);

  int spellId = 0;

 private:
  TDMap* mMap;
  const TDSpellRecord* mRecord;
  math::Rect mSlot;
  // The cooldown's seconds as drawn, formatted again only when they change.
  int mCountShown = -1;
  std::wstring mCountText;
};
