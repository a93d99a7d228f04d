#pragma once

#include "Src/td/combat/modifiers/TDModifier.h"

class TDUnitProto;

// A healer unit's own ability: every period it heals the damaged units around it by a
// tenth of their maximum and plays its "special" animation.
class HealerModifier : public TDModifier {
 public:
  // Shared, endless, period = the prototype's cooldown (never fires when that is not above 0).
  HealerModifier(TDMap& map, const TDUnitProto& healer);

  bool apply(TDUnit* target, float dt) override;
};
