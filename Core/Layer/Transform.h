#pragma once

#include "Core/Math/Matrix4.h"
#include "Core/Math/Vector3.h"

namespace layer {

// The transform of a layer, as the graphics context applies it to every vertex. It keeps a
// compact form while it can: p' = A (p + position) + post offset, where A is the scale when
// scaled, the rotation when rotated and the identity otherwise (never both). Anything the
// compact form cannot hold exactly switches to matrix mode, where the matrix (row vectors,
// translation in the last row) is the state and every step is a matrix operation.
class Transform {
 public:
  Transform() { Reset(); }

  // The compact identity.
  void Reset();
  void Translate(const math::Vector3& v);
  void Scale(const math::Vector3& v);
  // Angles about x, y and z, in radians.
  void Rotate(const math::Vector3& v);
  // Appends the other's steps after this one's.
  void Apply(const Transform& other);
  // The matrix of the transform, rebuilt from the compact form when it changed.
  const math::Matrix4& GetMatrix();

  // What the draw path reads to skip the matrix.
  bool IsMatrixMode() const { return mMatrixMode; }
  bool IsRotated() const { return mRotated; }
  bool IsScaled() const { return mScaled; }
  const math::Vector3& GetPosition() const { return mPosition; }
  const math::Vector3& GetPostOffset() const { return mPostOffset; }
  const math::Vector3& GetScale() const { return mScale; }
  const math::Vector3& GetRotation() const { return mRotation; }

 private:
  // Builds the matrix from the compact form, which it replaces from now on.
  void SwitchToMatrix();

  bool mMatrixMode = false;
  bool mRotated = false;
  bool mScaled = false;
  math::Vector3 mPosition;
  math::Vector3 mPostOffset;
  math::Vector3 mScale{1.0f, 1.0f, 1.0f};
  math::Vector3 mRotation;
  math::Matrix4 mMatrix;
  bool mDirty = true;
};

}  // namespace layer
