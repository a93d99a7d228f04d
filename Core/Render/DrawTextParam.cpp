/*
 * Draws or measures text through its font and places each run of vertices the font hands back.
 * Draw reports the measured size and, when asked, the block's rectangle after the same placement.
 */
#include "Core/Render/DrawTextParam.h"

#include "Core/Math/BoundingBox.h"
#include "Core/Render/Font.h"
#include "Core/Render/Vertex.h"
#include "Core/Render/VertexFormat.h"
#include "Core/Render/VertexPositions.h"

namespace render {

DrawTextParam::DrawTextParam(Graphics* context, Font* textFont, std::wstring_view drawn)
    : GraphicsFriend(context), text(drawn), font(textFont) {}

QSResultEnum DrawTextParam::Draw(DrawParam& param) {
  // Must be set before DrawText, because the font calls OffsetAndTransform, which reads it.
  wrapper = &param;
  if (!font) return QS_FAIL;
  const QSResultEnum result = font->DrawText(mContext, this, text, format, &width, &height);
  if (outWidth) *outWidth = width;
  if (outHeight) *outHeight = height;
  if (outBox) {
    SVertex2D corners[4] = {};
    // The block's corners at the origin go through the same placement as the glyphs, so the box
    // matches the drawn text, without the half-pixel offset the font adds.
    const float xs[4] = {0.0f, width, width, 0.0f}, ys[4] = {0.0f, 0.0f, height, height};
    for (int i = 0; i < 4; ++i) {
      corners[i].x = xs[i];
      corners[i].y = ys[i];
      corners[i].w = 1.0f;
    }
    OffsetAndTransform(corners, *GetVertexFormat(SVertex2D::kFormatIndex), 4);
    outBox->Reset();
    for (const SVertex2D& corner : corners) outBox->AddPoint({corner.x, corner.y, corner.z});
  }
  return result;
}

void DrawTextParam::OffsetAndTransform(void* vertices, const VertexFormat& vertexFormat, std::uint32_t count) {
  float dx = 0.0f, dy = 0.0f;
  // Width 100 centred gives dx -50, and end alignment gives -100; the baseline case is vertical
  // only and needs a font.
  if (alignX == AlignEnd) dx = -width;
  if (alignX == AlignCentre) dx = -width / 2.0f;
  if (alignY == AlignEnd) dy = -height;
  if (alignY == AlignCentre) dy = -height / 2.0f;
  if (alignY == AlignBaseLine && font) dy = -font->GetBase();
  if (dx != 0.0f || dy != 0.0f) TranslatePositions(vertices, vertexFormat, count, dx, dy);
  if (wrapper) wrapper->TransformVertices(vertices, vertexFormat, count);
  if (mContext) ApplyContextTransform(vertices, vertexFormat, count);
}

}  // namespace render
