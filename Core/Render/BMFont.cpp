/*
 * Loads a bitmap font from an XML description and its page images, then lays text out into lines
 * and draws it as textured quads. DoLoad reads the file, and Parse fills the metrics, the page
 * images, the glyph map and each glyph's kerning. RebuildDirect then refreshes the pointer table
 * that Lookup uses for low codes; it must run after every change to the glyph map, because the
 * table points into it. Layout splits text into lines at spaces, explicit breaks and the box
 * width, and BlockSize measures them. DrawText groups the drawn glyphs into runs by page and
 * writes them into the renderer's vertex and index caches, recording one indexed draw per piece.
 */
#include "Core/Render/BMFont.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/Base/TextFile.h"
#include "Core/Base/Tokenizer.h"
#include "Core/File/FileManager.h"
#include "Core/Render/BufferDoubleCache.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/Render.h"
#include "Core/Render/Shaders/Shader.h"
#include "Core/Resource/ResourceManager.h"

namespace render {

namespace {

// A description larger than this is not a font description.
constexpr std::uint32_t kMaxFileSize = 64u << 20;

// Only space (32) and tab (9) count as spaces: they are break opportunities in Layout and draw
// nothing in DrawText.
bool IsSpace(std::uint32_t code) { return code == 32 || code == 9; }

// The attributes of one element, read with one failure path: the first attribute that is
// missing or does not parse is logged and fails the element.
class Attributes {
 public:
  // The file name is held by reference, so an Attributes must not outlive the string it was given;
  // Parse keeps both in the same scope.
  Attributes(const tinyxml2::XMLElement* element, const std::wstring& file) : mElement(element), mFile(file) {}

  bool Float(const char* name, float& out) {
    // This first check fails both a missing attribute and one whose text is not a number.
    if (!Check(name, mElement->QueryFloatAttribute(name, &out) == tinyxml2::XML_SUCCESS)) return false;
    // Metrics that are not finite would poison every position they reach.
    return Check(name, std::isfinite(out));
  }
  bool Unsigned(const char* name, std::uint32_t& out) {
    unsigned value = 0;
    // `out` is written only after a successful query, so a failed read leaves the caller's value
    // as it was.
    if (!Check(name, mElement->QueryUnsignedAttribute(name, &value) == tinyxml2::XML_SUCCESS)) return false;
    out = value;
    return true;
  }
  bool Bool(const char* name, bool& out) {
    return Check(name, mElement->QueryBoolAttribute(name, &out) == tinyxml2::XML_SUCCESS);
  }
  // An empty value passes; only an absent attribute fails.
  bool String(const char* name, std::string& out) {
    const char* value = mElement->Attribute(name);
    if (!Check(name, value != nullptr)) return false;
    out = value;
    return true;
  }
  // Exactly N comma-separated integers.
  template <std::size_t N>
  bool Ints(const char* name, std::array<int, N>& out) {
    std::string text;
    if (!String(name, text)) return false;
    base::Tokenizer tokens(text, ',', false);
    std::string token;
    std::size_t count = 0;
    while (tokens.Next(&token)) {
      // Tokens past N are counted but not stored, so five values for N = 4 fill `out` and still
      // fail the count check below; fewer than N also fail.
      if (count < N) out[count] = base::ParseInt(token);
      ++count;
    }
    return Check(name, count == N);
  }

 private:
  // Passes `good` straight through after logging, so callers can chain reads with || and stop at
  // the first failure.
  bool Check(const char* name, bool good) {
    if (!good) {
      QS_LOG(L"%s(%d): attribute %s of %s missing or unreadable\n")
          << mFile << mElement->GetLineNum() << base::Utf8ToWide(name) << base::Utf8ToWide(mElement->Name());
    }
    return good;
  }

