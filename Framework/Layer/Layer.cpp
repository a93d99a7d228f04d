#include "Framework/Layer/Layer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Core/Math/Matrix4.h"

namespace layer {

namespace {

// Angles within this of zero count as no rotation.
constexpr float kAngleEpsilon = 0.0002f;

bool IsEmpty(const math::BoundingBox& box) {
  return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z;
}

// p / s, with a zero scale giving NaN at the origin and an infinity elsewhere, as IEEE
// division would, but without dividing by zero.
float Unscale(float p, float s) {
  if (s != 0.0f) return p / s;
  if (p == 0.0f || std::isnan(p)) return std::numeric_limits<float>::quiet_NaN();
  return std::copysign(std::numeric_limits<float>::infinity(), p);
}

}  // namespace

Layer::~Layer() {
  if (mParent) mParent->RemoveChild(this);
  for (Layer* child : mChildren) {
    child->mParent = nullptr;
    child->mWorldStale = true;
  }
}

QSResultEnum Layer::Draw(render::Graphics*) { return QS_OK; }

bool Layer::HitTestPoint(const math::Vector3&) const { return false; }

QSResultEnum Layer::DrawTree(render::Graphics* graphics) {
  if (!mVisible) return QS_OK;
  if (mPreDraw) {
    const QSResultEnum result = mPreDraw->Invoke(graphics, this);
    if (result != QS_OK) return result;
  }
  UpdateWorldTransform();
  UpdateAlpha();
  if (const QSResultEnum result = Draw(graphics); result != QS_OK) return result;
  // By index: a hook may change the list; a shrinking list ends the loop early.
  for (std::size_t i = 0; i < mChildren.size(); ++i) {
    if (const QSResultEnum result = mChildren[i]->DrawTree(graphics); result != QS_OK) return result;
  }
  return mPostDraw ? mPostDraw->Invoke(graphics, this) : QS_OK;
}

void Layer::Attach(Layer* child) {
  if (child->mParent) child->mParent->RemoveChild(child);
  child->mParent = this;
  // Its world transform was built under another parent, or none.
  child->mWorldStale = true;
  mChildrenChanged = true;
  MarkBoundsPending();
}

bool Layer::CanAdopt(const Layer* child) const {
  // A layer under itself would make every walk endless.
  for (const Layer* l = this; l; l = l->mParent) {
    if (l == child) return false;
  }
  return child != nullptr;
}

void Layer::AddChild(Layer* child) {
  if (!CanAdopt(child)) return;
  Attach(child);
  mChildren.push_back(child);
}

void Layer::InsertChild(Layer* child, std::size_t index) {
  if (!CanAdopt(child)) return;
  Attach(child);
  mChildren.insert(mChildren.begin() + static_cast<std::ptrdiff_t>(std::min(index, mChildren.size())), child);
}

void Layer::RemoveChild(Layer* child) {
  const auto it = std::find(mChildren.begin(), mChildren.end(), child);
  if (it == mChildren.end()) return;
  child->mParent = nullptr;
  child->mWorldStale = true;
  mChildren.erase(it);
  mChildrenChanged = true;
  MarkBoundsPending();
}

void Layer::UpdateWorldTransform() {
  if (!mTransformChanged && !mWorldStale) return;
  mWorldTransform.Reset();
  if (mScale.x != 1.0f || mScale.y != 1.0f || mScale.z != 1.0f) mWorldTransform.Scale(mScale);
  if (mRotation.x != 0.0f || mRotation.y != 0.0f || mRotation.z != 0.0f) mWorldTransform.Rotate(mRotation);
  if (mPosition.x != 0.0f || mPosition.y != 0.0f || mPosition.z != 0.0f) mWorldTransform.Translate(mPosition);
  if (mParent) mWorldTransform.Apply(mParent->mWorldTransform);
  for (Layer* child : mChildren) child->mWorldStale = true;
  mTransformChanged = false;
  mWorldStale = false;
}

void Layer::UpdateAlpha() { mDrawAlpha = mAlpha * (mParent ? mParent->mDrawAlpha : 1.0f); }

void Layer::OnBoundsInvalidated() { MarkBoundsPending(); }

void Layer::MarkBoundsPending() {
  // Ancestors of a pending layer are pending already, so the walk stops at the first one.
  for (Layer* layer = this; layer && !layer->mBoundsPending; layer = layer->mParent) layer->mBoundsPending = true;
}

bool Layer::UpdateBounds() {
  if (!mBoundsPending) return false;
  bool changed = false;
  if (mHasOwnBounds && !mOwnBoundsValid) {
    CalcLocalBounds();
    mOwnBoundsValid = true;
    changed = true;
  }
  // A child whose box changes marks this layer's children as changed (see the end).
  for (Layer* child : mChildren) {
    if (child->mBoundsPending) child->UpdateBounds();
  }
  if (std::exchange(mChildrenChanged, false)) changed = true;
  if (changed) {
    mSubtreeBounds.Reset();
    for (const Layer* child : mChildren) mSubtreeBounds.Merge(child->mParentBox);
    if (mHasOwnBounds) mSubtreeBounds.Merge(mOwnBounds);
  } else if (mParentBoxValid) {
    mBoundsPending = false;
    return false;
  }

  mParentBoxValid = true;
  mBoundsPending = false;
  // The parent joins its children's boxes again, also when this subtree was brought up to
  // date on its own (a hit test from a layer below the root).
  if (mParent) {
    mParent->mChildrenChanged = true;
    mParent->MarkBoundsPending();
  }
  if (IsEmpty(mSubtreeBounds)) {
    // Nothing to carry over: an empty box stays empty and is never hit.
    mParentBox.Reset();
    return true;
  }
  math::BoundingBox box = mSubtreeBounds;
  const float* scale = &mScale.x;
  float* lo = &box.min.x;
  float* hi = &box.max.x;
  for (int axis = 0; axis < 3; ++axis) {
    if (scale[axis] == 1.0f) continue;
    const float a = lo[axis] * scale[axis], b = hi[axis] * scale[axis];
    lo[axis] = std::min(a, b);
    hi[axis] = std::max(a, b);
  }
  if (std::fabs(mRotation.x) > kAngleEpsilon || std::fabs(mRotation.y) > kAngleEpsilon) {
    math::Matrix4 rotation;
    rotation.SetRotation(mRotation);
    const math::BoundingBox scaled = box;
    box.Reset();
    for (int i = 0; i < 8; ++i) {
      math::Vector3 corner;
      scaled.GetCorner(i, corner);
      rotation.TransformPoint(corner);
      box.AddPoint(corner);
    }
  } else if (std::fabs(mRotation.z) > kAngleEpsilon) {
    const float c = std::cos(mRotation.z), s = std::sin(mRotation.z);
    const float zMin = box.min.z, zMax = box.max.z;
    const math::BoundingBox scaled = box;
    box.Reset();
    for (const float x : {scaled.min.x, scaled.max.x}) {
      for (const float y : {scaled.min.y, scaled.max.y}) box.AddPoint({x * c - y * s, x * s + y * c, zMin});
    }
    box.min.z = zMin;
    box.max.z = zMax;
  }
  box.min += mPosition;
  box.max += mPosition;
  mParentBox = box;
  return true;
}

math::Vector3 Layer::ParentToLocal(const math::Vector3& point) const {
  math::Vector3 p = point - mPosition;
  if (std::fabs(mRotation.z) > kAngleEpsilon) {
    const float c = std::cos(mRotation.z), s = std::sin(mRotation.z);
    p = {p.x * c + p.y * s, p.y * c - p.x * s, p.z};
  }
  if (mScale.x != 1.0f) p.x = Unscale(p.x, mScale.x);
  if (mScale.y != 1.0f) p.y = Unscale(p.y, mScale.y);
  if (mScale.z != 1.0f) p.z = Unscale(p.z, mScale.z);
  return p;
}

}  // namespace layer
