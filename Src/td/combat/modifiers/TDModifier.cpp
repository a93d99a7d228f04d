#include "Src/td/combat/modifiers/TDModifier.h"

#include <limits>
#include <utility>

TDModifier::TDModifier(TDMap& map, std::string name, float amount, float duration, TDTower* source)
    : name(std::move(name)), amount(amount), duration(duration), source(source), mMap(&map) {}

TDModifier::~TDModifier() = default;

void TDModifier::update(TDUnit* target, float dt) {
  if (!alive) return;
  periodClock += dt;
  elapsed += dt;
  // Strict comparisons: period 0.9 fires at 0.9 s only once the clock has passed it.
  if (period < periodClock) {
    periodClock = 0.0f;
    apply(target, dt);
  }
  // Apply comes first, so an every-update modifier also acts on the update that ends it.
  if (duration != -1.0f && duration < elapsed) alive = false;
}

bool TDModifier::apply(TDUnit* target, float dt) {
  (void)target;
  (void)dt;
  return true;
}

void TDModifier::onSourceRemoved(const TDTower* tower) {
  if (!source || source != tower) return;
  source = nullptr;
  mOrphaned = true;
}

float TDModifier::periodFromData(float seconds) {
  // Written so that NaN also never fires; infinity is never below the period clock.
  return seconds > 0.0f ? seconds : std::numeric_limits<float>::infinity();
}