  const tinyxml2::XMLElement* mElement;
  const std::wstring& mFile;
};

}  // namespace

BMFont::BMFont() = default;

BMFont::~BMFont() = default;

QSResultEnum BMFont::Destroy() { return resource::ResourceManager::Release<BMFont>(this); }

QSResultEnum BMFont::OnNameSet() { return QS_OK; }

QSResultEnum BMFont::DoLoad() {
  // A reload starts empty: glyphs kept from an earlier load would outlive a changed file.
  mGlyphs.clear();
  mPages.clear();
  // Runs right after the clear: mDirect would otherwise still point into glyphs that were just
  // freed.
  RebuildDirect();
  const std::wstring file = GetName() + L".fnt";
  std::string bytes;
  // The size limit keeps an oversized file from being read into memory at all.
  if (!base::ReadWholeFile(*file::FileManager::Instance(), file, bytes, kMaxFileSize)) {
    QS_LOG(L"%s(0): no font description\n") << file;
    return QS_FAIL;
  }
  const QSResultEnum result = Parse(bytes);
  // A failed parse keeps no partial glyphs or pages, so callers see an empty font rather than one
  // cut off at the failing element.
  if (result != QS_OK) {
    mGlyphs.clear();
    mPages.clear();
  }
  // Runs on both paths so that mDirect matches whatever mGlyphs now holds.
  RebuildDirect();
  return result;
}

QSResultEnum BMFont::DoUnLoad() {
  // Layout still works afterwards, but DrawText fails on any drawn glyph because every page slot
  // is gone.
  mPages.clear();
  return QS_OK;
}

QSResultEnum BMFont::Parse(const std::string& bytes) {
  const std::wstring file = GetName() + L".fnt";
  tinyxml2::XMLDocument document;
  if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
    QS_LOG(L"%s(0): not well-formed (%s)\n") << file << base::ToWide(document.ErrorStr(), base::EncodingUtf8);
    return QS_FAIL;
  }
  // Logs the element's line (0 when there is none) and returns QS_FAIL, so each check can return
  // it directly.
  auto fail = [&file](const tinyxml2::XMLElement* at, const wchar_t* what) {
    QS_LOG(L"%s(%d): %s\n") << file << (at ? at->GetLineNum() : 0) << what;
    return QS_FAIL;
  };
  const tinyxml2::XMLElement* font = document.FirstChildElement("font");
  if (!font) return fail(nullptr, L"no font element");
  const tinyxml2::XMLElement* info = font->FirstChildElement("info");
  const tinyxml2::XMLElement* common = font->FirstChildElement("common");
  const tinyxml2::XMLElement* pages = font->FirstChildElement("pages");
  const tinyxml2::XMLElement* chars = font->FirstChildElement("chars");
  if (!info) return fail(font, L"no info element");
  if (!common) return fail(font, L"no common element");
  if (!pages) return fail(font, L"no pages element");
  if (!chars) return fail(font, L"no chars element");

  Attributes infoAttributes(info, file);
  bool unicode = false;
  if (!infoAttributes.String("face", mFace) || !infoAttributes.Float("size", mSize) ||
      !infoAttributes.Bool("bold", mBold) || !infoAttributes.Bool("italic", mItalic) ||
      !infoAttributes.String("charset", mCharset) || !infoAttributes.Bool("unicode", unicode) ||
      !infoAttributes.Float("stretchH", mStretchH) || !infoAttributes.Bool("smooth", mSmooth) ||
      !infoAttributes.Unsigned("aa", mAa) || !infoAttributes.Ints("padding", mPadding) ||
      !infoAttributes.Ints("spacing", mSpacing) || !infoAttributes.Unsigned("outline", mOutline)) {
    return QS_FAIL;
  }
  // Glyphs are keyed by character code, so only a unicode description is accepted.
  if (!unicode) return fail(info, L"not a unicode font");

  Attributes commonAttributes(common, file);
  std::uint32_t pageCount = 0, packed = 0, alpha = 0, red = 0, green = 0, blue = 0;
  if (!commonAttributes.Float("lineHeight", mLineHeight) || !commonAttributes.Float("base", mBase) ||
      !commonAttributes.Float("scaleW", mScaleW) || !commonAttributes.Float("scaleH", mScaleH) ||
      !commonAttributes.Unsigned("pages", pageCount) || !commonAttributes.Unsigned("packed", packed) ||
      !commonAttributes.Unsigned("alphaChnl", alpha) || !commonAttributes.Unsigned("redChnl", red) ||
      !commonAttributes.Unsigned("greenChnl", green) || !commonAttributes.Unsigned("blueChnl", blue)) {
    return QS_FAIL;
  }
  // Only these values are accepted: packed 0, alphaChnl 0, and 4 for each of the red, green and
  // blue channels.
  if (packed != 0 || alpha != 0 || red != 4 || green != 4 || blue != 4) {
    return fail(common, L"unsupported channel layout");
  }
  // The count is bounded before the resize below, so a huge declared count cannot allocate a huge
  // list.
  if (pageCount > kMaxPages) return fail(common, L"too many pages");

