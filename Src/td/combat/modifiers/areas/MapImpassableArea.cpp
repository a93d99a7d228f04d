/*
 * Roots units in a circle. Each apply refills the reused list with the units unitsInRadius finds
 * around the centre, then sets each one's slow to its base prototype's speed.
 */
#include "Src/td/combat/modifiers/areas/MapImpassableArea.h"

#include "Src/td/level/TDMap.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaves.h"

MapImpassableArea::MapImpassableArea(TDMap& map, float x, float y, float diameter, float duration)
    : TDModifier(map, "speed", 0.0f, duration, nullptr), x(x), y(y), diameter(diameter) {
  period = -1.0f;
}

bool MapImpassableArea::apply(TDUnit* target, float dt) {
  (void)target;
  (void)dt;
  // Cleared first so units from the previous apply do not stay in the list.
  mInside.clear();
  map().waves().unitsInRadius(x, y, diameter, mInside);
  for (TDUnit* unit : mInside)
    if (unit->baseProto()) unit->slow = unit->baseProto()->speed;
  return true;
}
