/*
 * Draws only a stored source rectangle of the layer's image, so a slider can show its bar filled
 * up to the knob by narrowing that rectangle's width. SetSourceRect stores the rectangle and Draw
 * reads it on every draw.
 */
#include "Src/td/options/SliderLayer.h"

#include "Core/Render/DrawImageParam.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Framework/Layer/LayerDraw.h"

void SliderLayer::SetSourceRect(float x, float y, float width, float height) {
  mSource = {x, y, width, height};
}

QSResultEnum SliderLayer::Draw(render::Graphics* graphics) {
  render::Image* image = GetImage();
  // A zero or negative width or height draws nothing and still reports success. A NaN also fails
  // the > test. The slider gives width 0 when its knob sits at the bar's left edge.
  if (!image || !graphics || !(mSource.width > 0.0f) || !(mSource.height > 0.0f)) return QS_OK;
  layer::DrawScope scope(*graphics, *this, GetDrawAlpha(), IsAdditive());
  render::DrawImageParam payload(graphics, image);
  payload.sourceX = mSource.x;
  payload.sourceY = mSource.y;
  payload.sourceWidth = mSource.width;
  payload.sourceHeight = mSource.height;
  layer::InPlaceDraw wrapper;
  const QSResultEnum drawn = payload.Draw(wrapper);
  const QSResultEnum restored = scope.Finish();
  // Finish runs even after a failed draw. The draw's error is reported first, otherwise Finish's
  // result.
  return drawn != QS_OK ? drawn : restored;
}
