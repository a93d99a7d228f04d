/*
 * Holds a unit in place for the modifier's duration: each apply sets its slow to its base
 * prototype's full speed. The amount is passed to the base and is not read here.
 */
#include "Src/td/combat/modifiers/units/HoldModifier.h"

#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"

HoldModifier::HoldModifier(TDMap& map, float amount, float duration, TDTower* source)
    : TDModifier(map, "speed", amount, duration, source) {
  period = -1.0f;
}

bool HoldModifier::apply(TDUnit* target, float dt) {
  (void)dt;
  // A missing target or base prototype leaves the unit untouched.
  if (target && target->baseProto()) target->slow = target->baseProto()->speed;
  return true;
}
