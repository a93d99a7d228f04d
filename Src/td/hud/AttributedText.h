#pragma once
// A one-line text in which chosen characters stand for small pictures (a price followed by
// a coin or a gem): cut into chunks at those characters, drawn side by side, centred.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Resource/ResourcePtr.h"

namespace render {
class Font;
class Graphics;
class Image;
}  // namespace render

class AttributedChunk {
 public:
  virtual ~AttributedChunk() = default;
  // Left edge at x, vertically centred on y. The base draws nothing.
  virtual void draw(render::Graphics& graphics, float x, float y);

  float width = 0.0f;  // design pixels
};

// A piece of text in the context's current font, measured once when made.
class AttributedStringChunk : public AttributedChunk {
 public:
  AttributedStringChunk(std::wstring text, render::Font* font);
  void draw(render::Graphics& graphics, float x, float y) override;

  std::wstring text;

 private:
  bool mHasFont;  // without a font the chunk neither measures nor draws
};

// A picture as wide as its pixels.
class AttributedImageChunk : public AttributedChunk {
 public:
  explicit AttributedImageChunk(render::Image* picture);
  void draw(render::Graphics& graphics, float x, float y) override;

  render::Image* image;  // belongs to its sprite set
};

class AttributedText {
 public:
  AttributedText() = default;
  AttributedText(const AttributedText&) = delete;
  AttributedText& operator=(const AttributedText&) = delete;
  ~AttributedText();

  // The character stands for the picture from the next setText on; a null picture makes the
  // character vanish from the text (a frame that did not load).
  void setIcon(wchar_t character, render::Image* image);
  // The font that measures and draws the text; an empty handle measures and draws nothing.
  void setFont(resource::ResourcePtr font);
  // Cuts `text` into chunks. The same text with the same icons and font keeps its chunks:
  // owners relabel every frame.
  void setText(const std::wstring& text);
  // The chunks side by side, the whole centred on x and vertically on y, in the font.
  void draw(render::Graphics& graphics, float x, float y);

  const std::wstring& text() const { return mText; }
  const std::vector<std::unique_ptr<AttributedChunk>>& chunks() const { return mChunks; }
  float width() const;

 private:
  std::wstring mText;
  std::vector<std::unique_ptr<AttributedChunk>> mChunks;
  resource::ResourcePtr mFont;
  std::map<wchar_t, render::Image*> mIcons;
  bool mBuilt = false;  // the chunks stand for mText with the current icons and font
};
