/*
 * Implements the row-vector 4x4 matrix operations. Products are computed into a local buffer
 * before being copied back, which is what lets SetProduct and SetProduct3x3 take this matrix as an
 * operand. Rotate builds a pure rotation and composes only its 3x3, so the translation row is
 * turned along with the rest.
 */
#include "Core/Math/Matrix4.h"

#include <cmath>

namespace math {

Matrix4::Matrix4(bool identity) {
  if (identity) {
    SetIdentity();
  } else {
    for (float& e : m) e = 0.0f;
  }
}

Matrix4& Matrix4::SetIdentity() {
  // The diagonal indices 0, 5, 10 and 15 are the only ones with i % 5 == 0.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return *this;
}

void Matrix4::SetProduct(const Matrix4& a, const Matrix4& b) {
  float out[16];
  for (int row = 0; row < 4; ++row) {
    const float* r = a.m + 4 * row;
    for (int col = 0; col < 4; ++col) {
      out[4 * row + col] = r[0] * b.m[col] + r[1] * b.m[4 + col] + r[2] * b.m[8 + col] + r[3] * b.m[12 + col];
    }
  }
  for (int i = 0; i < 16; ++i) m[i] = out[i];
}

void Matrix4::SetProduct3x3(const Matrix4& a, const Matrix4& b) {
  float out[16];
  for (int row = 0; row < 4; ++row) {
    const float* r = a.m + 4 * row;
    for (int col = 0; col < 3; ++col) {
      out[4 * row + col] = r[0] * b.m[col] + r[1] * b.m[4 + col] + r[2] * b.m[8 + col];
    }
    // Column 3 of a is kept, so a projective column passes through unchanged.
    out[4 * row + 3] = r[3];
  }
  for (int i = 0; i < 16; ++i) m[i] = out[i];
}

Matrix4 Matrix4::operator*(const Matrix4& other) const {
  Matrix4 out(false);
  out.SetProduct(*this, other);
  return out;
}

Matrix4& Matrix4::operator*=(const Matrix4& other) {
  // Works in place because SetProduct fills a buffer before writing into this matrix.
  SetProduct(*this, other);
  return *this;
}

void Matrix4::SetTranslation(const Vector3& v) {
  m[12] = v.x;
  m[13] = v.y;
  m[14] = v.z;
}

void Matrix4::Translate(const Vector3& v) {
  m[12] += v.x;
  m[13] += v.y;
  m[14] += v.z;
}

void Matrix4::SetScale(const Vector3& v) {
  m[0] = v.x;
  m[5] = v.y;
  m[10] = v.z;
}

void Matrix4::Scale(const Vector3& v) {
  for (int row = 0; row < 4; ++row) {
    // Row 3 is scaled too, so the existing translation is scaled along with the point.
    m[4 * row] *= v.x;
    m[4 * row + 1] *= v.y;
    m[4 * row + 2] *= v.z;
  }
}

void Matrix4::SetRotation(const Vector3& v) {
  const double sp = std::sin(static_cast<double>(v.x)), cp = std::cos(static_cast<double>(v.x));
  const double sy = std::sin(static_cast<double>(v.y)), cy = std::cos(static_cast<double>(v.y));
  const double sr = std::sin(static_cast<double>(v.z)), cr = std::cos(static_cast<double>(v.z));
  // With only v.z = a set, sp = sy = 0 and cp = cy = 1, so the rows reduce to (cos a, sin a, 0),
  // (-sin a, cos a, 0), (0, 0, 1).
  const double r[9] = {
      cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy,  //
      cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy,  //
      cp * sy,                -sp,     cp * cy,
  };
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m[4 * row + col] = static_cast<float>(r[3 * row + col]);
  }
}

void Matrix4::Rotate(const Vector3& v) {
  // A new matrix is the identity, and SetProduct3x3 reads only the upper 3x3 that SetRotation
  // fills.
  Matrix4 rotation;
  rotation.SetRotation(v);
  SetProduct3x3(*this, rotation);
}

}  // namespace math
