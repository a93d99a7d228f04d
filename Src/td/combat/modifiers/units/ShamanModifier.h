#pragma once

#include "Src/td/combat/modifiers/TDModifier.h"

class TDUnitProto;

// A summoner unit's own ability: every period it stops to open a portal (its "ammoid"
// prototype) in the map's list, which then brings out units where the summoner stood.
class ShamanModifier : public TDModifier {
 public:
  // Shared, endless, period = cooldown x (1 + a random value), drawn once here so summoners
  // of one type do not act in step; never fires when the cooldown is not above 0.
  ShamanModifier(TDMap& map, const TDUnitProto& summoner);

  bool apply(TDUnit* target, float dt) override;
};
