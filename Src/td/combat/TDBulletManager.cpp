/*
 * Owns the level's live bullets and a pool of finished plain shots. addBullet starts the ammo's
 * muzzle flash and trail and stores the bullet. makeShot draws on the pool when it can. update
 * advances every bullet, then compacts the survivors in order and frees each flame tower whose
 * shot has ended. It also returns trails to the particles and pools finished plain shots.
 * removeTower and forgetUnit clear the pointers bullets and modifiers hold to a sold tower or a
 * removed unit.
 */
#include "Src/td/combat/TDBulletManager.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include "Src/td/level/TDMap.h"
#include "Src/td/combat/modifiers/TDModifier.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaves.h"

void TDBulletManager::addBullet(std::unique_ptr<TDBullet> bullet) {
  if (!bullet) return;
  // Only bullets with a tower get ammo effects, so spells cast without one skip straight to
  // storage.
  const TDUnitProto* ammo = bullet->tower ? bullet->ammo() : nullptr;
  if (ammo) {
    const math::Vector2 at = bullet->position;
    if (!ammo->onFire.empty()) {
      TDParticleEffect& flash = mMap->addEffectB(ammo->onFire);
      flash.setPosition(at.x, at.y);
      // The flash's emitter points opposite the tower's angle: a tower at 90 gives -90.
      if (TDEmitter* emitter = flash.emitter()) emitter->setDirection(bullet->tower->angle - 180.0f);
      flash.setState(TDEmitter::kRunning);
    }
    std::string& trail = mTrailName;
    trail.assign(ammo->onAmmo);
    // The name is built in the kept member string, and a trailing carriage return is cut so the
    // particles get the bare name.
    if (!trail.empty() && trail.back() == '\r') trail.pop_back();
    if (!trail.empty()) {
      bullet->trail = mMap->particles().createEmitter(trail);
      if (bullet->trail) {
        bullet->trail->setPosition(at.x, at.y);
        bullet->trail->setState(TDEmitter::kRunning);
      }
    }
  }
  mBullets.push_back(std::move(bullet));
}

std::unique_ptr<TDBullet> TDBulletManager::makeShot(TDTower& tower, TDUnit* target) {
  // With no spare a fresh bullet is built; otherwise the last spare is relaunched, which resets
  // its state before aiming.
  if (mSpare.empty()) return std::make_unique<TDBullet>(*mMap, &tower, target);
  std::unique_ptr<TDBullet> shot = std::move(mSpare.back());
  mSpare.pop_back();
  shot->relaunch(&tower, target);
  return shot;
}

void TDBulletManager::update(float dt) {
  // n is fixed before the loop, so bullets appended during these updates first move next frame.
  for (std::size_t i = 0, n = mBullets.size(); i < n; ++i) mBullets[i]->update(dt);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < mBullets.size(); ++i) {
    std::unique_ptr<TDBullet>& bullet = mBullets[i];
    if (bullet->alive) {
      // Survivors slide down to the first free slot, keeping their order; dead entries are then
      // pooled or left to the final resize.
      if (kept != i) mBullets[kept] = std::move(bullet);
      ++kept;
      continue;
    }
    // A flame tower waits for its shot to end before it aims again.
    if (TDTower* tower = bullet->tower; tower && tower->state == TDTower::kFlameWait) {
      tower->state = TDTower::kIdle;
      tower->animClock = 0.0f;
    }
    // The trail goes back before the bullet can be pooled, as relaunch needs.
    if (bullet->trail) mMap->particles().recycle(std::move(bullet->trail));
    // Spells are bullets of their own kind: only plain shots are made again.
    const TDBullet& finished = *bullet;
    // typeid matches the exact type, so a TDSpell or any other subclass is never pooled; with 128
    // spares kept, further finished shots are destroyed.
    if (typeid(finished) == typeid(TDBullet) && mSpare.size() < kMaxSpare) {
      if (mSpare.capacity() == 0) mSpare.reserve(kMaxSpare);
      mSpare.push_back(std::move(bullet));
    }
  }
  // Cuts off the moved-from and dead entries past the survivors, destroying any bullet not pooled.
  mBullets.resize(kept);
}

void TDBulletManager::removeTower(const TDTower& tower) {
  // Bullets of this tower are erased at once, whether or not they are still flying.
  std::erase_if(mBullets, [&tower](const std::unique_ptr<TDBullet>& bullet) { return bullet->tower == &tower; });
  for (const auto& unit : mMap->waves().units()) {
    for (const auto& modifier : unit->modifiers) modifier->onSourceRemoved(&tower);
  }
  // The map's own modifiers may point at it too (a boost's hammer over it, burning ground).
  for (const auto& modifier : mMap->modifiers) modifier->onSourceRemoved(&tower);
}

void TDBulletManager::forgetUnit(const TDUnit& unit) {
  for (const auto& bullet : mBullets) {
    if (bullet->target == &unit) bullet->target = nullptr;
    // Removes every hit-list entry for the unit, as well as a target pointing at it.
    std::erase(bullet->hitList, &unit);
  }
}
