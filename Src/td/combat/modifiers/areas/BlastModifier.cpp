/*
 * Detonates a bullet at its own position, all within the constructor. Every unit that
 * unitsInRadius finds around that spot for the ammo's r takes the bullet prototype's strength, and
 * the ammo's onHit effect starts there. The modifier keeps only the spot.
 */
#include "Src/td/combat/modifiers/areas/BlastModifier.h"

#include <vector>

#include "Src/td/combat/TDBullet.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaves.h"

BlastModifier::BlastModifier(TDMap& map, const TDBullet& bullet)
    : TDModifier(map, "", 0.0f, 0.0f, nullptr), x(bullet.position.x), y(bullet.position.y) {
  period = -1.0f;
  // Without an ammo prototype the blast has neither a size nor an effect.
  const TDUnitProto* ammo = bullet.ammo();
  if (!ammo || !bullet.proto) return;
  // The unit list is borrowed from the waves through Scratch instead of being owned here.
  TDWaves::Scratch inside(map.waves());
  map.waves().unitsInRadius(x, y, ammo->r, inside.units());
  for (TDUnit* unit : inside.units()) unit->takeDamage(bullet.proto->strength);
  if (!ammo->onHit.empty()) map.addEffect(ammo->onHit, x, y);
}

void BlastModifier::update(TDUnit* target, float dt) {
  (void)target;
  (void)dt;
  // The work was done at construction, so ending here lets the owning list drop it.
  alive = false;
}
