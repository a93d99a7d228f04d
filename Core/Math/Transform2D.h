#pragma once

#include "Core/Math/Matrix3.h"
#include "Core/Math/Vector2.h"

namespace math {

// The 2D transform that every transformed draw carries. Column vectors; each operation is
// multiplied on the left, so it acts after the ones before it.
//
// Simple mode keeps parameters instead of a matrix: p' = T(post) R(angle) T(translation) p,
// or p' = T(post) S p with a scale. Rotation and scale are never both set; translations
// requested after either go to the post offset. A chain of translations, one rotation or one
// scale thus costs no matrix product, and the draw path applies translation, scale and post
// offset to vertices directly while composed mode and rotation are clear. The matrix is a
// cache rebuilt on demand (dirty flag).
//
// Anything simple mode cannot hold exactly switches to composed mode, where the matrix is
// the state and every operation is a matrix product. Both modes give the same result.
class Transform2D {
 public:
  Transform2D();  // the identity; the matrix is built on first use

  // Back to the simple identity.
  void Reset();
  void Translate(float x, float y);
  void Rotate(float degrees);  // pi is taken as the float 3.1415927
  void RotateRadians(float radians);
  // Stays simple for a non-negative scale, or a mirror in x (x * current scale x == -1), while
  // there is no rotation and the translation is zero; otherwise switches to composed mode.
  void Scale(float x, float y);
  // Rotation after everything so far; always leaves the transform in composed mode.
  void ApplyRotation(float radians);
  // Takes the current matrix as the state from now on.
  void MakeComposed();

  // Rebuilds the cached matrix if a parameter changed since.
  void Update();
  const Matrix3& GetMatrix() {
    Update();
    return mMatrix;
  }

  // What the draw path reads to skip the matrix.
  bool IsComposed() const { return mComposed; }
  bool HasRotation() const { return mHasRotation; }
  bool HasScale() const { return mHasScale; }
  bool IsDirty() const { return mDirty; }
  const Vector2& GetTranslation() const { return mTranslation; }
  const Vector2& GetPostOffset() const { return mPostOffset; }
  const Vector2& GetScale() const { return mScale; }
  float GetAngle() const { return mAngle; }  // radians

 private:
  // Composed mode: the matrix becomes op x matrix.
  void Compose(const Matrix3& op);

  Matrix3 mMatrix;  // first, so the transform can stand for its matrix
  bool mDirty;
  bool mComposed;
  bool mHasRotation;
  bool mHasScale;
  Vector2 mTranslation;
  Vector2 mPostOffset;
  Vector2 mScale;
  float mAngle;
};

}  // namespace math
