#pragma once

#include "Core/Math/Vector2.h"

namespace tinyxml2 {
class XMLElement;
}

// An undirected path segment between two points (by id), walked and drawn as the quadratic
// Bezier curve from point `sid` through the anchor to point `eid`.
class TDLink {
 public:
  // "sid", "eid", "anchor_x", "anchor_y" (missing or malformed: 0); the anchor multiplied by `scale`.
  TDLink(const tinyxml2::XMLElement& element, float scale);
  TDLink(int sid, int eid, float anchorX, float anchorY) : sid(sid), eid(eid), anchorX(anchorX), anchorY(anchorY) {}

  int sid = 0;
  int eid = 0;
  float anchorX = 0.0f;
  float anchorY = 0.0f;

  // The end points, resolved once by the map that loaded the link (units walk the curve
  // every frame); unresolved while either point is missing.
  bool resolved = false;
  math::Vector2 start;
  math::Vector2 end;
};
