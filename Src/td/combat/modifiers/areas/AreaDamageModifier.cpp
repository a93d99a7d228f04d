#include "Src/td/combat/modifiers/areas/AreaDamageModifier.h"

AreaDamageModifier::AreaDamageModifier(TDMap& map, float x, float y, float diameter, TDTower* source)
    : TDModifier(map, "", 0.0f, kDuration, source), x(x), y(y), diameter(diameter) {
  kind = kAreaDamageKind;
  // Its apply does nothing; a set period keeps the clock well defined all the same.
  period = -1.0f;
}
