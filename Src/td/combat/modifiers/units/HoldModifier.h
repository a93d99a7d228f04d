#pragma once

#include "Src/td/combat/modifiers/TDModifier.h"

// Stops the holding unit: its slow equals its base speed on every update.
class HoldModifier : public TDModifier {
 public:
  static constexpr float kHitAmount = 0.5f;
  static constexpr float kHitDuration = 3.0f;

  HoldModifier(TDMap& map, float amount, float duration, TDTower* source);

  bool apply(TDUnit* target, float dt) override;
};