  // SetRender must have been called before loading; without it no page image can be made.
  if (!mRenderer) return fail(pages, L"no renderer for the pages");
  // A slot whose id has no page element stays null, and glyphs on it are skipped below.
  mPages.resize(pageCount);
  // Page file names are taken as relative to the description's folder.
  const std::wstring folder = base::GetDirectory(GetName());
  for (const tinyxml2::XMLElement* page = pages->FirstChildElement("page"); page;
       page = page->NextSiblingElement("page")) {
    Attributes attributes(page, file);
    std::uint32_t id = 0;
    std::string name;
    if (!attributes.Unsigned("id", id) || !attributes.String("file", name)) return QS_FAIL;
    // Ids are checked against the declared count, not against the number of page elements.
    if (id >= pageCount) return fail(page, L"page id out of range");
    std::unique_ptr<Image> image;
    const QSResultEnum result = mRenderer->CreateImage(folder + base::Utf8ToWide(name), nullptr, image);
    if (result != QS_OK || !image) {
      QS_LOG(L"%s(%d): page image %s not loaded\n") << file << page->GetLineNum() << base::Utf8ToWide(name);
      // Returns the renderer's own error when it gave one, and QS_FAIL for an OK result that
      // produced no image.
      return result != QS_OK ? result : QS_FAIL;
    }
    mPages[id] = std::move(image);  // a repeated id frees the image it replaces
  }

  for (const tinyxml2::XMLElement* element = chars->FirstChildElement("char"); element;
       element = element->NextSiblingElement("char")) {
    Attributes attributes(element, file);
    std::uint32_t id = 0;
    // Kerning starts empty here and is filled only by the kerning pass below.
    BMGlyph glyph;
    if (!attributes.Unsigned("id", id) || !attributes.Float("x", glyph.x) || !attributes.Float("y", glyph.y) ||
        !attributes.Float("width", glyph.width) || !attributes.Float("height", glyph.height) ||
        !attributes.Float("xoffset", glyph.xoffset) || !attributes.Float("yoffset", glyph.yoffset) ||
        !attributes.Float("xadvance", glyph.xadvance) || !attributes.Unsigned("page", glyph.page) ||
        !attributes.Unsigned("chnl", glyph.chnl)) {
      return QS_FAIL;
    }
    // Codes are 16-bit: a larger one would land on another character.
    if (id > 0xFFFF) {
      QS_LOG(L"%s(%d): char %d beyond 16 bits skipped\n") << file << element->GetLineNum() << id;
      continue;
    }
    // For example, page="2" with pages="2" is out of range, so that char is skipped instead of
    // failing the load.
    if (glyph.page >= mPages.size() || !mPages[glyph.page]) {
      QS_LOG(L"%s(%d): char %d on page %d without an image skipped\n")
          << file << element->GetLineNum() << id << glyph.page;
      continue;
    }
    // A repeated id replaces the earlier glyph.
    mGlyphs[static_cast<std::uint16_t>(id)] = std::move(glyph);
  }

  // Kernings are optional; a font without them loads with empty kerning maps.
  if (const tinyxml2::XMLElement* kernings = font->FirstChildElement("kernings")) {
    for (const tinyxml2::XMLElement* element = kernings->FirstChildElement("kerning"); element;
         element = element->NextSiblingElement("kerning")) {
      Attributes attributes(element, file);
      std::uint32_t first = 0, second = 0;
      float amount = 0.0f;
      if (!attributes.Unsigned("first", first) || !attributes.Unsigned("second", second) ||
          !attributes.Float("amount", amount)) {
        return QS_FAIL;
      }
      // A pair is stored on its second (following) glyph, keyed by the first (preceding) code,
      // which is how Kerning looks it up. A missing second glyph fails the load, while a first
      // code beyond 16 bits only skips the pair.
      auto glyph = second <= 0xFFFF ? mGlyphs.find(static_cast<std::uint16_t>(second)) : mGlyphs.end();
      if (glyph == mGlyphs.end()) return fail(element, L"kerning for a character without a glyph");
      if (first > 0xFFFF) {
        QS_LOG(L"%s(%d): kerning after char %d beyond 16 bits skipped\n") << file << element->GetLineNum() << first;
        continue;
      }
      // A repeated pair keeps the last amount.
      glyph->second.kerning[static_cast<std::uint16_t>(first)] = amount;
    }
  }
  return QS_OK;
}

