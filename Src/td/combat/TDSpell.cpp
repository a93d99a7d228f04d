/*
 * A spell is a bullet with no tower or target that works at its own position. cast applies the
 * prototype as upgraded by the level's upgrades, profile and unlocks, once. That covers its splash
 * damage, its area modifiers on the map, its particle effect and sprites, and a tutorial event.
 * update then uses the unupgraded prototype for as long as its speed in seconds, hurting each unit
 * in its radius once. Both paths share the hit list, which is kept sorted by pointer.
 */
#include "Src/td/combat/TDSpell.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "Core/Base/LogStatement.h"
#include "Src/td/combat/modifiers/areas/DotModifierArea.h"
#include "Src/td/combat/modifiers/areas/FireSplashModifier.h"
#include "Src/td/combat/modifiers/areas/MapImpassableArea.h"
#include "Src/td/combat/modifiers/units/StunModifier.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/draw/TDEffectSprites.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/level/waves/TDWaves.h"
#include "Src/td/combat/modifiers/towers/TowersBoost.h"

namespace {

constexpr float kSpriteRingInner = 25.0f;
constexpr float kSpriteRingOuter = 50.0f;

// A spell's hit list is kept sorted, so that looking a unit up stays cheap however many
// units a long spell has caught.
bool Hit(const std::vector<TDUnit*>& hitList, TDUnit* unit) {
  // binary_search only works because MarkHit inserts at the lower bound under the same std::less
  // ordering.
  return std::binary_search(hitList.begin(), hitList.end(), unit, std::less<TDUnit*>());
}

void MarkHit(std::vector<TDUnit*>& hitList, TDUnit* unit) {
  const auto at = std::lower_bound(hitList.begin(), hitList.end(), unit, std::less<TDUnit*>());
  // A unit already listed is not inserted twice.
  if (at == hitList.end() || *at != unit) hitList.insert(at, unit);
}

}  // namespace

// With no tower the base constructor leaves position at the origin; cast and update read position
// as it stands.
TDSpell::TDSpell(TDMap& map, int protoId) : TDBullet(map, nullptr, nullptr), protoId(protoId) {}

void TDSpell::cast() {
  TDMap& level = map();
  const std::unique_ptr<TDUnitProto> p =
      makeUpgradedProto(level.prototypes(), level.upgrades(), level.profile(), level.unlocks(), protoId);
  // An unknown prototype logs and kills the spell before any effect or tutorial event.
  if (!p) {
    QS_LOG(L"spell prototype %d: not in the sheets; nothing cast\n") << protoId;
    alive = false;
    return;
  }
  const float x = position.x;
  const float y = position.y;

  if (p->firesplash) {
    level.modifiers.push_back(std::make_unique<FireSplashModifier>(level, x, y, p->r, p->strength, p->speed, nullptr));
  }
  if (p->splash) {
    // mInside is a reused buffer, cleared before each radius query.
    mInside.clear();
    level.waves().unitsInRadius(x, y, p->r, mInside);
    for (TDUnit* unit : mInside) {
      unit->takeDamage(p->strength);
      // Units hurt by the cast splash are marked, so update does not hurt them again.
      MarkHit(hitList, unit);
    }
  }
  if (p->hold) level.modifiers.push_back(std::make_unique<MapImpassableArea>(level, x, y, p->r, p->speed));
  if (p->dot) level.modifiers.push_back(std::make_unique<DotModifierArea>(level, x, y, p->r, p->strength, p->speed));
  // Strength is given in percent: 25 becomes 0.25.
  if (p->towerBoost) level.modifiers.push_back(std::make_unique<TowersBoost>(level, p->speed, p->strength / 100.0f));

  std::string effect = p->onAmmo;
  if (!effect.empty() && effect.back() == '\r') effect.pop_back();
  if (!effect.empty()) {
    TDParticleEffect& shown = level.addEffect(effect, x, y);
    // Upgrades lengthen the spell; its effect plays slower to match. A speed of 0 leaves
    // the effect at its own pace.
    const TDUnitProto* plain = level.prototypes().find(protoId);
    // The effect runs slower as upgrades lengthen the spell: a plain speed of 4 upgraded to 6
    // gives a timeScale of about 0.67.
    if (plain && p->speed != 0.0f) shown.timeScale = plain->speed / p->speed;
  }

  if (p->spriteSet && p->spriteSet->hasFrames()) {
    const std::wstring& art = p->spriteSet->name();
    auto place = [&](float atX, float atY, float delay) {
      auto sprite = std::make_unique<TDAnimatedSprite>(art);
      sprite->x = atX;
      sprite->y = atY;
      sprite->delay = delay;
      addEffectSprite(level.effectSprites, std::move(sprite));
    };
    // One sprite plays at the centre at once, and two more start at random points 25 to 50 away,
    // 0.5 and 0.75 seconds later.
    place(x, y, 0.0f);
    const TDRingPoint second = randomPointInRing(x, y, kSpriteRingInner, kSpriteRingOuter);
    place(second.x, second.y, 0.5f);
    const TDRingPoint third = randomPointInRing(x, y, kSpriteRingInner, kSpriteRingOuter);
    place(third.x, third.y, 0.75f);
  }

  level.tutorial().onEvent("spell_casted");
}

void TDSpell::update(float dt) {
  // The plain prototype: upgrades change the cast, not what the spell does while it lasts.
  const TDUnitProto* q = map().prototypes().find(protoId);
  if (!q) {
    alive = false;
    return;
  }
  spellClock += dt;
  // speed acts as a lifetime: with 3 the spell dies in the update where the clock reaches 3, and
  // with 0 or less it dies in its first update.
  alive = spellClock < q->speed;
  if (!alive) return;

  mInside.clear();
  // The radius is queried again each frame, so units that walk in later are caught too.
  map().waves().unitsInRadius(position.x, position.y, q->r, mInside);
  for (TDUnit* unit : mInside) {
    if (Hit(hitList, unit)) continue;
    // Straight off the health: no hit display, no sound, dying units too.
    unit->health -= q->strength;
    // A unit is stunned only on its first frame inside, since it is marked right after.
    if (q->stun) unit->addModifier(std::make_unique<StunModifier>(map(), 0.0f, q->speed, nullptr));
    MarkHit(hitList, unit);
  }
}
