/*
 * Draws and measures a text. Measure and Draw each fill a DrawTextParam with the font, text,
 * format and alignment and run it in place. Measure passes no graphics context and asks for an
 * output box. Every setter invalidates own bounds, so CalcLocalBounds measures again on the next
 * bounds update.
 */
#include "Framework/Layer/TextLayer.h"

#include <cmath>
#include <utility>

#include "Core/Math/BoundingBox.h"
#include "Core/Render/Font.h"
#include "Core/Render/Graphics.h"
#include "Framework/Layer/LayerDraw.h"

namespace layer {

TextLayer::TextLayer(const resource::ResourcePtr& font, std::wstring text)
    : mFont(font), mText(std::move(text)) {
  mHasOwnBounds = true;
  InvalidateOwnBounds();
}

TextLayer::TextLayer(const resource::ResourcePtr& font, std::wstring text, float boxWidth, float firstLineIndent,
                     int lineAlignment, bool justifyLetters)
    : TextLayer(font, std::move(text)) {
  mFormat.boxWidth = boxWidth;
  mFormat.firstLineIndent = firstLineIndent;
  mFormat.lineAlignment = lineAlignment;
  mFormat.justifyLetters = justifyLetters;
}

void TextLayer::SetFont(const resource::ResourcePtr& font) {
  mFont = font;
  InvalidateOwnBounds();
}

void TextLayer::SetText(std::wstring text) {
  mText = std::move(text);
  InvalidateOwnBounds();
}

void TextLayer::SetFormat(const render::TextFormat& format) {
  mFormat = format;
  InvalidateOwnBounds();
}

void TextLayer::SetAlign(int alignX, int alignY) {
  mAlignX = alignX;
  mAlignY = alignY;
  InvalidateOwnBounds();
}

math::BoundingBox TextLayer::Measure() {
  math::BoundingBox box;
  render::Font* font = GetFont();
  if (!font || mText.empty()) return box;
  render::DrawTextParam payload(nullptr, font, mText);
  payload.format = mFormat;
  payload.alignX = mAlignX;
  payload.alignY = mAlignY;
  payload.outBox = &box;
  InPlaceDraw wrapper;
  const QSResultEnum result = payload.Draw(wrapper);
  // A failed measurement yields an empty box, so the layer then has no bounds and is never hit.
  if (result != QS_OK) box.Reset();
  // Flat text: the block lies in z = 0.
  if (box.min.x <= box.max.x) box.min.z = box.max.z = 0.0f;
  return box;
}

QSResultEnum TextLayer::Draw(render::Graphics* graphics) {
  render::Font* font = GetFont();
  if (!graphics || !font || mText.empty()) return QS_OK;
  DrawScope scope(*graphics, *this, GetDrawAlpha(), mAdditive);
  // The layer's font is swapped into the context for the draw and put back before the scope
  // restores the rest.
  render::Font* contextFont = std::exchange(graphics->font, font);
  render::DrawTextParam payload(graphics, font, mText);
  payload.format = mFormat;
  payload.alignX = mAlignX;
  payload.alignY = mAlignY;
  InPlaceDraw wrapper;
  const QSResultEnum drawn = payload.Draw(wrapper);
  graphics->font = contextFont;
  const QSResultEnum restored = scope.Finish();
  // A drawing error takes precedence over a restore error.
  return drawn != QS_OK ? drawn : restored;
}

void TextLayer::CalcLocalBounds() { mOwnBounds = Measure(); }

bool TextLayer::HitTestPoint(const math::Vector3&) const { return true; }

void TextLayer::SnapToPixels() {
  const math::BoundingBox box = Measure();
  if (box.min.x > box.max.x) return;
  // Floors the block's left edge in parent space, then subtracts the offset back. For example,
  // position 10.6 with min.x 2.0 gives floor(12.6) - 2.0 = 10.0, which puts the edge on 12.
  const float x = std::floor(mPosition.x + box.min.x) - box.min.x;
  const float y = std::floor(mPosition.y + box.min.y) - box.min.y;
  // Calls SetPosition only when x or y actually moves, and keeps z.
  if (x != mPosition.x || y != mPosition.y) SetPosition({x, y, mPosition.z});
}

}  // namespace layer
