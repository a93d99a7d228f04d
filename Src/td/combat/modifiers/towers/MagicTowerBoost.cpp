/*
 * Each apply spreads a boost tower's aura over the map's other towers. The factor is health / 100
 * of its current prototype, and the reach is half its r times the spot's radius_mult. A tower in
 * reach whose prototype is not a boost gains that factor times its own strength and r and is
 * flagged boosted.
 */
#include "Src/td/combat/modifiers/towers/MagicTowerBoost.h"

#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/data/TDUnitProto.h"

MagicTowerBoost::MagicTowerBoost(TDMap& map, TDTower& tower)
    : TDModifier(map, "", 0.0f, -1.0f, &tower), mTower(&tower) {
  period = -1.0f;
}

bool MagicTowerBoost::apply(TDUnit* target, float dt) {
  (void)target;
  (void)dt;
  const TDUnitProto* own = mTower->currentProto();
  if (!own) return true;
  // For example, health 50 gives 0.5, so a tower of strength 10 and r 200 gains 5 and 100.
  const float factor = own->health / 100.0f;
  // The spot's multiplier as it reads: a spot without one gives the aura no reach.
  const float reach = own->r * 0.5f * mTower->spotParam("radius_mult");
  const math::Vector2 at = mTower->position;
  for (const auto& other : map().towers) {
    if (other.get() == mTower) continue;
    const TDUnitProto* proto = other->currentProto();
    // Boost towers neither take this aura nor have their flag changed here.
    if (!proto || proto->towerBoost) continue;
    if (distance(at.x, at.y, other->position.x, other->position.y) <= reach) {
      other->bonus.strength += proto->strength * factor;
      other->bonus.r += proto->r * factor;
      other->boosted = true;
    } else {
      // The flag is recomputed on every apply, so a tower outside the reach is cleared.
      other->boosted = false;
    }
  }
  return true;
}
