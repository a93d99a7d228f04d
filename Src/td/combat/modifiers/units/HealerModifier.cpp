#include "Src/td/combat/modifiers/units/HealerModifier.h"

#include <algorithm>

#include "Core/Base/LogStatement.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaves.h"

HealerModifier::HealerModifier(TDMap& map, const TDUnitProto& healer) : TDModifier(map, "", 0.0f, -1.0f, nullptr) {
  shared = true;
  period = periodFromData(healer.cooldown);
  if (!(healer.cooldown > 0.0f))
    QS_LOG(L"unit %d: healer cooldown %f is not above 0; it never heals\n") << healer.id << healer.cooldown;
}

bool HealerModifier::apply(TDUnit* target, float dt) {
  (void)dt;
  // A dying healer must not start its special animation: that would undo its death.
  if (!target || target->state == TDUnit::kDying || target->slow != 0.0f || !target->proto()) return true;
  TDUnit& healer = *target;
  const float reach = healer.proto()->r;
  bool healed = false;
  // Only a unit below its maximum can be healed: the index lists them (and maybe a few more)
  // in list order.
  for (TDUnit* other : map().unitIndex().hurt(map().waves().units())) {
    TDUnit& unit = *other;
    if (&unit == &healer || !unit.active || unit.state == TDUnit::kDying) continue;
    if (!(distance(healer.position.x, healer.position.y, unit.position.x, unit.position.y) < reach)) continue;
    const float maximum = unit.maxHealth();
    if (!(unit.health < maximum)) continue;
    unit.takeDamage(-maximum / 10.0f);
    map().addAnimatedSprite(L"td/mob_heal").attachTo(&unit);
    unit.health = std::min(unit.health, maximum);
    healed = true;
  }
  if (healed) {
    healer.state = TDUnit::kSpecial;
    healer.animClock = 0.0f;
  }
  return true;
}
