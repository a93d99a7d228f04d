#pragma once

#include <cstdint>
#include <string_view>

#include "Core/Base/Result.h"
#include "Core/Render/DrawParam.h"
#include "Core/Render/GraphicsFriend.h"
#include "Core/Render/TextFormat.h"

namespace math {
struct BoundingBox;
}

namespace render {

class Font;

// The payload of a text draw. The font lays the text out and hands every run of glyph
// vertices back through OffsetAndTransform, which places the block by the alignment and
// moves it by the wrapping parameter and the context transform. The text is viewed, not
// copied: the caller keeps it alive until the parameter is drawn.
struct DrawTextParam : GraphicsFriend {
  static constexpr unsigned kConversions = kConvertTranslate | kConvertScale;

  // Horizontal: 0 left, 1 right, 2 centre. Vertical: 0 top, 1 bottom, 2 centre, 3 the base
  // line of the first line.
  enum Align : int { AlignStart = 0, AlignEnd = 1, AlignCentre = 2, AlignBaseLine = 3 };

  DrawTextParam() = default;
  // Without a context the draw only measures.
  DrawTextParam(Graphics* context, Font* textFont, std::wstring_view drawn);

  // Lays out and draws (or measures) the text, then fills the out pointers that are set.
  QSResultEnum Draw(DrawParam& param);
  // For each run of vertices: the alignment offset, the wrapping parameter's transform,
  // the context transform. The font adds the half-pixel offset afterwards.
  void OffsetAndTransform(void* vertices, const VertexFormat& format, std::uint32_t count);

  std::wstring_view text;
  Font* font = nullptr;
  TextFormat format;
  int alignX = AlignStart;
  int alignY = AlignStart;
  float width = 0.0f;   // measured by the draw
  float height = 0.0f;
  DrawParam* wrapper = nullptr;  // the parameter being drawn, set by Draw
  float* outWidth = nullptr;
  float* outHeight = nullptr;
  math::BoundingBox* outBox = nullptr;  // the transformed block rectangle
};

}  // namespace render
