#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Src/td/combat/TDBullet.h"

namespace render {
class Graphics;
}

// Every flying bullet and live spell of the level.
class TDBulletManager {
 public:
  explicit TDBulletManager(TDMap& map) : mMap(&map) {}

  // Starts the ammo's muzzle effect and trail of a tower's shot, then keeps the bullet.
  void addBullet(std::unique_ptr<TDBullet> bullet);
  // A new shot of `tower` at `target` (TDBullet's constructor), made from a finished one when
  // one is kept; it still has to be added.
  std::unique_ptr<TDBullet> makeShot(TDTower& tower, TDUnit* target);
  // Updates every bullet; finished ones go (a flame tower waiting for its shot rests).
  void update(float dt);
  // A sold tower: its bullets go and units' modifiers forget it.
  void removeTower(const TDTower& tower);
  // A removed unit: no bullet aims at it or remembers hitting it.
  void forgetUnit(const TDUnit& unit);
  void clear() { mBullets.clear(); }
  // Trails, then the shots of towers over them.
  void draw(render::Graphics& graphics);

  const std::vector<std::unique_ptr<TDBullet>>& bullets() const { return mBullets; }

 private:
  // Finished plain shots kept for the next ones; past this many they go.
  static constexpr std::size_t kMaxSpare = 128;

  TDMap* mMap;
  std::vector<std::unique_ptr<TDBullet>> mBullets;
  std::vector<std::unique_ptr<TDBullet>> mSpare;
  std::string mTrailName;  // the ammo's trail without a line end, kept between shots
};
