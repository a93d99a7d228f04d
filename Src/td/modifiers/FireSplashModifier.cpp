/*
 * Fire splash: each application damages every live unit within diameter / 2 of its fixed point,
 * ignoring the target it is given.
 */
#include "Src/td/modifiers/FireSplashModifier.h"

#include "Src/td/TDMap.h"
#include "Src/td/TDUnit.h"
#include "Src/td/TDWaves.h"

FireSplashModifier::FireSplashModifier(TDMap& map, float x, float y, float diameter, float amount, float duration,
                                       TDTower* source)
    : TDModifier(map, "health", amount, duration, source), x(x), y(y), diameter(diameter) {
  period = 1.0f;
}

bool FireSplashModifier::apply(TDUnit* target, float dt) {
  (void)target;
  (void)dt;
  // unitsInRadius appends, so the member list is emptied each tick; its storage is kept.
  mInside.clear();
  map().waves().unitsInRadius(x, y, diameter, mInside);
  for (TDUnit* unit : mInside) unit->takeDamage(amount);
  return true;
}
