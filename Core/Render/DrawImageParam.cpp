#include "Core/Render/DrawImageParam.h"

#include <algorithm>
#include <cmath>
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

// Far below the rasteriser's sub-pixel grid and a filter's weight steps, far above the
// rounding of the float arithmetic that places a quad.
constexpr float kOnGrid = 1.0f / 1024.0f;

bool Whole(float value, float& rounded) {
  rounded = std::round(value);
  return std::abs(value - rounded) <= kOnGrid;
}

}  // namespace

bool MapsTexelsOntoPixels(const SVertex2D* quad, const math::Matrix4& projection, float targetWidth,
                          float targetHeight, float textureWidth, float textureHeight) {
  const float* m = projection.m;
  float x[4], y[4], u[4], v[4];
  for (int i = 0; i < 4; ++i) {
    const SVertex2D& p = quad[i];
    // Rows times the matrix, as the vertex shader has it; no perspective.
    const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + p.w * m[15];
    if (w != 1.0f) return false;
    const float cx = p.x * m[0] + p.y * m[4] + p.z * m[8] + p.w * m[12];
    const float cy = p.x * m[1] + p.y * m[5] + p.z * m[9] + p.w * m[13];
    // The corner in target pixels, y down, where a pixel's centre is at its index + 0.5.
    if (!Whole((cx + 1.0f) * targetWidth / 2.0f + 0.5f, x[i]) ||
        !Whole((1.0f - cy) * targetHeight / 2.0f + 0.5f, y[i]) || !Whole(p.u * textureWidth, u[i]) ||
        !Whole(p.v * textureHeight, v[i])) {
      return false;
    }
  }
  // Edges along the axes, and the texture along them: u follows x only, v follows y only.
  if (y[0] != y[1] || y[2] != y[3] || x[0] != x[3] || x[1] != x[2]) return false;
  if (u[0] != u[3] || u[1] != u[2] || v[0] != v[1] || v[2] != v[3]) return false;
  return std::abs(u[1] - u[0]) == std::abs(x[1] - x[0]) && std::abs(v[3] - v[0]) == std::abs(y[3] - y[0]);
}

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
  // What the back end may draw a cheaper way to the same pixels: only the built-in shaders
  // are known to sample once at the interpolated coordinates and keep the texture's alpha.
  unsigned hints = 0;
  const Texture* texture = image->GetDeviceTexture();
  if (mRender->IsBuiltInTextured(shader)) {
    const Texture* target = mState->target;
    const float targetWidth = static_cast<float>(target ? target->GetWidth() : mRender->GetBackBufferWidth());
    const float targetHeight = static_cast<float>(target ? target->GetHeight() : mRender->GetBackBufferHeight());
    if (texture->GetLevelCount() == 1 &&
        MapsTexelsOntoPixels(v, mContext->GetProjection(), targetWidth, targetHeight,
                             static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()))) {
      hints |= kHintTexelsOnPixels;
    }
    if (texture->IsFullyOpaque() && (diffuse >> 24) == 0xFFu) hints |= kHintOpaque;
  }

  SetShaderImpl(shader->GetImpl());
  ApplyState();
  shader->SetTexture(image->GetDeviceTexture());
  GiveProjection(shader);
  return mRender->RecordDrawIndexed(PrimitiveTriangleList, indexRange.start, 2, vertexRange.start, 4, hints);
}

}  // namespace render
