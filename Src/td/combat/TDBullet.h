#pragma once
// A tower's shot (and, as TDSpell, a cast spell): flies, and hurts units when it arrives.

#include <memory>
#include <vector>

#include "Core/Math/Vector2.h"

class TDAnimationPlayer;
class TDEmitter;
class TDMap;
class TDTower;
class TDUnit;
class TDUnitProto;

class TDBullet {
 public:
  static constexpr int kFlameAmmo = 2003;

  // A shot of `tower` at `target` from its muzzle (either may be null for spells).
  TDBullet(TDMap& map, TDTower* tower, TDUnit* target);
  virtual ~TDBullet();
  TDBullet(const TDBullet&) = delete;
  TDBullet& operator=(const TDBullet&) = delete;

  // As a new shot of `tower` at `target` (see the constructor), keeping its storage; its
  // trail must have gone back to the particles.
  void relaunch(TDTower* tower, TDUnit* target);

  virtual void update(float dt);
  // The ammo's hit sound and effect at (x, y); nothing without a tower or an "onHit".
  void hitEffect(float x, float y);
  // The prototype named by the shooting prototype's "ammoid"; null without one.
  const TDUnitProto* ammo() const;
  TDMap& map() const { return *mMap; }

  int phase = 0;
  float timer = 0.0f;
  math::Vector2 arcStart, arcApex, arcEnd;
  const TDUnitProto* proto = nullptr;  // the tower's current prototype when it fired
  math::Vector2 aimPoint;
  std::unique_ptr<TDAnimationPlayer> flameSprite;
  std::unique_ptr<TDEmitter> trail;
  bool alive = true;
  TDTower* tower = nullptr;
  TDUnit* target = nullptr;  // cleared when the unit is removed
  float spellClock = 0.0f;
  float rotation = 0.0f;
  std::vector<TDUnit*> hitList;
  math::Vector2 direction;
  math::Vector2 position;
  float speed = 0.0f;

 private:
  void launch(TDTower* shooter, TDUnit* aimedAt);

  TDMap* mMap;
  std::unique_ptr<TDAnimationPlayer> mIdleFlame;  // a flame player kept for the next flame shot
};
