/*
 * Keeps a layer transform in a compact form (position, then scale or rotation, then post offset)
 * and falls back to a full matrix once a step cannot be expressed there. Each step either edits
 * the compact fields and marks the cached matrix dirty, or, in matrix mode, edits the matrix
 * directly. GetMatrix rebuilds the cache from the compact form only when it is dirty.
 */
#include "Core/Layer/Transform.h"

namespace layer {

namespace {

bool IsZero(const math::Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

void Transform::Reset() {
  mMatrixMode = false;
  mRotated = false;
  mScaled = false;
  mPosition = {};
  mPostOffset = {};
  mScale = {1.0f, 1.0f, 1.0f};
  mRotation = {};
  mDirty = true;
}

void Transform::SwitchToMatrix() {
  // The matrix must be current before the mode flips, since GetMatrix stops rebuilding once matrix
  // mode is on.
  GetMatrix();
  mMatrixMode = true;
}

void Transform::Translate(const math::Vector3& v) {
  if (mMatrixMode) {
    mMatrix.Translate(v);
    return;
  }
  mDirty = true;
  // After a scale or rotation a translation acts on the result, not on the point.
  (mScaled || mRotated ? mPostOffset : mPosition) += v;
}

void Transform::Scale(const math::Vector3& v) {
  // A scale after a rotation or a post offset, or a mirror, has no compact form.
  if (!mMatrixMode && (mRotated || !IsZero(mPostOffset) || v.x < 0.0f || v.y < 0.0f || v.z < 0.0f)) {
    SwitchToMatrix();
  }
  if (mMatrixMode) {
    mMatrix.Scale(v);
    return;
  }
  mScale = {mScale.x * v.x, mScale.y * v.y, mScale.z * v.z};
  mScaled = true;
  mDirty = true;
}

void Transform::Rotate(const math::Vector3& v) {
  // Only the first rotation of an unscaled transform stays compact; any later one, or one after a
  // scale, switches to the matrix.
  if (!mMatrixMode && !mScaled && !mRotated) {
    mRotation += v;
    mRotated = true;
    mDirty = true;
    return;
  }
  if (!mMatrixMode) SwitchToMatrix();
  mMatrix.Rotate(v);
}

void Transform::Apply(const Transform& other) {
  if (other.mMatrixMode) {
    if (!mMatrixMode) SwitchToMatrix();
    mMatrix *= other.mMatrix;
    return;
  }
  // The other's compact steps are replayed in its own order through the same mode checks, so
  // applying them may switch this transform to matrix mode.
  if (!IsZero(other.mPosition)) Translate(other.mPosition);
  if (other.mScaled) Scale(other.mScale);
  if (other.mRotated) Rotate(other.mRotation);
  if (!IsZero(other.mPostOffset)) Translate(other.mPostOffset);
}

const math::Matrix4& Transform::GetMatrix() {
  if (mMatrixMode || !mDirty) return mMatrix;
  mMatrix.SetIdentity();
  mMatrix.SetTranslation(mPosition);
  // Scale also multiplies the translation row, so the position lands inside A: position (1, 0, 0)
  // with scale 2 gives a translation of (2, 0, 0), that is 2 (p + position).
  if (mScaled) {
    mMatrix.Scale(mScale);
  } else if (mRotated) {
    mMatrix.Rotate(mRotation);
  }
  if (!IsZero(mPostOffset)) mMatrix.Translate(mPostOffset);
  mDirty = false;
  return mMatrix;
}

}  // namespace layer
