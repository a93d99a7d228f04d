/*
 * Saves the graphics context's transform, colour, tint, shader and blend mode when a DrawScope is
 * built, sets them from a layer, and puts them back in Finish or the destructor. The result kept
 * is the first failure from either setting or restoring.
 */
#include "Framework/Layer/LayerDraw.h"

#include "Core/Render/Graphics.h"
#include "Framework/Layer/Layer.h"

namespace layer {

namespace {

// Only the first non-OK result is recorded, so later errors never hide the earliest one.
void Keep(QSResultEnum& first, QSResultEnum result) {
  if (first == QS_OK) first = result;
}

}  // namespace

DrawScope::DrawScope(render::Graphics& graphics, Layer& layer, float drawAlpha, bool additive)
    : mGraphics(graphics),
      mColor(graphics.color),
      mTint(graphics.tint),
      mShaderMode(graphics.GetShaderMode()),
      mShader(graphics.GetShader()),
      mBlend(graphics.GetState().blend),
      mTransform(graphics.transform) {
  graphics.transform = &layer.GetWorldTransform();
  if (layer.IsTintMode()) {
    Keep(mResult, graphics.SetShaderMode(render::kShaderTexturedTint));
    graphics.tint = layer.GetTint();
  } else {
    Keep(mResult, graphics.SetShaderMode(render::kShaderTexturedMult));
  }
  const render::Color& colour = layer.GetColor();
  graphics.SetColorRGBA(colour.r, colour.g, colour.b, drawAlpha);
  Keep(mResult, graphics.SetBlendMode(additive ? render::BlendAdditive : render::BlendAlpha));
}

DrawScope::~DrawScope() { (void)Finish(); }

QSResultEnum DrawScope::Finish() {
  // Restores once; the destructor's call after an explicit Finish only returns the stored result.
  if (mDone) return mResult;
  mDone = true;
  mGraphics.transform = mTransform;
  mGraphics.color = mColor;
  mGraphics.tint = mTint;
  // In custom shader mode the saved shader object is set again rather than a mode number.
  if (mShaderMode == render::kShaderCustom) {
    mGraphics.SetShader(mShader);
  } else {
    Keep(mResult, mGraphics.SetShaderMode(mShaderMode));
  }
  Keep(mResult, mGraphics.SetBlendMode(mBlend));
  return mResult;
}

}  // namespace layer
