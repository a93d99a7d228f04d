#pragma once

#include "Core/Base/Result.h"
#include "Core/Render/DrawParam.h"
#include "Core/Render/GraphicsFriend.h"

namespace math {
struct Matrix4;
}

namespace render {

class Image;
struct SVertex2D;

// Whether the image quad `quad` (corners top-left, top-right, bottom-right, bottom-left,
// positions as the vertex pipeline leaves them) lands through `projection` on a target of
// targetWidth x targetHeight pixels with each texel of a textureWidth x textureHeight
// texture on one pixel, texel centres on pixel centres: axis-aligned, unscaled (mirrored
// or not) and on whole pixels. Sampling it with nearest filtering then gives what bilinear
// filtering gives.
bool MapsTexelsOntoPixels(const SVertex2D* quad, const math::Matrix4& projection, float targetWidth,
                          float targetHeight, float textureWidth, float textureHeight);

// The payload of an image draw: one quad of the source rectangle, placed by the alignment.
struct DrawImageParam : GraphicsFriend {
  static constexpr unsigned kConversions = kConvertTranslate | kConvertScale | kConvertScaleXY | kConvertTransform;

  // Alignment: 0 the draw position is the left (top) edge, 1 the right (bottom), 2 the centre.
  enum Align : int { AlignStart = 0, AlignEnd = 1, AlignCentre = 2 };

  DrawImageParam() = default;
  // The whole image.
  DrawImageParam(Graphics* context, Image* image);

  // Records the quad; an image that is null, empty or without a texture records nothing.
  QSResultEnum Draw(DrawParam& param);

  Image* image = nullptr;
  int alignX = AlignStart;
  int alignY = AlignStart;
  bool flipX = false;
  bool flipY = false;
  float sourceX = 0.0f;
  float sourceY = 0.0f;
  float sourceWidth = 0.0f;
  float sourceHeight = 0.0f;
};

}  // namespace render
