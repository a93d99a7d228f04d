/*
 * Each apply gathers the units in the cloud into a reused list and offers each one its own
 * DotModifier, built with the cloud's amount and duration and the area period. A single pending
 * poison is kept in mPoison between units and between applies. It is built only when none is
 * pending and leaves only for a unit that accepts it.
 */
#include "Src/td/combat/modifiers/areas/DotModifierArea.h"

#include <memory>

#include "Src/td/combat/modifiers/units/DotModifier.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/level/waves/TDWaves.h"

DotModifierArea::DotModifierArea(TDMap& map, float x, float y, float diameter, float amount, float duration)
    : TDModifier(map, "health", amount, duration, nullptr), x(x), y(y), diameter(diameter) {
  period = -1.0f;
}

DotModifierArea::~DotModifierArea() = default;

bool DotModifierArea::apply(TDUnit* target, float dt) {
  (void)target;
  (void)dt;
  mInside.clear();
  map().waves().unitsInRadius(x, y, diameter, mInside);
  for (TDUnit* unit : mInside) {
    // Most units in the cloud are already poisoned; a refused poison waits for the next one.
    if (!mPoison) mPoison = std::make_unique<DotModifier>(map(), amount, duration, DotModifier::kAreaPeriod, nullptr);
    // Moving empties mPoison, so the next accepting unit gets a newly built poison instead of
    // sharing this one.
    if (unit->canAddModifier(*mPoison)) unit->addModifier(std::move(mPoison));
  }
  return true;
}
