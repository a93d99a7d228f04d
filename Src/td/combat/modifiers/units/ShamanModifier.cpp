/*
 * Gives a summoner unit its periodic ability. On each period, if the unit is alive, unslowed and
 * has a prototype, it looks up its ammo prototype, starts its special animation and adds a
 * ShamanPortal to the map's modifiers list. The period is set once, from the cooldown and a random
 * spread.
 */
#include "Src/td/combat/modifiers/units/ShamanModifier.h"

#include <memory>

#include "Core/Base/LogStatement.h"
#include "Core/Math/Random.h"
#include "Src/td/combat/modifiers/areas/ShamanPortal.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"

ShamanModifier::ShamanModifier(TDMap& map, const TDUnitProto& summoner)
    : TDModifier(map, "", 0.0f, -1.0f, nullptr) {
  shared = true;
  // Drawn whatever the cooldown, so bad data does not shift the random sequence.
  const float spread = math::Random(0);
  // For example, a cooldown of 4 with a draw of 0.5 gives a period of 6.
  period = periodFromData(summoner.cooldown + spread * summoner.cooldown);
  if (!(summoner.cooldown > 0.0f))
    QS_LOG(L"unit %d: summoner cooldown %f is not above 0; it never summons\n") << summoner.id << summoner.cooldown;
}

bool ShamanModifier::apply(TDUnit* target, float dt) {
  (void)dt;
  // A dying summoner must not start its special animation: that would undo its death.
  if (!target || target->state == TDUnit::kDying || target->slow != 0.0f || !target->proto()) return true;
  TDUnit& summoner = *target;
  // The portal's lifetime, period and effect all come from this ammo prototype.
  const TDUnitProto* ammo = map().prototypes().find(summoner.proto()->ammoid);
  if (!ammo) {
    QS_LOG(L"unit %d: summoner ammo %d is no prototype; no portal\n") << summoner.proto()->id
                                                                       << summoner.proto()->ammoid;
    // A bad ammo id is logged and skipped on each period; the summoner keeps walking.
    return true;
  }
  // The animation clock is reset so the special animation plays from its start.
  summoner.animClock = 0.0f;
  summoner.state = TDUnit::kSpecial;
  // The map's list owns the portal, so it runs on its own lifetime and not this modifier's.
  map().modifiers.push_back(std::make_unique<ShamanPortal>(map(), summoner, *ammo));
  return true;
}
