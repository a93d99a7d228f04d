#pragma once
// A font as a resource: metrics, a glyph test, and the text draw that lays a text out and
// draws it (or only measures it without a context).

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/Base/Result.h"
#include "Core/Render/DrawParam.h"
#include "Core/Render/DrawTextParam.h"
#include "Core/Render/TextFormat.h"
#include "Core/Resource/Resource.h"

namespace render {

class Graphics;

class Font : public resource::Resource {
 public:
  Font() = default;
  ~Font() override = default;

  float GetBase() const { return mBase; }  // top of a line to its base line
  float GetDescent() const { return mSize - mBase; }
  float GetSize() const { return mSize; }
  float GetLineAdvance() const { return mSize + mLineSpacing; }
  float GetLineSpacing() const { return mLineSpacing; }

  // Lays `text` out and, with a context, draws it, handing every run of vertices to
  // `param` (which may be null when only measuring). The block size goes to the out
  // pointers that are set before anything is drawn.
  virtual QSResultEnum DrawText(Graphics* context, DrawTextParam* param, std::wstring_view text,
                                const TextFormat& format, float* outWidth, float* outHeight) = 0;
  // Whether the font has a glyph for the character; codes above 0xFFFF never do.
  virtual bool HasChar(std::uint32_t code) const = 0;

  // A text parameter bound to this font and to no context: its draw only measures. The text
  // is viewed, as with Graphics::DrawText.
  DrawUntransformedParam<DrawTextParam> MakeTextParam(std::wstring_view text);
  DrawUntransformedParam<DrawTextParam> MakeTextParam(const wchar_t* text) {
    return MakeTextParam(std::wstring_view(text));
  }
  DrawUntransformedParam<DrawTextParam> MakeTextParam(std::wstring&&) = delete;

 protected:
  float mBase = 0.0f;
  float mSize = 0.0f;
  float mLineSpacing = 0.0f;  // nothing in a font file sets it
};

}  // namespace render
