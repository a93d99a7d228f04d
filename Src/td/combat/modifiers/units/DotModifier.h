#pragma once

#include "Src/td/combat/modifiers/TDModifier.h"

// Poison: the holding unit takes `amount` every period and shows a "td/mob_dot" puff.
class DotModifier : public TDModifier {
 public:
  // What a hit of a "dot" tower gives; a poison area passes its own values and period 1.0.
  static constexpr float kHitAmount = 0.5f;
  static constexpr float kHitDuration = 2.0f;
  static constexpr float kHitPeriod = 0.9f;
  static constexpr float kAreaPeriod = 1.0f;

  DotModifier(TDMap& map, float amount, float duration, float period, TDTower* source);

  bool apply(TDUnit* target, float dt) override;
};
