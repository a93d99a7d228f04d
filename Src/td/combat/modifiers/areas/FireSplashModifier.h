#pragma once

#include <vector>

#include "Src/td/combat/modifiers/TDModifier.h"

// A burning patch of the map: every second each unit within diameter / 2 of its centre
// (path positions) takes `amount`.
class FireSplashModifier : public TDModifier {
 public:
  // What a hit of a "firesplash" tower leaves: diameter 64, 1.0 a second for 10 s.
  static constexpr float kHitDiameter = 64.0f;
  static constexpr float kHitAmount = 1.0f;
  static constexpr float kHitDuration = 10.0f;

  FireSplashModifier(TDMap& map, float x, float y, float diameter, float amount, float duration, TDTower* source);

  bool apply(TDUnit* target, float dt) override;

  float x;
  float y;
  float diameter;
};
