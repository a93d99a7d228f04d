#pragma once

#include "Core/Math/Vector2.h"

namespace math {

// A 3x3 matrix, row-major, applied to column vectors: x' = m0 x + m1 y + m2,
// y' = m3 x + m4 y + m5. The translation is in m2 and m5.
struct Matrix3 {
  float m[9] = {};  // a new matrix is all zero

  static Matrix3 Identity() { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }
  static Matrix3 Translation(float x, float y) { return {{1, 0, x, 0, 1, y, 0, 0, 1}}; }
  static Matrix3 Scaling(float x, float y) { return {{x, 0, 0, 0, y, 0, 0, 0, 1}}; }
  // [cos a, sin a, 0; -sin a, cos a, 0; 0, 0, 1]
  static Matrix3 Rotation(float radians);

  // this x other: applied to a point, other acts first.
  Matrix3 Multiply(const Matrix3& other) const;

  Vector2 TransformPoint(const Vector2& p) const {
    return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
  }
};

}  // namespace math
