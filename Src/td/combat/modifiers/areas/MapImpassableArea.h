#pragma once

#include <vector>

#include "Src/td/combat/modifiers/TDModifier.h"

// A "hold" spell's roots: every unit within diameter / 2 of the centre stands still.
class MapImpassableArea : public TDModifier {
 public:
  MapImpassableArea(TDMap& map, float x, float y, float diameter, float duration);

  bool apply(TDUnit* target, float dt) override;

  float x;
  float y;
  float diameter;

 private:
  std::vector<TDUnit*> mInside;  // reused between applies
};
