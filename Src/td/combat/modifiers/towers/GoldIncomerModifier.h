#pragma once

#include "Src/td/combat/modifiers/TDModifier.h"

// A gold tower's income: every period (the prototype's cooldown) its tower pays out.
class GoldIncomerModifier : public TDModifier {
 public:
  GoldIncomerModifier(TDMap& map, TDTower& tower);

  bool apply(TDUnit* target, float dt) override;

 private:
  TDTower* mTower;
};
