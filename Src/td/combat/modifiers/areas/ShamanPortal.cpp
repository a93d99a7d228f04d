/*
 * Keeps a summoner's place on its path and, on each period, adds a new spawn entry to the
 * summoner's wave, spawns a unit from it and moves that unit onto the copied place. The
 * constructor also starts a looping particle effect that the map's effects A hold and advance. The
 * destructor only tells that effect to finish.
 */
#include "Src/td/combat/modifiers/areas/ShamanPortal.h"

#include "Core/Base/LogStatement.h"
#include "Core/Math/Random.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveProto.h"

// Lifetime is the ammo's cooldown, clamped to 0 when it is not above 0.
ShamanPortal::ShamanPortal(TDMap& map, const TDUnit& summoner, const TDUnitProto& ammo)
    : TDModifier(map, "", 0.0f, ammo.cooldown > 0.0f ? ammo.cooldown : 0.0f, nullptr),
      wave(summoner.entry ? summoner.entry->wave : nullptr),
      segment(summoner.segment),
      t(summoner.t),
      linkLength(summoner.linkLength),
      linkTime(summoner.linkTime),
      spawnPoint(summoner.spawnPoint),
      path(summoner.path),
      position(summoner.position) {
  // An endless (-1) portal would fill the wave for ever.
  if (!(ammo.cooldown > 0.0f))
    QS_LOG(L"ammo %d: portal lifetime %f is not above 0; the portal closes at once\n") << ammo.id << ammo.cooldown;
  if (!(ammo.speed > 0.0f))
    QS_LOG(L"ammo %d: portal period %f is not above 0; nothing comes out\n") << ammo.id << ammo.speed;
  // The ammo's speed serves as the spawn period.
  period = periodFromData(ammo.speed);
  // Shared so that effects A can keep advancing it after this portal is gone.
  mEffect = std::make_shared<TDParticleEffect>(map.particles(), ammo.onFire);
  mEffect->setPosition(summoner.position.x, summoner.position.y);
  mEffect->setLoop(true);
  mEffect->setState(TDEmitter::kRunning);
  map.effectsA.push_back(mEffect);
}

ShamanPortal::~ShamanPortal() {
  // Only a running effect is moved to finishing.
  if (mEffect->state() == TDEmitter::kRunning) mEffect->setState(TDEmitter::kFinishing);
}

bool ShamanPortal::apply(TDUnit* target, float dt) {
  (void)target;
  (void)dt;
  // Without a wave, or with a segment outside the path, nothing spawns, but the portal stays open.
  if (!wave || segment < 0 || static_cast<std::size_t>(segment) >= path.size()) return true;
  TDSpawnEntry made;
  made.state = TDSpawnEntry::kPortal;
  made.id = 0;
  made.upgrade = 1;
  made.x = -1.0f;
  made.y = -math::Random(0) * 120.0f;
  made.spread = -math::Random(0) * 130.0f;
  made.spawned = true;
  made.wave = wave;
  // The spawn works from the wave's stored copy of the entry.
  TDSpawnEntry& entry = wave->addEntry(made);
  // The unit is created at the path point of the copied segment and is then moved below.
  TDUnit* unit = map().spawnUnit(entry, map().findPointById(path[static_cast<std::size_t>(segment)]));
  // A failed spawn still leaves the entry in the wave.
  if (!unit) return true;
  unit->levelid = 0;
  unit->segment = segment;
  unit->t = t;
  unit->spawnPoint = spawnPoint;
  unit->path = path;
  unit->linkLength = linkLength;
  unit->linkTime = linkTime;
  // All three positions are set so the unit starts where the summoner stood instead of at the path
  // point.
  unit->position = unit->previousPosition = unit->drawPosition = position;
  // Drawn on the layer of the link it joins, not the one spawning would have picked.
  unit->updateLayer();
  return true;
}
