#include "Core/Math/Transform2D.h"

namespace math {
namespace {

constexpr float kPi = 3.1415927f;

bool IsZero(const Vector2& v) { return v.x == 0.0f && v.y == 0.0f; }

}  // namespace

Transform2D::Transform2D() { Reset(); }

void Transform2D::Reset() {
  mDirty = true;
  mComposed = false;
  mHasRotation = false;
  mHasScale = false;
  mTranslation = {0.0f, 0.0f};
  mPostOffset = {0.0f, 0.0f};
  mScale = {1.0f, 1.0f};
  mAngle = 0.0f;
}

void Transform2D::Translate(float x, float y) {
  if (mComposed) {
    Compose(Matrix3::Translation(x, y));
    return;
  }
  mDirty = true;
  Vector2& target = (mHasRotation || mHasScale) ? mPostOffset : mTranslation;
  target.x += x;
  target.y += y;
}

void Transform2D::Rotate(float degrees) { RotateRadians(degrees * kPi / 180.0f); }

void Transform2D::RotateRadians(float radians) {
  // R T(post) R(angle) is not T(post) R(angle + a): a rotation after a post offset would
  // also have to turn the offset, so that case goes to composed mode like a scale does.
  if (!mComposed && !mHasScale && IsZero(mPostOffset)) {
    mDirty = true;
    mHasRotation = true;
    mAngle += radians;
    return;
  }
  MakeComposed();
  Compose(Matrix3::Rotation(radians));
}

void Transform2D::Scale(float x, float y) {
  const bool staysSimple = !mComposed && !mHasRotation && IsZero(mTranslation) && y >= 0.0f &&
                           (x >= 0.0f || x * mScale.x == -1.0f);
  if (!staysSimple) {
    MakeComposed();
    Compose(Matrix3::Scaling(x, y));
    return;
  }
  mDirty = true;
  mHasScale = true;
  mScale.x *= x;
  mScale.y *= y;
  // S T(post) S0 = T(S post) S S0: the offset is scaled too, exactly as the matrix product
  // would scale it.
  mPostOffset.x *= x;
  mPostOffset.y *= y;
}

void Transform2D::ApplyRotation(float radians) {
  // Only the matrix holds the result, so it must be current and must stay the state.
  MakeComposed();
  Compose(Matrix3::Rotation(radians));
}

void Transform2D::MakeComposed() {
  Update();
  mComposed = true;
}

void Transform2D::Update() {
  if (!mDirty) return;
  mDirty = false;
  mMatrix = Matrix3::Translation(mTranslation.x, mTranslation.y);
  if (mHasScale) {
    mMatrix.m[0] = mScale.x;
    mMatrix.m[4] = mScale.y;
  } else if (mHasRotation) {
    mMatrix = Matrix3::Rotation(mAngle).Multiply(mMatrix);
  }
  if (!IsZero(mPostOffset)) mMatrix = Matrix3::Translation(mPostOffset.x, mPostOffset.y).Multiply(mMatrix);
}

void Transform2D::Compose(const Matrix3& op) { mMatrix = op.Multiply(mMatrix); }

}  // namespace math
