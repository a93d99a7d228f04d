/*
 * Draws a beam as a row of looping emitters from a fixed start point to a unit's draw position.
 * Each update follows the target until forgetTarget, grows the visible length toward full, refits
 * the emitter count to the current length, and turns the transform by the beam angle before the
 * base particle update. restart reuses the object for a new target after releasing its emitters.
 */
#include "Src/td/draw/TDBeamParticle.h"

#include <algorithm>
#include <cmath>

#include "Src/td/draw/TDEffectSprites.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/combat/TDUnit.h"

namespace {

// More than a beam across the whole design frame needs; also bounds a length that is not a
// number or a spacing of 0.
constexpr float kMaxEmitters = 256.0f;

float BeamAngle(const math::Vector2& from, const math::Vector2& to) {
  // Passing (x, y) rather than (y, x) to atan2 measures the angle from the y axis, in degrees.
  const float degrees = std::atan2(to.x - from.x, to.y - from.y) * 180.0f / 3.1415927f;
  return angleMinus90(degrees + 90.0f);
}

}  // namespace

TDBeamParticle::TDBeamParticle(TDParticles& particles, const math::Vector2& start, const TDUnit& target,
                               const std::string& name)
    : TDParticle(particles, ""), effect(name), start(start), targetPosition(target.drawPosition), mTarget(&target) {
  angle = BeamAngle(start, targetPosition);
  // The chain is there from the start: the controller drops a particle without emitters
  // before it would ever update.
  fitChain();
}

void TDBeamParticle::restart(const math::Vector2& from, const TDUnit& target, const std::string& name) {
  releaseEmitters();
  // Transform, spacing and growth go back to their initial values, so a restarted beam grows again
  // from the muzzle.
  transform = math::Transform2D();
  effect = name;
  spacing = kSpacing;
  growth = 0.0f;
  start = from;
  targetPosition = target.drawPosition;
  mTarget = &target;
  angle = BeamAngle(start, targetPosition);
  fitChain();
}

void TDBeamParticle::fitChain() {
  // Example: 100 pixels at spacing 30 gives ceil(3.33) = 4 emitters. A NaN fails the >= test and
  // gives 0, and a spacing of 0 is capped at 256.
  const float wanted = std::ceil(distance(start.x, start.y, targetPosition.x, targetPosition.y) / spacing);
  const auto count = static_cast<std::size_t>(wanted >= 0.0f ? std::min(wanted, kMaxEmitters) : 0.0f);
  if (emitters.size() > count) {
    // The dropped emitter is set finishing before it leaves the chain; the early return limits
    // removal to one per call.
    emitters.back()->setState(TDEmitter::kFinishing);
    emitters.pop_back();
    return;
  }
  while (emitters.size() < count) {
    std::unique_ptr<TDEmitter> emitter = mParticles->createEmitter(effect);
    // The chain stays short and the next frame tries again.
    if (!emitter) break;  // the particle file lacks the effect
    emitter->setLoop(true);
    emitter->setState(TDEmitter::kRunning);
    emitters.push_back(std::move(emitter));
  }
}

void TDBeamParticle::update(float dt) {
  growth = std::min(growth + 10.0f * dt, 1.0f);
  // The position is updated before fitChain so the emitter count matches the new length.
  if (mTarget) targetPosition = mTarget->drawPosition;
  fitChain();
  angle = BeamAngle(start, targetPosition);
  transform.Reset();
  transform.Rotate(angle);
  TDParticle::update(dt);
}

math::Vector2 TDBeamParticle::emitterPosition(std::size_t i) const {
  const float dx = targetPosition.x - start.x;
  const float dy = targetPosition.y - start.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A zero or NaN length puts every emitter at the start.
  if (!(length > 0.0f)) return start;
  // Example: length 100, spacing 30 and 4 emitters place them at 0, 30, 60 and 70 before scaling
  // by growth.
  const float along = i + 1 == emitters.size() ? clampNonNegative(length - spacing) : spacing * static_cast<float>(i);
  const float scale = along * growth / length;
  return {start.x + dx * scale, start.y + dy * scale};
}
