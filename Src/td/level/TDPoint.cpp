/*
 * Reads a waypoint's id and position from its XML element and scales the position by the map
 * scale.
 */
#include "Src/td/level/TDPoint.h"

#include <tinyxml2.h>

#include "Src/td/data/TDXml.h"

TDPoint::TDPoint(const tinyxml2::XMLElement& element, float scale) : params(element) {
  id = xmlInt(element, "id");
  x = xmlFloat(element, "x");
  y = xmlFloat(element, "y");
  x *= scale;
  y *= scale;
}
