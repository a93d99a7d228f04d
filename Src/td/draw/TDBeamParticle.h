#pragma once

#include <cstddef>

#include "Src/td/draw/TDParticle.h"

class TDUnit;

// A chain of emitters from a teleport tower's muzzle to the unit it holds.
class TDBeamParticle : public TDParticle {
 public:
  TDBeamParticle(TDParticles& particles, const math::Vector2& start, const TDUnit& target, const std::string& name);
  // As new, from `start` to the target; the emitters it had go back to the port first.
  void restart(const math::Vector2& start, const TDUnit& target, const std::string& name);

  // Grows to full length in 0.1 s; one emitter per 30 pixels, shrinking by at most one a
  // frame.
  void update(float dt) override;
  // The chain from the muzzle towards the target, as far as it has grown.
  void draw(render::Graphics& graphics) override;
  // The unit is going: the beam stays where it last pointed.
  void forgetTarget() { mTarget = nullptr; }
  const TDUnit* target() const { return mTarget; }
  // Where emitter i is drawn (turned by `angle`): spaced along the beam and scaled by its
  // growth; the last one ends the chain a spacing short of the target.
  math::Vector2 emitterPosition(std::size_t i) const;

  static constexpr float kSpacing = 30.0f;

  std::string effect;
  float spacing = kSpacing;
  float growth = 0.0f;
  math::Vector2 start;
  math::Vector2 targetPosition;
  float angle = 0.0f;

 private:
  // Shrinks the chain by one emitter or grows it to one emitter per spacing of its length.
  void fitChain();

  const TDUnit* mTarget;
};
