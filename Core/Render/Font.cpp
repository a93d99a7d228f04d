/*
 * Builds a context-free text parameter on this font, whose draw only measures.
 */
#include "Core/Render/Font.h"

#include <utility>

namespace render {

DrawUntransformedParam<DrawTextParam> Font::MakeTextParam(std::wstring_view text) {
  return DrawUntransformedParam<DrawTextParam>(DrawTextParam(nullptr, this, text));
}

}  // namespace render
