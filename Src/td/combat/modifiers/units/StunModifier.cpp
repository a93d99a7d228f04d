/*
 * Slows a unit for the modifier's duration: each apply sets its slow to half its base prototype's
 * speed. For example, speed 40 gives slow 20.
 */
#include "Src/td/combat/modifiers/units/StunModifier.h"

#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"

StunModifier::StunModifier(TDMap& map, float amount, float duration, TDTower* source)
    : TDModifier(map, "speed", amount, duration, source) {
  period = -1.0f;
}

bool StunModifier::apply(TDUnit* target, float dt) {
  (void)dt;
  // A missing target or base prototype leaves the unit untouched.
  if (target && target->baseProto()) target->slow = target->baseProto()->speed * 0.5f;
  return true;
}
