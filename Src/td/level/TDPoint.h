#pragma once

#include "Src/td/data/TDParamSet.h"

namespace tinyxml2 {
class XMLElement;
}

// A waypoint of the map. Its parameters mark spawn points ("spawn" 1) and the goal ("goal" 1).
class TDPoint {
 public:
  // "id", "x", "y" (missing or malformed: 0), the position multiplied by `scale`; the
  // children are the parameters.
  TDPoint(const tinyxml2::XMLElement& element, float scale);
  TDPoint(int id, float x, float y) : id(id), x(x), y(y) {}

  int id = 0;
  float x = 0.0f;
  float y = 0.0f;
  TDParamSet params;
};
