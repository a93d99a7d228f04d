#include "Src/td/combat/pickups/TDGoldSpecial.h"

#include "Core/Math/Random.h"
#include "Src/td/level/TDGeometry.h"

namespace {

// Waiting before the start, arrived after the end, on the curve between.
math::Vector2 PlaceOnCurve(const TDGoldSpecial& gem) {
  if (gem.clock < 0.0f) return gem.start;
  if (gem.clock > 1.0f) return gem.target;
  return bezierPoint(gem.start, gem.apex, gem.target, gem.clock);
}

}  // namespace

TDGoldSpecial::TDGoldSpecial(const std::wstring& spriteSet, float framesPerSecond) : sprite(spriteSet) {
  sprite.rate = framesPerSecond;
}

void TDGoldSpecial::update(float dt) {
  sprite.update(dt);
  switch (state) {
    case kFlying:
      clock += dt;
      if (clock > 1.0f) {
        clock = 1.0f;
        state = kLying;
      }
      break;
    case kLying:
      clock += dt;  // how long it has lain
      break;
    case kCollected:
      clock += 5.0f * dt;
      if (clock > 1.0f) alive = false;
      break;
    default:
      break;
  }
  // Kept here rather than when drawn: clicks and automatic collection look at it.
  position = PlaceOnCurve(*this);
}

void TDGoldSpecial::setState(int newState) {
  if (newState == kCollected) {
    // A random wait of up to a second keeps gems collected together from moving in step.
    clock = -math::Random(0);
    start = target;
    target = {150.0f, 50.0f};  // the HUD's gem counter
  }
  state = newState;
  position = PlaceOnCurve(*this);
}

float TDGoldSpecial::shadowAlpha() const {
  if (state == kLying) return 1.0f;
  if (state == kFlying && clock > 0.8f && clock < 1.0f) return (clock - 0.8f) / 0.2f;
  return 0.0f;
}
