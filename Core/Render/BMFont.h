#pragma once
// A bitmap font read from an XML BMFont description (resource name + ".fnt") and its page
// images: glyph rectangles on pages, laid out into lines and drawn as one indexed quad
// list per run of glyphs on the same page.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Render/Font.h"
#include "Core/Render/GraphicsFriend.h"
#include "Core/Render/TextFormat.h"

namespace render {

class Image;
class Render;

struct BMGlyph {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // pixels in the page
  float xoffset = 0.0f, yoffset = 0.0f, xadvance = 0.0f;
  std::uint32_t page = 0;
  std::uint32_t chnl = 0;
  std::map<std::uint16_t, float> kerning;  // by the code of the preceding character
};

class BMFont : public Font, public GraphicsFriend {
 public:
  // More pages than this fail the load: the page list is sized by the file's count.
  static constexpr std::uint32_t kMaxPages = 256;
  // Glyphs per vertex and index allocation: 6 16-bit indices each must fit the 1,024 an
  // overflow index buffer holds.
  static constexpr std::uint32_t kMaxGlyphsPerAlloc = 170;
  // Codes below this are found through a direct table beside the glyph map.
  static constexpr std::uint32_t kDirectGlyphs = 0x800;

  BMFont();
  ~BMFont() override;

  QSResultEnum Destroy() override;
  QSResultEnum OnNameSet() override;
  // Reads the description and its pages; the glyphs of an earlier load are dropped first.
  QSResultEnum DoLoad() override;
  // Deletes the page images; the glyphs stay.
  QSResultEnum DoUnLoad() override;

  QSResultEnum DrawText(Graphics* context, DrawTextParam* param, std::wstring_view text, const TextFormat& format,
                        float* outWidth, float* outHeight) override;
  bool HasChar(std::uint32_t code) const override;

  // Set by the owner before loading: the page images are made through it.
  void SetRender(Render* render) { mRenderer = render; }
  Render* GetRenderer() const { return mRenderer; }

  // The lines of `text` (the list is cleared first) and the block size they make.
  void Layout(std::wstring_view text, const TextFormat& format, TextLineList& lines) const;
  void BlockSize(const TextLineList& lines, const TextFormat& format, float& width, float& height) const;
  // The glyph drawn for `code`: its own, else the replacement's, else null (skipped).
  const BMGlyph* FindGlyph(std::uint32_t code, std::uint16_t replacement) const;

  const std::string& GetFace() const { return mFace; }
  bool IsBold() const { return mBold; }
  bool IsItalic() const { return mItalic; }
  const std::string& GetCharset() const { return mCharset; }
  float GetStretchH() const { return mStretchH; }
  bool IsSmooth() const { return mSmooth; }
  std::uint32_t GetAa() const { return mAa; }
  const std::array<int, 4>& GetPadding() const { return mPadding; }  // up, right, down, left
  const std::array<int, 2>& GetSpacing() const { return mSpacing; }  // horizontal, vertical
  std::uint32_t GetOutline() const { return mOutline; }
  float GetLineHeight() const { return mLineHeight; }
  float GetScaleW() const { return mScaleW; }
  float GetScaleH() const { return mScaleH; }
  const std::map<std::uint16_t, BMGlyph>& GetGlyphs() const { return mGlyphs; }
  std::size_t GetPageCount() const { return mPages.size(); }
  Image* GetPage(std::size_t id) const { return id < mPages.size() ? mPages[id].get() : nullptr; }

 private:
  struct Parser;
  QSResultEnum Parse(const std::string& bytes);
  void RebuildDirect();
  const BMGlyph* Lookup(std::uint32_t code) const;

  Render* mRenderer = nullptr;
  std::string mFace;
  bool mBold = false;
  bool mItalic = false;
  std::string mCharset;
  float mStretchH = 0.0f;
  bool mSmooth = false;
  std::uint32_t mAa = 0;
  std::array<int, 4> mPadding{};
  std::array<int, 2> mSpacing{};
  std::uint32_t mOutline = 0;
  float mLineHeight = 0.0f;
  float mScaleW = 0.0f;
  float mScaleH = 0.0f;
  std::map<std::uint16_t, BMGlyph> mGlyphs;
  std::vector<std::unique_ptr<Image>> mPages;
  std::array<const BMGlyph*, kDirectGlyphs> mDirect{};
};

}  // namespace render
