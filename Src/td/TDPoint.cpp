/*
 * Reads a point's id and position, with the position multiplied by the scale, and takes its child
 * elements as its parameters.
 */
#include "Src/td/TDPoint.h"

#include <tinyxml2.h>

TDPoint::TDPoint(const tinyxml2::XMLElement& element, float scale) : params(element) {
  element.QueryIntAttribute("id", &id);
  element.QueryFloatAttribute("x", &x);
  element.QueryFloatAttribute("y", &y);
  x *= scale;
  y *= scale;
}
