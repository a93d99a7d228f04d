/*
 * Turns a string into a row of chunks: runs of text measured with the font, and pictures standing
 * in for chosen characters. setText rebuilds the chunks only when the text, an icon or the font
 * has changed. draw sums the chunk widths to centre the row, then draws each chunk left to right;
 * it lends the text's font to the graphics context and puts the previous font back afterwards.
 */
#include "Src/td/hud/AttributedText.h"

#include <utility>

#include "Core/Render/Font.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"

void AttributedChunk::draw(render::Graphics&, float, float) {}

AttributedStringChunk::AttributedStringChunk(std::wstring piece, render::Font* font)
    : text(std::move(piece)), mHasFont(font != nullptr) {
  // Without a font, or with empty text, the width stays 0. Otherwise the measurement's width
  // output points at this chunk's width field.
  if (!font || text.empty()) return;
  auto measure = font->MakeTextParam(text);
  measure->outWidth = &width;
}

void AttributedStringChunk::draw(render::Graphics& graphics, float x, float y) {
  if (!mHasFont || text.empty() || !graphics.font) return;
  auto param = graphics.DrawText(text).Translate({x, y});
  param->alignX = render::DrawTextParam::AlignStart;
  param->alignY = render::DrawTextParam::AlignCentre;
}

AttributedImageChunk::AttributedImageChunk(render::Image* picture) : image(picture) {
  // The picture must not be null; setText makes image chunks only for icons that have a picture.
  width = static_cast<float>(image->GetWidth());
}

void AttributedImageChunk::draw(render::Graphics& graphics, float x, float y) {
  auto param = graphics.DrawImage(image).Translate({x, y});
  param->alignX = render::DrawImageParam::AlignStart;
  param->alignY = render::DrawImageParam::AlignCentre;
}

AttributedText::~AttributedText() = default;

void AttributedText::setIcon(wchar_t character, render::Image* image) {
  mIcons[character] = image;
  mBuilt = false;
}

void AttributedText::setFont(resource::ResourcePtr font) {
  // Owners set the font every frame: the same one keeps the chunks.
  if (font.Get() == mFont.Get()) return;
  mFont = std::move(font);
  mBuilt = false;
}

// With '$' mapped to a coin, "12$5" becomes "12", coin, "5", and "12$" becomes "12", coin and an
// empty chunk. A character mapped to null splits the text and leaves nothing in its place.
void AttributedText::setText(const std::wstring& text) {
  if (mBuilt && text == mText) return;
  mText = text;
  mChunks.clear();
  auto* font = mFont.As<render::Font>();
  std::size_t start = 0;
  for (std::size_t i = 0; i < mText.size(); ++i) {
    const auto icon = mIcons.find(mText[i]);
    if (icon == mIcons.end()) continue;
    if (i > start) mChunks.push_back(std::make_unique<AttributedStringChunk>(mText.substr(start, i - start), font));
    if (icon->second) mChunks.push_back(std::make_unique<AttributedImageChunk>(icon->second));
    start = i + 1;
  }
  // The rest, also when empty: a text ending in a picture ends in an empty chunk.
  mChunks.push_back(std::make_unique<AttributedStringChunk>(mText.substr(start), font));
  mBuilt = true;
}

float AttributedText::width() const {
  float total = 0.0f;
  for (const auto& chunk : mChunks) total += chunk->width;
  return total;
}

void AttributedText::draw(render::Graphics& graphics, float x, float y) {
  render::Font* const previous = graphics.font;
  if (mFont) graphics.font = mFont.As<render::Font>();
  // Centring example: chunks 30 and 20 wide drawn at x = 100 start at 75, and the second starts at
  // 105.
  float left = x - width() / 2.0f;
  for (const auto& chunk : mChunks) {
    chunk->draw(graphics, left, y);
    left += chunk->width;
  }
  graphics.font = previous;
}