void BMFont::RebuildDirect() {
  // The table holds pointers into map nodes, which std::map keeps in place until they are erased;
  // any insert or clear of mGlyphs needs this rebuild.
  mDirect.fill(nullptr);
  for (const auto& [code, glyph] : mGlyphs) {
    if (code < kDirectGlyphs) mDirect[code] = &glyph;
  }
}

// Code 0x41 reads mDirect[0x41], code 0x4E00 searches the map, and code 0x10000 is null because no
// key can hold it.
const BMGlyph* BMFont::Lookup(std::uint32_t code) const {
  if (code < kDirectGlyphs) return mDirect[code];
  if (code > 0xFFFF) return nullptr;
  auto found = mGlyphs.find(static_cast<std::uint16_t>(code));
  return found == mGlyphs.end() ? nullptr : &found->second;
}

const BMGlyph* BMFont::FindGlyph(std::uint32_t code, std::uint16_t replacement) const {
  const BMGlyph* glyph = Lookup(code);
  // A replacement of 0 means none, so a glyph for code 0 can never serve as a replacement.
  if (!glyph && replacement != 0) glyph = Lookup(replacement);
  return glyph;
}

bool BMFont::HasChar(std::uint32_t code) const { return Lookup(code) != nullptr; }

namespace {

// Pairs the glyph with the character just before it in the text, whether or not that character was
// drawn; the first character has no pair.
float Kerning(const BMGlyph& glyph, std::wstring_view text, std::size_t i) {
  if (i == 0 || glyph.kerning.empty()) return 0.0f;
  const auto previous = static_cast<std::uint32_t>(text[i - 1]);
  if (previous > 0xFFFF) return 0.0f;
  auto found = glyph.kerning.find(static_cast<std::uint16_t>(previous));
  return found == glyph.kerning.end() ? 0.0f : found->second;
}

}  // namespace

