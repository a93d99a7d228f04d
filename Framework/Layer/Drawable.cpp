/*
 * The position, rotation and scale setters store the value, mark the world transform for a rebuild
 * and the parent-space box as stale, and then call OnBoundsInvalidated. InvalidateOwnBounds marks
 * only the content box stale.
 */
#include "Framework/Layer/Drawable.h"

namespace layer {

void Drawable::SetPosition(const math::Vector3& position) {
  mPosition = position;
  mTransformChanged = true;
  mParentBoxValid = false;
  OnBoundsInvalidated();
}

void Drawable::SetRotation(const math::Vector3& rotation) {
  mRotation = rotation;
  mTransformChanged = true;
  mParentBoxValid = false;
  OnBoundsInvalidated();
}

void Drawable::SetScale(const math::Vector3& scale) {
  mScale = scale;
  mTransformChanged = true;
  mParentBoxValid = false;
  OnBoundsInvalidated();
}

void Drawable::InvalidateOwnBounds() {
  mOwnBoundsValid = false;
  OnBoundsInvalidated();
}

}  // namespace layer
