#pragma once

#include <memory>
#include <vector>

#include "Core/Math/Vector2.h"
#include "Src/td/combat/modifiers/TDModifier.h"

class TDParticleEffect;
class TDPoint;
class TDUnitProto;
class TDWaveProto;

// A portal a summoner opened in the map's list: every period a new unit of prototype 0
// steps out of it onto the summoner's path, at the place the summoner stood.
class ShamanPortal : public TDModifier {
 public:
  // Copies the summoner's place on its path; lives the ammo's cooldown (not above 0: it
  // closes at once) and spawns every ammo speed seconds (not above 0: never). Its effect is
  // the ammo's "onFire", looping at the summoner's position, in the map's effects A, which
  // advance it.
  ShamanPortal(TDMap& map, const TDUnit& summoner, const TDUnitProto& ammo);
  // The effect is told to finish; effects A then let it go.
  ~ShamanPortal() override;

  bool apply(TDUnit* target, float dt) override;

  const TDParticleEffect* effect() const { return mEffect.get(); }

  TDWaveProto* wave;  // the summoner's, which the new entries join
  int segment;
  float t;
  float linkLength;
  float linkTime;
  const TDPoint* spawnPoint;
  std::vector<int> path;
  math::Vector2 position;

 private:
  // Shared with the map's effects A, which drop an effect once it stops (or has no emitter).
  std::shared_ptr<TDParticleEffect> mEffect;
};
