#include "Src/td/combat/modifiers/areas/FireSplashModifier.h"

#include "Src/td/level/TDMap.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/level/waves/TDWaves.h"

FireSplashModifier::FireSplashModifier(TDMap& map, float x, float y, float diameter, float amount, float duration,
                                       TDTower* source)
    : TDModifier(map, "health", amount, duration, source), x(x), y(y), diameter(diameter) {
  period = 1.0f;
}

bool FireSplashModifier::apply(TDUnit* target, float dt) {
  (void)target;
  (void)dt;
  // The list is the waves': a splash lives a few seconds, and every hit makes one.
  TDWaves::Scratch inside(map().waves());
  map().waves().unitsInRadius(x, y, diameter, inside.units());
  for (TDUnit* unit : inside.units()) unit->takeDamage(amount);
  return true;
}
