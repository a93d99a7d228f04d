/*
 * Manages a list of pickups held by unique_ptr: updatePickups advances each one and compacts the
 * list in place, setPickupStates gives every pickup the same state, and pickupAt hit-tests only
 * lying pickups for clicks.
 */
#include "Src/td/combat/pickups/TDTowerSpecial.h"

#include <cstddef>
#include <utility>

void updatePickups(TDPickupList& pickups, float dt) {
  // One pass that keeps the order: a pickup goes as soon as its update ends it.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pickups.size(); ++i) {
    std::unique_ptr<TDTowerSpecial>& pickup = pickups[i];
    if (pickup) pickup->update(dt);
    if (!pickup || !pickup->alive) {
      pickup.reset();
      continue;
    }
    // Survivors move down over slots already emptied, so their order is kept and the vector is
    // resized only once.
    if (kept != i) pickups[kept] = std::move(pickup);
    ++kept;
  }
  pickups.resize(kept);
}

void setPickupStates(TDPickupList& pickups, int state) {
  for (const auto& pickup : pickups) pickup->setState(state);
}

TDTowerSpecial* pickupAt(const TDPickupList& pickups, float x, float y) {
  for (const auto& pickup : pickups) {
    if (pickup->state != TDTowerSpecial::kLying) continue;
    const float dx = pickup->position.x - x;
    const float dy = pickup->position.y - y;
    if (dx * dx + dy * dy < 600.0f) return pickup.get();
  }
  return nullptr;
}
