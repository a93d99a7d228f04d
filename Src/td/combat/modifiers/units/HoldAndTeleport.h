#pragma once

#include <optional>

#include "Src/td/combat/modifiers/TDModifier.h"
#include "Src/td/draw/TDParticleEffect.h"

// A teleport tower's hit: holds the unit for its duration while a portal opens, then sends
// it back to the start of its path and lingers 0.5 s before it dies.
class HoldAndTeleport : public TDModifier {
 public:
  enum Phase { kHolding = 0, kTeleport = 1, kDone = 2 };
  static constexpr float kHoldDuration = 3.0f;
  static constexpr float kLingerDuration = 0.5f;

  HoldAndTeleport(TDMap& map, TDTower* source);
  // Both portal effects are told to finish and give their emitters back.
  ~HoldAndTeleport() override;

  // Expiring while holding revives it once, for the teleport.
  void update(TDUnit* target, float dt) override;
  bool apply(TDUnit* target, float dt) override;

  int phase = kHolding;

 private:
  void teleport(TDUnit& unit);

  // Held here only (neither advanced nor drawn), in place: a teleport makes no object of its own
  // for them, and their emitters come from the port's spares.
  std::optional<TDParticleEffect> mStartEffect;  // at the first point of the path
  std::optional<TDParticleEffect> mUnitEffect;   // over the unit
};
