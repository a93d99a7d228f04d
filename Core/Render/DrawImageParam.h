#pragma once

#include "Core/Base/Result.h"
#include "Core/Render/DrawParam.h"
#include "Core/Render/GraphicsFriend.h"

namespace render {

class Image;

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
