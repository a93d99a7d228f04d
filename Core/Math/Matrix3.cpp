/*
 * Builds rotation matrices and products for the row-major 3x3 form applied to column vectors.
 */
#include "Core/Math/Matrix3.h"

#include "Core/Math/MathFunctions.h"

namespace math {

Matrix3 Matrix3::Rotation(float radians) {
  const float c = Cos(radians);
  const float s = Sin(radians);
  return {{c, s, 0, -s, c, 0, 0, 0, 1}};
}

Matrix3 Matrix3::Multiply(const Matrix3& other) const {
  const float* a = m;
  const float* b = other.m;
  Matrix3 out;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Each element is a row of this times a column of other; the result goes to a separate
      // matrix, so other may be this.
      out.m[3 * row + col] =
          a[3 * row] * b[col] + a[3 * row + 1] * b[3 + col] + a[3 * row + 2] * b[6 + col];
    }
  }
  return out;
}

}  // namespace math
