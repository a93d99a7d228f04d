// A bullet arriving at a unit: damage, immunities, effects and the splash chain.
#include <algorithm>
#include <memory>
#include <vector>

#include "Src/td/combat/modifiers/areas/AreaDamageModifier.h"
#include "Src/td/combat/modifiers/units/DotModifier.h"
#include "Src/td/combat/modifiers/areas/FireSplashModifier.h"
#include "Src/td/combat/modifiers/units/HoldAndTeleport.h"
#include "Src/td/combat/modifiers/units/HoldModifier.h"
#include "Src/td/combat/modifiers/units/StunModifier.h"
#include "Src/td/combat/TDBullet.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaves.h"

void TDUnit::hit(const TDBullet& bullet, bool direct) {
  if (health <= 0.0f) return;
  const TDUnitProto* proto = bullet.proto;
  if (!proto) return;
  const TDUnitProto* ammo = bullet.ammo();
  // Without an ammo prototype the shot has no reach: nothing caught away from the impact.
  const float reach = ammo ? ammo->r : 0.0f;
  TDTower* source = bullet.tower;

  // The spot's bonus adds to every hit of the tower standing on it.
  float damage = proto->strength;
  if (source) damage += source->bonus.strength + source->spotParam("damage_mult");
  if (!direct) {
    if (reach > 0.0f) {
      const float d = distance(drawPosition.x, drawPosition.y, bullet.position.x, bullet.position.y);
      damage *= std::max(0.0f, (reach - d) / reach);
    } else {
      damage = 0.0f;
    }
  }

  if (mBaseProto && (mBaseProto->ice || mBaseProto->stone) && (proto->dot || proto->stun)) {
    mMap->floatingIcons().add(drawPosition.x, drawPosition.y - 20.0f, TDFloatingIcons::kImmune);
    return;
  }

  // One modifier per source: one that would be refused is not made (making one has no
  // effect of its own). The others come from the level's pool.
  TDMap& level = *mMap;
  TDModifierPool& pool = level.modifierPool();
  if (proto->teleport && canAddModifierFrom(source)) addModifier(pool.make<HoldAndTeleport>(level, source));
  if (proto->dot && canAddModifierFrom(source)) {
    addModifier(pool.make<DotModifier>(level, DotModifier::kHitAmount, DotModifier::kHitDuration,
                                       DotModifier::kHitPeriod, source));
  }
  if (proto->stun && canAddModifierFrom(source)) {
    addModifier(pool.make<StunModifier>(level, StunModifier::kHitAmount, StunModifier::kHitDuration, source));
  }
  if (proto->hold && canAddModifierFrom(source)) {
    addModifier(pool.make<HoldModifier>(level, HoldModifier::kHitAmount, HoldModifier::kHitDuration, source));
  }
  if (proto->firesplash) {
    level.modifiers.push_back(pool.make<FireSplashModifier>(level, position.x, position.y,
                                                            FireSplashModifier::kHitDiameter,
                                                            FireSplashModifier::kHitAmount,
                                                            FireSplashModifier::kHitDuration, source));
  }
  if (proto->splash && direct) {
    level.modifiers.push_back(
        pool.make<AreaDamageModifier>(level, position.x, position.y, AreaDamageModifier::kHitDiameter, source));
    if (reach > 0.0f) {
      TDWaves::Scratch around(level.waves());
      level.waves().unitsInRadius(position.x, position.y, reach, around.units());
      for (TDUnit* other : around.units()) {
        if (other != this) other->hit(bullet, false);
      }
    }
  }

  takeDamage(damage);
}
