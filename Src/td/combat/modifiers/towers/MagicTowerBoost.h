#pragma once

#include "Src/td/combat/modifiers/TDModifier.h"

// A boost tower's aura: every update, the other towers (not boost towers themselves) within
// its reach get health / 100 of their prototype's strength and r added to their bonus.
class MagicTowerBoost : public TDModifier {
 public:
  MagicTowerBoost(TDMap& map, TDTower& tower);

  bool apply(TDUnit* target, float dt) override;

 private:
  TDTower* mTower;
};
