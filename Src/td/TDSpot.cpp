#include "Src/td/TDSpot.h"

#include <tinyxml2.h>

#include <algorithm>

#include "Core/Math/MathFunctions.h"

TDSpot::TDSpot(const tinyxml2::XMLElement& element) : params(element) {
  element.QueryFloatAttribute("x", &x);
  element.QueryFloatAttribute("y", &y);
  // Far outside any screen, but frames built around the spot stay within int range.
  constexpr float kLimit = 1.0e6f;
  x = std::clamp(x, -kLimit, kLimit);
  y = std::clamp(y, -kLimit, kLimit);
  costGold = math::TruncateToInt(params.getFloat("cost_gold"));
  costGems = math::TruncateToInt(params.getFloat("cost_real"));
  type = math::TruncateToInt(params.getFloat("type"));
  bought = costGold == 0 && costGems == 0;
}
