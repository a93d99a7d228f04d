#include "Core/Render/DrawImageParam.h"

#include <algorithm>
#include <utility>

#include "Core/Render/BufferDoubleCache.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/Render.h"
#include "Core/Render/Shaders/Shader.h"

namespace render {

namespace {

// Where the quad starts along one axis: the draw position is its start, end or centre.
float Anchor(int align, float size) {
  switch (align) {
    case DrawImageParam::AlignEnd: return -size;
    case DrawImageParam::AlignCentre: return -size / 2.0f;
    default: return 0.0f;
  }
}

}  // namespace

DrawImageParam::DrawImageParam(Graphics* context, Image* drawn) : GraphicsFriend(context), image(drawn) {
  if (drawn) {
    sourceWidth = static_cast<float>(drawn->GetWidth());
    sourceHeight = static_cast<float>(drawn->GetHeight());
  }
}

QSResultEnum DrawImageParam::Draw(DrawParam& param) {
  // Nothing to show: no image, an empty one, or one without a texture (a size-only image).
  if (!image || image->GetWidth() == 0 || image->GetHeight() == 0 || !image->GetDeviceTexture()) return QS_OK;
  if (!mRender || !mContext) return QS_FAIL;
  ShaderTextured* shader = mContext->GetShader();
  VertexCache<SVertex2D>* vertexCache = GetVertexCache<SVertex2D>(*mRender);
  IndexCache16* indexCache = mRender->GetIndexCache16();
  if (!shader || !vertexCache || !indexCache) return QS_FAIL;

  SVertex2D* v = nullptr;
  std::uint16_t* indices = nullptr;
  BufferRange vertexRange, indexRange;
  QSResultEnum result = vertexCache->Alloc(4, v, &vertexRange);
  if (result == QS_OK) result = indexCache->Alloc(6, indices, &indexRange);
  if (result != QS_OK) return result;

  const float x0 = Anchor(alignX, sourceWidth), x1 = x0 + sourceWidth;
  const float y0 = Anchor(alignY, sourceHeight), y1 = y0 + sourceHeight;
  const float width = static_cast<float>(image->GetWidth()), height = static_cast<float>(image->GetHeight());
  float ul = sourceX / width, ur = (sourceX + sourceWidth) / width;
  float vt = sourceY / height, vb = (sourceY + sourceHeight) / height;
  if (flipX) std::swap(ul, ur);
  if (flipY) std::swap(vt, vb);

  const std::uint32_t diffuse = PackArgb(mContext->color);
  // Green carries the tint weight, blue its complement.
  const float tint = mContext->tint >= 1.0f ? 1.0f : (mContext->tint > 0.0f ? mContext->tint : 0.0f);
  const std::uint32_t t = static_cast<std::uint32_t>(tint * 255.0f) & 0xFFu;
  const std::uint32_t specular = (t << 8) | (255u - t);
  v[0] = {x0, y0, 0.0f, 1.0f, diffuse, specular, ul, vt};
  v[1] = {x1, y0, 0.0f, 1.0f, diffuse, specular, ur, vt};
  v[2] = {x1, y1, 0.0f, 1.0f, diffuse, specular, ur, vb};
  v[3] = {x0, y1, 0.0f, 1.0f, diffuse, specular, ul, vb};
  const auto s = static_cast<std::uint16_t>(vertexRange.start);
  const std::uint16_t order[6] = {s, static_cast<std::uint16_t>(s + 1), static_cast<std::uint16_t>(s + 2),
                                  s, static_cast<std::uint16_t>(s + 2), static_cast<std::uint16_t>(s + 3)};
  std::copy(order, order + 6, indices);

  const VertexFormat& format = *GetVertexFormat(SVertex2D::kFormatIndex);
  image->RemapUV(v, 4, 0, format);
  RunVertexPipeline(param, v, format, 4);

  SetVertexBuffer(vertexRange.buffer);
  SetIndexBuffer(indexRange.buffer);
  SetShaderImpl(shader->GetImpl());
  ApplyState();
  shader->SetTexture(image->GetDeviceTexture());
  GiveProjection(shader);
  return mRender->RecordDrawIndexed(PrimitiveTriangleList, indexRange.start, 2, vertexRange.start, 4);
}

}  // namespace render
