/*
 * Builds a link from its XML element, scaling only the anchor and keeping the point ids as they
 * are.
 */
#include "Src/td/level/TDLink.h"

#include <tinyxml2.h>

#include "Src/td/data/TDXml.h"

TDLink::TDLink(const tinyxml2::XMLElement& element, float scale) {
  sid = xmlInt(element, "sid");
  eid = xmlInt(element, "eid");
  anchorX = xmlFloat(element, "anchor_x");
  anchorY = xmlFloat(element, "anchor_y");
  anchorX *= scale;
  anchorY *= scale;
}
