/*
 * Reads a link's start and end point ids and its curve anchor. Only the anchor is multiplied by
 * the scale; a missing attribute leaves the member's default.
 */
#include "Src/td/TDLink.h"

#include <tinyxml2.h>

TDLink::TDLink(const tinyxml2::XMLElement& element, float scale) {
  element.QueryIntAttribute("sid", &sid);
  element.QueryIntAttribute("eid", &eid);
  element.QueryFloatAttribute("anchor_x", &anchorX);
  element.QueryFloatAttribute("anchor_y", &anchorY);
  anchorX *= scale;
  anchorY *= scale;
}
