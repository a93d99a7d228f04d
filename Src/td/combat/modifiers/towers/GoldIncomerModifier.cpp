/*
 * Pays its tower's gold income on every period. The period comes from the tower's current
 * prototype cooldown, which is read once at construction.
 */
#include "Src/td/combat/modifiers/towers/GoldIncomerModifier.h"

#include "Src/td/combat/TDTower.h"
#include "Src/td/data/TDUnitProto.h"

GoldIncomerModifier::GoldIncomerModifier(TDMap& map, TDTower& tower)
    : TDModifier(map, "", 0.0f, -1.0f, &tower), mTower(&tower) {
  const TDUnitProto* proto = tower.currentProto();
  // Having no prototype gives a cooldown of 0, which goes through periodFromData like any other
  // value.
  period = periodFromData(proto ? proto->cooldown : 0.0f);
}

bool GoldIncomerModifier::apply(TDUnit* target, float dt) {
  (void)target;
  (void)dt;
  mTower->payGoldIncome();
  return true;
}
