#include "Src/td/combat/modifiers/units/DotModifier.h"

#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/TDUnit.h"

DotModifier::DotModifier(TDMap& map, float amount, float duration, float period, TDTower* source)
    : TDModifier(map, "health", amount, duration, source) {
  this->period = period;
}

bool DotModifier::apply(TDUnit* target, float dt) {
  (void)dt;
  // A dying unit takes no more damage, so it shows no more puffs either.
  if (!target || target->state == TDUnit::kDying) return true;
  target->takeDamage(amount);
  TDAnimatedSprite& puff = map().addAnimatedSprite(L"td/mob_dot");
  puff.x = target->drawPosition.x;
  puff.y = target->drawPosition.y;
  return true;
}
