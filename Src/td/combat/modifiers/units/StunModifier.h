#pragma once

#include "Src/td/combat/modifiers/TDModifier.h"

// Slows the holding unit to half its base speed on every update.
class StunModifier : public TDModifier {
 public:
  // What a hit of a "stun" tower gives; a stun spell passes 0 and its own duration.
  static constexpr float kHitAmount = 0.5f;
  static constexpr float kHitDuration = 3.0f;

  StunModifier(TDMap& map, float amount, float duration, TDTower* source);

  bool apply(TDUnit* target, float dt) override;
};
