/*
 * Sets up the gem a killed unit drops. It flies from the unit's draw position to a landing spot,
 * either random in a ring of 50 to 100 or, when the drop chance override is 1, a fixed tutorial
 * spot where it already lies. The peak of its arc sits halfway across and 25 above the higher end.
 * Collecting it also sends the tutorial event.
 */
#include "Src/td/combat/pickups/TDCrystallSpecial.h"

#include <algorithm>

#include "Src/td/draw/TDEffectSprites.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/combat/TDUnit.h"

TDCrystallSpecial::TDCrystallSpecial(TDMap& map, const TDUnit& unit)
    : TDGoldSpecial(L"td/crystall", 8.0f), mMap(&map) {
  // Without the shadow frame, the shadow keeps whatever the base set.
  if (const TDFrameEntry* frame = TDResources::Instance()->findFrame(L"td/shadows", L"shadows/money_shadow", "")) {
    shadow = frame->image;
  }
  start = unit.drawPosition;
  if (map.dropChanceOverride == 1.0f) {
    // The tutorial's gem lies at a fixed place from the start.
    target = {200.0f, 200.0f};
    state = kLying;
    clock = 1.0f;
  } else {
    const TDRingPoint landing = randomPointInRing(start.x, start.y, 50.0f, 100.0f);
    target = {landing.x, landing.y};
  }
  // For example, start (0, 100) and target (80, 60) give an apex of (40, 35).
  apex = {start.x + (target.x - start.x) * 0.5f, std::min(target.y, start.y) - 25.0f};
  // A gem already lying, with clock 1, starts at its target.
  position = clock < 1.0f ? start : target;
}

void TDCrystallSpecial::setState(int newState) {
  TDGoldSpecial::setState(newState);
  // The base state change runs first, so the tutorial sees the gem already collected.
  if (newState == kCollected) mMap->tutorial().onEvent("gem_collected");
}
