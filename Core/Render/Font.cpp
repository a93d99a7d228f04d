#include "Core/Render/Font.h"

#include <utility>

namespace render {

DrawUntransformedParam<DrawTextParam> Font::MakeTextParam(const std::wstring& text) {
  return DrawUntransformedParam<DrawTextParam>(DrawTextParam(nullptr, this, text));
}

}  // namespace render
