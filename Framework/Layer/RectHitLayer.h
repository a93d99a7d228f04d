#pragma once

#include "Framework/Layer/Layer.h"

namespace layer {

// An invisible rectangle that takes hits everywhere inside it.
class RectHitLayer : public Layer {
 public:
  RectHitLayer();
  RectHitLayer(float x, float y, float width, float height);

  void SetRect(float x, float y, float width, float height);
  float GetX() const { return mX; }
  float GetY() const { return mY; }
  float GetWidth() const { return mWidth; }
  float GetHeight() const { return mHeight; }

  // (x, y, 0) to (x + width, y + height, 0).
  void CalcLocalBounds() override;
  bool HitTestPoint(const math::Vector3& local) const override;

 private:
  float mX = 0.0f;
  float mY = 0.0f;
  float mWidth = 0.0f;
  float mHeight = 0.0f;
};

}  // namespace layer
