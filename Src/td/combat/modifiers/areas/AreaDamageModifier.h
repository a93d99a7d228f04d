#pragma once

#include "Src/td/combat/modifiers/TDModifier.h"

// Marks where a splash hit landed, for the level drawing to fade out; it acts on nothing.
class AreaDamageModifier : public TDModifier {
 public:
  static constexpr float kHitDiameter = 100.0f;
  static constexpr float kDuration = 1.5f;

  AreaDamageModifier(TDMap& map, float x, float y, float diameter, TDTower* source);

  float x;
  float y;
  float diameter;
};
