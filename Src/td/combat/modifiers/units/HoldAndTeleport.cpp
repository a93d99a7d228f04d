#include "Src/td/combat/modifiers/units/HoldAndTeleport.h"

#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"

namespace {

void StartPortal(std::optional<TDParticleEffect>& effect, TDMap& map, float x, float y, bool loop) {
  effect.emplace(map.particles(), "portal_1");
  effect->setPosition(x, y);
  effect->setLoop(loop);
  effect->setState(TDEmitter::kRunning);
}

// Told to finish, as any effect that goes, then its emitter back to the port.
void DropPortal(std::optional<TDParticleEffect>& effect) {
  if (!effect) return;
  if (effect->state() == TDEmitter::kRunning) effect->setState(TDEmitter::kFinishing);
  effect->release();
  effect.reset();
}

const TDPoint* FirstPathPoint(const TDMap& map, const TDUnit& unit) {
  return unit.path.empty() ? nullptr : map.findPointById(unit.path.front());
}

}  // namespace

HoldAndTeleport::HoldAndTeleport(TDMap& map, TDTower* source) : TDModifier(map, "", 0.0f, kHoldDuration, source) {
  period = -1.0f;
}

HoldAndTeleport::~HoldAndTeleport() {
  DropPortal(mStartEffect);
  DropPortal(mUnitEffect);
}

void HoldAndTeleport::update(TDUnit* target, float dt) {
  TDModifier::update(target, dt);
  if (!alive && phase == kHolding) {
    alive = true;
    phase = kTeleport;
  }
}

bool HoldAndTeleport::apply(TDUnit* target, float dt) {
  (void)dt;
  // Teleporting a dying unit would put it back to walking and kill it a second time.
  if (!target || target->state == TDUnit::kDying) return true;
  TDUnit& unit = *target;
  if (duration - elapsed < 1.0f && !mStartEffect) {
    if (const TDPoint* start = FirstPathPoint(map(), unit)) StartPortal(mStartEffect, map(), start->x, start->y, true);
  }
  if (duration - elapsed < 2.0f && !mUnitEffect)
    StartPortal(mUnitEffect, map(), unit.drawPosition.x, unit.drawPosition.y - 15.0f, false);

  if (phase == kHolding) {
    if (unit.baseProto()) unit.slow = unit.baseProto()->speed;
  } else if (phase == kTeleport) {
    teleport(unit);
  }
  return true;
}

void HoldAndTeleport::teleport(TDUnit& unit) {
  TDMap& level = map();
  const math::Vector2 from = unit.drawPosition;
  unit.linkTime = 0.0f;
  unit.t = 0.0f;
  unit.segment = 0;
  unit.spawnPoint = FirstPathPoint(level, unit);
  level.sounds().play("teleportEnemy");
  // The tower that held the unit lets go: idle, no target, its beam told to finish.
  if (source) source->clearTarget();
  level.addEffect("blow_bub", from.x, from.y);
  DropPortal(mUnitEffect);
  if (!unit.proto() || !unit.proto()->straight) {
    const TDLink* first = nullptr;
    if (unit.path.size() >= 2) {
      const TDPoint* p = level.findPointById(unit.path[0]);
      const TDPoint* q = level.findPointById(unit.path[1]);
      if (p && q) first = level.findLink(*p, *q);
    }
    unit.linkLength = first ? level.linkLength(*first) : 0.0f;
    unit.state = TDUnit::kWalking;
    // Drawn on the layer of the point it now starts from.
    unit.updateLayer();
  }
  phase = kDone;
  elapsed = 0.0f;
  duration = kLingerDuration;
}

