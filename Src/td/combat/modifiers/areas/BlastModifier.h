#pragma once

#include "Src/td/combat/modifiers/TDModifier.h"

class TDBullet;

// A homing shot that lost its target goes off where it is: every unit within the ammo's
// r / 2 of the bullet takes the shooting prototype's strength, and the ammo's hit effect
// starts there. All of it happens at construction; the modifier only waits for its list to
// drop it.
class BlastModifier : public TDModifier {
 public:
  BlastModifier(TDMap& map, const TDBullet& bullet);

  // Dies on its first update.
  void update(TDUnit* target, float dt) override;

  float x;
  float y;
};
