#include "Src/td/level/TDSpot.h"

#include <tinyxml2.h>

#include <algorithm>

#include "Core/Math/MathFunctions.h"
#include "Src/td/data/TDXml.h"

TDSpot::TDSpot(const tinyxml2::XMLElement& element) : params(element) {
  x = xmlFloat(element, "x");
  y = xmlFloat(element, "y");
  // Far outside any screen, but frames built around the spot stay within int range.
  constexpr float kLimit = 1.0e6f;
  x = std::clamp(x, -kLimit, kLimit);
  y = std::clamp(y, -kLimit, kLimit);
  // A negative price would pay the player for buying the spot.
  costGold = std::max(0, math::TruncateToInt(params.getFloat("cost_gold")));
  costGems = std::max(0, math::TruncateToInt(params.getFloat("cost_real")));
  type = math::TruncateToInt(params.getFloat("type"));
  bought = costGold == 0 && costGems == 0;
}
