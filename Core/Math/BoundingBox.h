#pragma once

#include <algorithm>
#include <cfloat>

#include "Core/Math/Vector3.h"

namespace math {

// An axis-aligned box. Empty is min = +FLT_MAX and max = -FLT_MAX on every axis, so the
// first point added becomes both corners; a new box starts empty.
struct BoundingBox {
  Vector3 min{FLT_MAX, FLT_MAX, FLT_MAX};
  Vector3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};

  void Reset() { *this = BoundingBox(); }
  void AddPoint(const Vector3& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  // Grows to hold the other box; merging an empty box changes nothing.
  void Merge(const BoundingBox& other) {
    min = {std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z)};
    max = {std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z)};
  }
  // Corners 0-3 have min y, 4-7 max y; within each group (x, z) runs (min, min), (min, max),
  // (max, max), (max, min). Any other index gives (0, 0, 0).
  void GetCorner(int index, Vector3& out) const;
};

}  // namespace math