void BMFont::Layout(std::wstring_view text, const TextFormat& format, TextLineList& lines) const {
  lines.clear();
  // The count is capped because TextLine stores first and count as 32-bit values.
  const std::size_t n = std::min<std::size_t>(text.size(), std::numeric_limits<std::uint32_t>::max());
  float committed = format.firstLineIndent;  // width of the line up to its last break opportunity
  float word = 0.0f;                         // the current word
  float pending = 0.0f;                      // spaces after the committed part
  std::size_t lineStart = 0, wordStart = 0, breakAt = 0;
  bool hasBreak = false, inSpaces = false, paragraph = true;
  std::uint32_t spaces = 0, spacesAtBreak = 0;

  // A line covers [lineStart, end); the character at `end` belongs to neither this line nor, for a
  // break, the next.
  auto record = [&](std::size_t end, float width, std::uint32_t lineSpaces, float indent, bool wrapped) {
    lines.push_back({width, static_cast<std::uint32_t>(lineStart), static_cast<std::uint32_t>(end - lineStart),
                     lineSpaces, indent, wrapped});
  };

  for (std::size_t i = 0; i < n; ++i) {
    const auto code = static_cast<std::uint32_t>(text[i]);
    const float indent = paragraph ? format.firstLineIndent : 0.0f;
    // A break ends the line; trailing spaces before it are left out of both the range and the
    // width.
    if (code == format.lineBreak) {
      if (inSpaces) {
        // Example with a and b at 10, space at 5 and no letterSpacing: for "ab \n", the space
        // gives committed 20, pending 5 and breakAt 2, so the line is "ab" with width 20.
        record(breakAt, committed + word, 0, indent, false);
      } else {
        record(i, committed + pending + word, 0, indent, false);
      }
      lineStart = wordStart = i + 1;
      committed = pending = 0.0f;
      word = format.firstLineIndent;
      hasBreak = inSpaces = false;
      paragraph = true;
      spaces = 0;
      continue;
    }
    // The lookup comes before the space test, so a space the font has adds its own advance.
    const BMGlyph* glyph = FindGlyph(code, format.replacement);
    if (IsSpace(code)) {
      // The first space of a run commits the word and the spaces that preceded it, making this run
      // the latest break opportunity.
      if (!inSpaces) {
        committed += word + pending;
        word = pending = 0.0f;
        breakAt = i;
        hasBreak = true;
        // spacesAtBreak counts only the spaces inside the line, before this run, which are the
        // ones justification widens.
        spacesAtBreak = spaces;
        inSpaces = true;
      }
      // A space the font lacks still separates words; it has no width.
      if (glyph) pending += glyph->xadvance + format.letterSpacing;
      ++spaces;
      continue;
    }
    // A character with no glyph and no replacement takes no width but stays inside the line's
    // range.
    if (!glyph) continue;
    if (inSpaces) {
      inSpaces = false;
      // wordStart is where the next line begins if this word wraps.
      wordStart = i;
    }
    const float advance = format.letterSpacing + glyph->xadvance + Kerning(*glyph, text, i);
    word += advance;
    // A box width of 0 or less never wraps. The fit test includes the pending spaces before the
    // word.
    if (format.boxWidth <= 0.0f || committed + pending + word <= format.boxWidth) continue;
    if (hasBreak) {
      // The current word moves to the next line with the width it has so far.
      record(breakAt, committed, spacesAtBreak, indent, true);
      lineStart = wordStart;
    } else if (i == lineStart + 1) {
      // The first character stands alone; its width includes this one's advance. The next
      // line keeps this character's advance: starting it at 0 would let the line overrun
      // the box, and drop a last character that stands alone.
      record(lineStart + 1, committed + word, 0, 0.0f, false);
      lineStart = wordStart = i;
      word = format.letterSpacing + glyph->xadvance;
    } else {
      // The break falls before this character, and its advance opens the next line. With box 25
      // and letters at 10, the "c" of "abc" makes 30, so "ab" is recorded with width 20 and "c"
      // starts the next line at 10.
      record(i, committed + word - advance, 0, indent, true);
      lineStart = wordStart = i;
      word = format.letterSpacing + glyph->xadvance;
    }
    // After any wrap, the new line has no committed part and no break, and it is not a paragraph's
    // first line, so its indent is 0.
    committed = pending = 0.0f;
    hasBreak = paragraph = false;
    spaces = 0;
  }
  // The last line is recorded only when its width is positive; empty text gives no lines.
  if (committed + word > 0.0f) {
    const float indent = paragraph ? format.firstLineIndent : 0.0f;
    if (inSpaces) {
      record(breakAt, committed + word, 0, indent, false);
    } else {
      record(n, committed + pending + word, 0, indent, false);
    }
  }
}

void BMFont::BlockSize(const TextLineList& lines, const TextFormat& format, float& width, float& height) const {
  width = 0.0f;
  for (std::size_t i = 0; i < lines.size(); ++i) width = std::max(width, lines[i].width);
  // A fixed box (boxWidth > 0 without sizeToContent) sets the width regardless of the lines.
  if (!format.sizeToContent && format.boxWidth > 0.0f) width = format.boxWidth;
  height = mSize;
  if (lines.size() >= 2) {
    // Example with size 16, line advance 20 and extraLineSpacing 2: three lines give 16 + 22 * 2 =
    // 60. An empty list still gives mSize.
    height += (GetLineAdvance() + format.extraLineSpacing) * static_cast<float>(lines.size() - 1);
  }
}

