/*
 * A hit-only layer whose own bounds are its rectangle in z = 0, accepting every point that reaches
 * HitTestPoint.
 */
#include "Framework/Layer/RectHitLayer.h"

namespace layer {

RectHitLayer::RectHitLayer() {
  mHasOwnBounds = true;
  InvalidateOwnBounds();
}

RectHitLayer::RectHitLayer(float x, float y, float width, float height) : RectHitLayer() {
  SetRect(x, y, width, height);
}

void RectHitLayer::SetRect(float x, float y, float width, float height) {
  mX = x;
  mY = y;
  mWidth = width;
  mHeight = height;
  InvalidateOwnBounds();
}

void RectHitLayer::CalcLocalBounds() {
  mOwnBounds.Reset();
  // Adding both corners orders the box, so a negative size still works: x 10 with width -4 spans 6
  // to 10.
  mOwnBounds.AddPoint({mX, mY, 0.0f});
  mOwnBounds.AddPoint({mX + mWidth, mY + mHeight, 0.0f});
}

bool RectHitLayer::HitTestPoint(const math::Vector3&) const { return true; }

}  // namespace layer
