#pragma once

#include <string>

#include "Core/Render/DrawTextParam.h"
#include "Core/Render/TextFormat.h"
#include "Core/Resource/ResourcePtr.h"
#include "Framework/Layer/Layer.h"

namespace render {
class Font;
}

namespace layer {

// Draws a text in a font (a counted font resource); hit anywhere inside its measured block.
// Without a font or with an empty text it draws nothing and has no bounds.
class TextLayer : public Layer {
 public:
  TextLayer(const resource::ResourcePtr& font, std::wstring text);
  // A wrapped text: the box width, the first-line indent, the line alignment and whether
  // justified lines without spaces spread their letters.
  TextLayer(const resource::ResourcePtr& font, std::wstring text, float boxWidth, float firstLineIndent,
            int lineAlignment, bool justifyLetters);

  void SetFont(const resource::ResourcePtr& font);
  void SetText(std::wstring text);
  void SetFormat(const render::TextFormat& format);
  // render::DrawTextParam alignments: horizontal 0 left, 1 right, 2 centre; vertical 0 top,
  // 1 bottom, 2 centre, 3 the first base line.
  void SetAlign(int alignX, int alignY);

  render::Font* GetFont() const { return mFont.As<render::Font>(); }
  const std::wstring& GetText() const { return mText; }
  const render::TextFormat& GetFormat() const { return mFormat; }
  int GetAlignX() const { return mAlignX; }
  int GetAlignY() const { return mAlignY; }

  // Moves the layer so that its text's top-left corner lies on whole pixels.
  void SnapToPixels();

  QSResultEnum Draw(render::Graphics* graphics) override;
  // The measured block, placed by the alignment.
  void CalcLocalBounds() override;
  bool HitTestPoint(const math::Vector3& local) const override;

 private:
  // The text's block in local space; empty without font or text.
  math::BoundingBox Measure();

  resource::ResourcePtr mFont;
  std::wstring mText;
  render::TextFormat mFormat;
  int mAlignX = render::DrawTextParam::AlignStart;
  int mAlignY = render::DrawTextParam::AlignStart;
};

}  // namespace layer