QSResultEnum BMFont::DrawText(Graphics* context, DrawTextParam* param, std::wstring_view text,
                              const TextFormat& format, float* outWidth, float* outHeight) {
  // Bound to the context for this call only.
  Bind(context);
  // The guard unbinds on every return path, including the early ones.
  struct Unbind {
    BMFont* font;
    ~Unbind() { font->Bind(nullptr); }
  } unbind{this};

  TextLineList lines;
  Layout(text, format, lines);
  float blockWidth = 0.0f, blockHeight = 0.0f;
  BlockSize(lines, format, blockWidth, blockHeight);
  if (outWidth) *outWidth = blockWidth;
  if (outHeight) *outHeight = blockHeight;
  // A null context makes this a measurement only: the sizes are already written.
  if (!context || lines.empty()) return QS_OK;

  // The drawn glyphs in order: those of each line that are not spaces, breaks or skipped.
  auto forEachGlyph = [&](auto&& visit) {
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const TextLine& line = lines[l];
      for (std::size_t i = line.first; i < std::size_t{line.first} + line.count; ++i) {
        const auto code = static_cast<std::uint32_t>(text[i]);
        if (code == format.lineBreak || IsSpace(code)) continue;
        if (const BMGlyph* glyph = FindGlyph(code, format.replacement)) visit(*glyph);
      }
    }
  };
  // Runs are built with the same order and skip rules as the drawing loop below; emit relies on
  // that match, so a change to one must go to both.
  TextRunList runs;
  bool pagesMissing = false;
  forEachGlyph([&](const BMGlyph& glyph) {
    // Every glyph is checked before anything is allocated, so emit and finishPiece can read mPages
    // without checks.
    if (glyph.page >= mPages.size() || !mPages[glyph.page]) pagesMissing = true;
    if (!runs.empty() && runs.back().page == glyph.page) {
      ++runs.back().count;
    } else {
      runs.push_back({glyph.page, 1});
    }
  });
  if (pagesMissing) {
    QS_LOG(L"font %s: drawn without its pages\n") << GetName();
    return QS_FAIL;
  }
  if (runs.empty()) return QS_OK;

  ShaderTextured* shader = context->GetShader();
  VertexCache<SVertex2D>* vertexCache = mRender ? GetVertexCache<SVertex2D>(*mRender) : nullptr;
  IndexCache16* indexCache = mRender ? mRender->GetIndexCache16() : nullptr;
  if (!shader || !vertexCache || !indexCache) return QS_FAIL;
  SetShaderImpl(shader->GetImpl());
  GiveProjection(shader);
  const std::uint32_t diffuse = PackArgb(context->color);
  // Tint is clamped to [0, 1] before it is packed.
  const float tint = context->tint >= 1.0f ? 1.0f : (context->tint > 0.0f ? context->tint : 0.0f);
  const std::uint32_t t = static_cast<std::uint32_t>(tint * 255.0f) & 0xFFu;
  // Example: tint 0.5 gives t = 127, so the specular value is 0x7F80, with t in bits 8 to 15 and
  // 255 - t in the low byte.
  const std::uint32_t specular = (t << 8) | (255u - t);
  const VertexFormat& vertexFormat = *GetVertexFormat(SVertex2D::kFormatIndex);

  // The piece being filled: at most kMaxGlyphsPerAlloc glyphs of the current run.
  std::size_t run = 0;
  // `run` and `runLeft` follow the current run and its undrawn glyphs; `filled` counts the glyphs
  // written into the current piece.
  std::uint32_t runLeft = runs[0].count, pieceSize = 0, filled = 0;
  SVertex2D* vertices = nullptr;
  std::uint16_t* indices = nullptr;
  BufferRange vertexRange, indexRange;
  QSResultEnum result = QS_OK;

  auto finishPiece = [&]() -> QSResultEnum {
    const std::uint32_t count = 4 * pieceSize;
    if (param) {
      param->OffsetAndTransform(vertices, vertexFormat, count);
    } else {
      ApplyContextTransform(vertices, vertexFormat, count);
    }
    ApplyHalfPixel(vertices, vertexFormat, count);
    // A piece never crosses a run, so the current run's page serves every glyph in it.
    const Image* page = mPages[runs[run].page].get();
    shader->SetTexture(page->GetDeviceTexture());
    SetVertexBuffer(vertexRange.buffer);
    SetIndexBuffer(indexRange.buffer);
    ApplyState();
    return mRender->RecordDrawIndexed(PrimitiveTriangleList, indexRange.start, 2 * pieceSize, vertexRange.start,
                                      count);
  };

  auto emit = [&](const BMGlyph& glyph, float x, float y) -> QSResultEnum {
    if (filled == 0) {
      // Capped by both the run's remainder and kMaxGlyphsPerAlloc: a run of 400 glyphs draws as
      // pieces of 170, 170 and 60.
      pieceSize = std::min(runLeft, kMaxGlyphsPerAlloc);
      QSResultEnum allocated = vertexCache->Alloc(4 * pieceSize, vertices, &vertexRange);
      if (allocated == QS_OK) allocated = indexCache->Alloc(6 * pieceSize, indices, &indexRange);
      // On failure, the error goes back to the drawing loop, which stops at once.
      if (allocated != QS_OK) return allocated;
    }
    const Image* page = mPages[glyph.page].get();
    // A floor of 1 keeps a zero-sized image from dividing by zero.
    const float pageWidth = static_cast<float>(std::max<std::uint32_t>(page->GetWidth(), 1));
    const float pageHeight = static_cast<float>(std::max<std::uint32_t>(page->GetHeight(), 1));
    const float x0 = x + glyph.xoffset, y0 = y + glyph.yoffset;
    const float x1 = x0 + glyph.width, y1 = y0 + glyph.height;
    // Texture coordinates are divided by the image's actual size, not by scaleW and scaleH.
    const float ul = glyph.x / pageWidth, ur = (glyph.x + glyph.width) / pageWidth;
    const float vt = glyph.y / pageHeight, vb = (glyph.y + glyph.height) / pageHeight;
    SVertex2D* v = vertices + 4 * filled;
    v[0] = {x0, y0, 0.0f, 1.0f, diffuse, specular, ul, vt};
    v[1] = {x1, y0, 0.0f, 1.0f, diffuse, specular, ur, vt};
    v[2] = {x1, y1, 0.0f, 1.0f, diffuse, specular, ur, vb};
    v[3] = {x0, y1, 0.0f, 1.0f, diffuse, specular, ul, vb};
    // Indices address the vertex buffer directly, so they add the vertex range's start.
    const auto s = static_cast<std::uint16_t>(vertexRange.start + 4 * filled);
    std::uint16_t* at = indices + 6 * filled;
    // Two triangles per quad: 0-1-2 and 0-2-3.
    at[0] = s;
    at[1] = static_cast<std::uint16_t>(s + 1);
    at[2] = static_cast<std::uint16_t>(s + 2);
    at[3] = s;
    at[4] = static_cast<std::uint16_t>(s + 2);
    at[5] = static_cast<std::uint16_t>(s + 3);
    ++filled;
    --runLeft;
    if (filled < pieceSize) return QS_OK;
    const QSResultEnum drawn = finishPiece();
    filled = 0;
    // Resetting `filled` makes the next emit allocate a new piece; the next run starts once this
    // one is used up.
    if (runLeft == 0 && ++run < runs.size()) runLeft = runs[run].count;
    return drawn;
  };

  // The same step BlockSize uses, so drawn lines match the measured height.
  const float lineStep = GetLineAdvance() + format.extraLineSpacing;
  for (std::size_t l = 0; l < lines.size() && result == QS_OK; ++l) {
    const TextLine& line = lines[l];
    float x = line.indent, perSpace = 0.0f, perLetter = 0.0f;
    switch (format.lineAlignment) {
      // Right alignment ignores the line's indent.
      case kTextAlignRight: x = blockWidth - line.width; break;
      case kTextAlignCentre: x = (blockWidth - line.width) / 2.0f + line.indent; break;
      case kTextAlignJustify:
        // Only wrapped lines are justified; lines ended by a break or by the text stay
        // left-aligned.
        if (!line.wrapped) break;
        if (line.spaces > 0) {
          // Example: a block of 100, a line of 80 and 4 spaces give 5 extra for each space.
          perSpace = (blockWidth - line.width) / static_cast<float>(line.spaces);
        } else if (format.justifyLetters && line.count >= 2) {
          // Example: a block of 100, a line of 91 and 10 characters give 1 extra after each of the
          // first 9.
          perLetter = (blockWidth - line.width) / static_cast<float>(line.count - 1);
        }
        break;
      default: break;
    }
    // Each line starts at y = l * lineStep; a glyph's yoffset places it within the line.
    const float y = static_cast<float>(l) * lineStep;
    for (std::size_t i = line.first; i < std::size_t{line.first} + line.count && result == QS_OK; ++i) {
      const auto code = static_cast<std::uint32_t>(text[i]);
      if (code == format.lineBreak) continue;
      const BMGlyph* glyph = FindGlyph(code, format.replacement);
      if (IsSpace(code)) {
        // A space moves the pen by the width Layout gave it, plus its share of justification.
        x += (glyph ? glyph->xadvance + format.letterSpacing : 0.0f) + perSpace;
        continue;
      }
      if (!glyph) continue;
      result = emit(*glyph, x, y);
      x += glyph->xadvance + format.letterSpacing + perLetter;
    }
  }
  // The first failed emit stops both loops, and its result is returned.
  return result;
}

}  // namespace render
