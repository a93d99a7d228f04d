#pragma once

#include "Core/Base/Result.h"
#include "Core/Layer/Transform.h"
#include "Core/Math/BoundingBox.h"
#include "Core/Math/Vector3.h"
#include "Core/Render/Color.h"

namespace render {
class Graphics;
}

namespace layer {

// What every layer has: its local transform, colour and flags, its world transform and the
// cached boxes of its content and subtree. Changing the position, rotation or scale marks
// the world transform for a rebuild and the parent-space box as stale.
class Drawable {
 public:
  Drawable() = default;
  Drawable(const Drawable&) = delete;
  Drawable& operator=(const Drawable&) = delete;
  virtual ~Drawable() = default;

  virtual QSResultEnum Draw(render::Graphics* graphics) = 0;
  // Fills the own bounds from the content, in local space.
  virtual void CalcLocalBounds() {}

  const math::Vector3& GetPosition() const { return mPosition; }
  const math::Vector3& GetRotation() const { return mRotation; }
  const math::Vector3& GetScale() const { return mScale; }
  void SetPosition(const math::Vector3& position);
  void SetPosition(float x, float y) { SetPosition({x, y, mPosition.z}); }
  // Angles about x, y and z, in radians.
  void SetRotation(const math::Vector3& rotation);
  void SetRotationZ(float angle) { SetRotation({mRotation.x, mRotation.y, angle}); }
  void SetScale(const math::Vector3& scale);
  void SetScale(float x, float y) { SetScale({x, y, mScale.z}); }

  float GetAlpha() const { return mAlpha; }
  void SetAlpha(float alpha) { mAlpha = alpha; }
  // Invisible layers are neither drawn nor hit.
  bool IsVisible() const { return mVisible; }
  void SetVisible(bool visible) { mVisible = visible; }
  bool IsHitEnabled() const { return mHitEnabled; }
  void SetHitEnabled(bool enabled) { mHitEnabled = enabled; }
  // Tint mode draws with the tint shader and the tint weight instead of the multiply shader.
  bool IsTintMode() const { return mTintMode; }
  void SetTintMode(bool tintMode) { mTintMode = tintMode; }
  float GetTint() const { return mTint; }
  void SetTint(float tint) { mTint = tint; }
  const render::Color& GetColor() const { return mColor; }
  void SetColor(const render::Color& colour) { mColor = colour; }
  // Additive blending for images and texts.
  bool IsAdditive() const { return mAdditive; }
  void SetAdditive(bool additive) { mAdditive = additive; }

  bool IsTransformChanged() const { return mTransformChanged; }
  // The world transform as last rebuilt (see Layer::UpdateWorldTransform).
  Transform& GetWorldTransform() { return mWorldTransform; }
  const Transform& GetWorldTransform() const { return mWorldTransform; }

  bool HasOwnBounds() const { return mHasOwnBounds; }
  bool IsOwnBoundsValid() const { return mOwnBoundsValid; }
  // The content box in local space; empty without content.
  const math::BoundingBox& GetOwnBounds() const { return mOwnBounds; }
  // The own bounds joined with every child's parent-space box, in local space.
  const math::BoundingBox& GetSubtreeBounds() const { return mSubtreeBounds; }
  bool IsParentBoxValid() const { return mParentBoxValid; }
  // The subtree bounds carried into the parent's space.
  const math::BoundingBox& GetParentBox() const { return mParentBox; }

 protected:
  // Called when the parent-space box or the own bounds go stale.
  virtual void OnBoundsInvalidated() {}
  // Content changed: CalcLocalBounds runs again before the next hit test.
  void InvalidateOwnBounds();

  math::Vector3 mPosition;
  math::Vector3 mRotation;
  math::Vector3 mScale{1.0f, 1.0f, 1.0f};
  float mAlpha = 1.0f;
  bool mVisible = true;
  bool mHitEnabled = true;
  bool mTransformChanged = false;
  bool mTintMode = false;
  render::Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
  float mTint = 0.0f;
  bool mAdditive = false;
  Transform mWorldTransform;
  bool mHasOwnBounds = false;
  bool mOwnBoundsValid = true;
  math::BoundingBox mOwnBounds;
  math::BoundingBox mSubtreeBounds;
  bool mParentBoxValid = true;
  math::BoundingBox mParentBox;
};

}  // namespace layer
