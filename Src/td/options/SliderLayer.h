#pragma once
// An image layer that draws only a source rectangle of its image: the filled part of a
// slider's bar.

#include "Core/Math/RectF.h"
#include "Framework/Layer/ImageLayer.h"

class SliderLayer : public layer::ImageLayer {
 public:
  SliderLayer() = default;

  void SetSourceRect(float x, float y, float width, float height);
  const math::RectF& GetSourceRect() const { return mSource; }

  QSResultEnum Draw(render::Graphics* graphics) override;

 private:
  math::RectF mSource;
};
