#pragma once

#include "Core/Math/Vector3.h"

namespace math {

// A 4x4 matrix, row-major (element 4 * row + column), applied to row vectors:
// p' = (x, y, z, 1) x M, with the translation in row 3 (elements 12, 13, 14). In a product
// a x b, a acts first. Used by the layer tree and for projections.
class Matrix4 {
 public:
  float m[16];

  // The identity: matrices held as fields (projections, layer transforms) start as a
  // transform that does nothing rather than as garbage.
  Matrix4() { SetIdentity(); }
  // The identity when set; otherwise all zero, for a matrix that is about to be filled in.
  explicit Matrix4(bool identity);

  Matrix4& SetIdentity();
  // this = a x b; either may be this matrix.
  void SetProduct(const Matrix4& a, const Matrix4& b);
  // this = a x b with only b's upper 3x3: all four rows of a (translation row included) times
  // that 3x3 give columns 0-2; column 3 is a's.
  void SetProduct3x3(const Matrix4& a, const Matrix4& b);
  Matrix4 operator*(const Matrix4& other) const;
  Matrix4& operator*=(const Matrix4& other);

  void SetTranslation(const Vector3& v);
  void Translate(const Vector3& v);  // adds to the translation row
  // Sets the diagonal 0, 5, 10 only.
  void SetScale(const Vector3& v);
  // this x S(v): scales columns 0-2 of every row.
  void Scale(const Vector3& v);
  // Upper 3x3 = roll (v.z) about z, then pitch (v.x) about x, then yaw (v.y) about y, in
  // radians; computed in double. The other elements stay.
  void SetRotation(const Vector3& v);
  // The rotation acts after the existing transform, translation row included.
  void Rotate(const Vector3& v);

  // (x, y, z, 1) x M, w dropped.
  void TransformPoint(Vector3& p) const { TransformPointTo(p, p); }
  void TransformPointTo(const Vector3& src, Vector3& dst) const {
    const Vector3 s = src;  // dst may be src
    dst.x = s.x * m[0] + s.y * m[4] + s.z * m[8] + m[12];
    dst.y = s.x * m[1] + s.y * m[5] + s.z * m[9] + m[13];
    dst.z = s.x * m[2] + s.y * m[6] + s.z * m[10] + m[14];
  }
};

}  // namespace math
