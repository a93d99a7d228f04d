// Bitmap fonts over the recording back end: the reader's failures and skips, the layout of
// a synthetic font with fixed advances, and what a text draw records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/Math/BoundingBox.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Resource/ResourceManager.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

namespace {

using render::BMFont;
using render::Graphics;
using render::SVertex2D;
using render::TextFormat;
using render::TextLine;

constexpr float kSize = 20.0f;
constexpr float kBase = 16.0f;

// The synthetic font: letters, digits and '?' advance 10 ('W' 30), the space 5; each glyph is
// the 8 x 12 rectangle at (8, 4) of its page, drawn 1 right and 2 down from the pen; 'x' and
// 'y' lie on page 1; 'A' after 'V' kerns by -2. Page 2 is declared without an element.
std::string Char(std::uint32_t id, float advance, int page = 0, const char* rect = "x=\"8\" y=\"4\" width=\"8\" height=\"12\"") {
  std::ostringstream out;
  out << "<char id=\"" << id << "\" " << rect << " xoffset=\"1\" yoffset=\"2\" xadvance=\"" << advance
      << "\" page=\"" << page << "\" chnl=\"15\"/>\n";
  return out.str();
}

std::string FontXml() {
  std::string chars;
  for (char c = 'a'; c <= 'z'; ++c) chars += Char(static_cast<std::uint32_t>(c), 10, c == 'x' || c == 'y' ? 1 : 0);
  for (char c = 'A'; c <= 'Z'; ++c) chars += Char(static_cast<std::uint32_t>(c), c == 'W' ? 30 : 10);
  for (char c = '0'; c <= '9'; ++c) chars += Char(static_cast<std::uint32_t>(c), 10);
  chars += Char('?', 10);
  chars += Char(' ', 5, 0, "x=\"0\" y=\"0\" width=\"0\" height=\"0\"");
  chars += Char(0xF600, 10);
  chars += Char(0x1F600, 99);  // beyond 16 bits: skipped, never folded onto U+F600
  chars += Char(0x263A, 10, 2);  // on a page without an element: skipped
  return "<?xml version=\"1.0\"?>\n<font>\n"
         "<info face=\"Test Face\" size=\"20\" bold=\"1\" italic=\"0\" charset=\"\" unicode=\"1\" stretchH=\"100\" "
         "smooth=\"1\" aa=\"2\" padding=\"1,2,3,4\" spacing=\"5,6\" outline=\"0\"/>\n"
         "<common lineHeight=\"22\" base=\"16\" scaleW=\"64\" scaleH=\"64\" pages=\"3\" packed=\"0\" alphaChnl=\"0\" "
         "redChnl=\"4\" greenChnl=\"4\" blueChnl=\"4\"/>\n"
         "<pages><page id=\"0\" file=\"f_0.png\"/><page id=\"1\" file=\"f_1.png\"/></pages>\n"
         "<chars count=\"70\">\n" +
         chars +
         "</chars>\n"
         "<kernings count=\"1\"><kerning first=\"86\" second=\"65\" amount=\"-2\"/></kernings>\n"
         "</font>\n";
}

// `text` with the first occurrence of `from` replaced; the test fails when there is none.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class FontTest : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    LayeredImageTest::SetUp();
    ASSERT_EQ(render.Init(), QS_OK);
    Put("fonts/f_0.png", test::PngFile(std::vector<std::uint32_t>(64 * 64, 0x80FFFFFFu), 64, 64));
    Put("fonts/f_1.png", test::PngFile(std::vector<std::uint32_t>(64 * 64, 0x40FFFFFFu), 64, 64));
    Put("fonts/f_2.png", test::PngFile(std::vector<std::uint32_t>(64 * 64, 0x20FFFFFFu), 64, 64));
  }
  // The font goes before the resource manager: a handle that outlives it keeps its object.
  void TearDown() override {
    handle = {};
    LayeredImageTest::TearDown();
  }

  // The font "fonts/test" read from `xml` (nothing written when `xml` is empty).
  BMFont* LoadFont(const std::string& xml, QSResultEnum expected = QS_OK) {
    if (!xml.empty()) Put("fonts/test.fnt", xml);
    handle = resource::ResourceManager::Get<BMFont>(L"fonts/test");
    auto* font = handle.As<BMFont>();
    EXPECT_NE(font, nullptr);
    if (!font) return nullptr;
    font->SetRender(&render);
    if (expected == QS_OK) {
      EXPECT_EQ(font->Load(), QS_OK);
    } else {
      EXPECT_NE(font->Load(), QS_OK);
    }
    return font;
  }

  QSResultEnum Frame(const std::function<void(Graphics&)>& draw) {
    render.calls.clear();
    EXPECT_EQ(render.RecordBeginScene(), QS_OK);
    {
      Graphics graphics(&render);
      graphics.font = font;
      draw(graphics);
    }
    EXPECT_EQ(render.RecordEndScene(), QS_OK);
    return render.Replay();
  }

  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : render.calls) {
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
  }

  // The primitives of every indexed draw of the last frame, added up.
  int DrawnTriangles() const {
    int total = 0;
    for (const std::string& call : Calls("DrawIndexedPrimitive")) {
      std::istringstream in(call.substr(std::strlen("DrawIndexedPrimitive")));
      int type = 0, indexSize = 0, start = 0, count = 0;
      in >> type >> indexSize >> start >> count;
      total += count;
    }
    return total;
  }

  // The first `glyphs` quads of the vertex cache's primary buffer, as the last frame left them.
  std::vector<SVertex2D> Quads(std::size_t glyphs) const {
    const auto* buffer =
        static_cast<test::MemoryBuffer*>(render::GetVertexCache<SVertex2D>(render)->GetPrimaryBuffer());
    std::vector<SVertex2D> out(4 * glyphs);
    std::memcpy(out.data(), buffer->Bytes().data(), out.size() * sizeof(SVertex2D));
    return out;
  }
  // Where the pen stood for each quad: its top-left corner less the glyph offset and the
  // half pixel.
  std::vector<float> PenX(std::size_t glyphs) const {
    std::vector<float> xs;
    const std::vector<SVertex2D> quads = Quads(glyphs);
    for (std::size_t i = 0; i < glyphs; ++i) xs.push_back(quads[4 * i].x - 1.0f + 0.5f);
    return xs;
  }

  test::RecordingRender render;
  resource::ResourcePtr handle;
  BMFont* font = nullptr;
};

TEST_F(FontTest, LoadFailures) {
  struct Case {
    const char* label;
    std::string xml;  // empty: no file at all
  };
  const std::string good = FontXml();
  const std::vector<Case> cases = {
      {"missing file", ""},
      {"broken XML", good.substr(0, good.size() / 2)},
      {"no font element", Replace(Replace(good, "<font>", "<fnt>"), "</font>", "</fnt>")},
      {"unicode 0", Replace(good, "unicode=\"1\"", "unicode=\"0\"")},
      {"packed 1", Replace(good, "packed=\"0\"", "packed=\"1\"")},
      {"alphaChnl 1", Replace(good, "alphaChnl=\"0\"", "alphaChnl=\"1\"")},
      {"a colour channel 0", Replace(good, "greenChnl=\"4\"", "greenChnl=\"0\"")},
      {"page id not below the count", Replace(good, "<page id=\"1\"", "<page id=\"3\"")},
      {"missing page image", Replace(good, "f_1.png", "absent.png")},
      {"kerning for an absent glyph", Replace(good, "second=\"65\"", "second=\"200\"")},
      {"no pages", Replace(Replace(good, "<pages>", "<pagez>"), "</pages>", "</pagez>")},
      {"no chars", Replace(Replace(good, "<chars count=\"70\">", "<charz>"), "</chars>", "</charz>")},
      {"no info", Replace(good, "<info ", "<inf ")},
      {"no common", Replace(good, "<common ", "<comon ")},
      {"missing attribute", Replace(good, "<char id=\"97\" x=\"8\"", "<char id=\"97\"")},
      {"missing base", Replace(good, "base=\"16\"", "")},
      {"unparsable size", Replace(good, "size=\"20\"", "size=\"big\"")},
      {"unparsable unicode", Replace(good, "unicode=\"1\"", "unicode=\"yes\"")},
      {"unparsable page", Replace(good, "page=\"1\"", "page=\"one\"")},
      {"kerning without amount", Replace(good, "amount=\"-2\"", "")},
      {"padding of three", Replace(good, "padding=\"1,2,3,4\"", "padding=\"1,2,3\"")},
      {"spacing of three", Replace(good, "spacing=\"5,6\"", "spacing=\"5,6,7\"")},
      {"100,000 pages", Replace(good, "pages=\"3\"", "pages=\"100000\"")},
      {"257 pages", Replace(good, "pages=\"3\"", "pages=\"257\"")},
      {"advance not finite", Replace(good, "xadvance=\"10\"", "xadvance=\"inf\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(dir / "fonts/test.fnt");
    BMFont* failed = LoadFont(c.xml, QS_FAIL);
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->IsLoaded());
    // A failed load keeps nothing of what it read.
    EXPECT_TRUE(failed->GetGlyphs().empty());
    EXPECT_EQ(failed->GetPageCount(), 0u);
    handle = {};
  }
  // The images of the pages read before the failure are gone with it.
  EXPECT_TRUE(render.GetTextures().empty());
  // Without a renderer there are no pages to make.
  Put("fonts/test.fnt", good);
  handle = resource::ResourceManager::Get<BMFont>(L"fonts/test");
  EXPECT_NE(handle.As<BMFont>()->Load(), QS_OK);
}

TEST_F(FontTest, ReadsTheDescriptionAndSkipsWhatItCannotHold) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetFace(), "Test Face");
  EXPECT_TRUE(font->IsBold());
  EXPECT_FALSE(font->IsItalic());
  EXPECT_EQ(font->GetAa(), 2u);
  EXPECT_EQ(font->GetPadding(), (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(font->GetSpacing(), (std::array<int, 2>{5, 6}));
  EXPECT_FLOAT_EQ(font->GetStretchH(), 100.0f);
  EXPECT_FLOAT_EQ(font->GetLineHeight(), 22.0f);
  EXPECT_FLOAT_EQ(font->GetScaleW(), 64.0f);
  EXPECT_FLOAT_EQ(font->GetSize(), kSize);
  EXPECT_FLOAT_EQ(font->GetBase(), kBase);
  EXPECT_FLOAT_EQ(font->GetDescent(), kSize - kBase);
  EXPECT_FLOAT_EQ(font->GetLineAdvance(), kSize);
  // The page list is as long as the declared count; the undeclared page stays empty.
  ASSERT_EQ(font->GetPageCount(), 3u);
  ASSERT_NE(font->GetPage(0), nullptr);
  EXPECT_EQ(font->GetPage(0)->GetWidth(), 64u);
  EXPECT_NE(font->GetPage(1), nullptr);
  EXPECT_EQ(font->GetPage(2), nullptr);

  // A code beyond 16 bits is skipped and does not land on U+F600; nor does a char whose page
  // has no image.
  EXPECT_FALSE(font->HasChar(0x1F600));
  ASSERT_TRUE(font->HasChar(0xF600));
  EXPECT_FLOAT_EQ(font->GetGlyphs().at(0xF600).xadvance, 10.0f);
  EXPECT_FALSE(font->HasChar(0x263A));
  EXPECT_TRUE(Logged("char 128512 beyond 16 bits skipped"));
  EXPECT_TRUE(Logged("char 9786 on page 2 without an image skipped"));
  EXPECT_EQ(font->GetGlyphs().size(), 26u + 26u + 10u + 3u);

  // Kerning is kept in the glyph of the second character, by the first.
  const render::BMGlyph& a = font->GetGlyphs().at('A');
  EXPECT_EQ(a.kerning, (std::map<std::uint16_t, float>{{'V', -2.0f}}));
  EXPECT_TRUE(font->GetGlyphs().at('V').kerning.empty());
  EXPECT_EQ(font->GetGlyphs().at('x').page, 1u);
}

TEST_F(FontTest, RepeatedEntriesReplaceEarlierOnes) {
  const std::size_t before = render.GetTextures().size();
  // A repeated page id frees the image it replaces; a repeated char id overwrites the glyph.
  std::string xml = Replace(FontXml(), "<page id=\"1\"", "<page id=\"0\" file=\"f_2.png\"/><page id=\"1\"");
  xml = Replace(xml, "</chars>", Char('z', 12, 0, "x=\"1\" y=\"2\" width=\"3\" height=\"4\"") + "</chars>");
  font = LoadFont(xml);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(render.GetTextures().size(), before + 2);
  const render::BMGlyph& z = font->GetGlyphs().at('z');
  EXPECT_FLOAT_EQ(z.xadvance, 12.0f);
  EXPECT_FLOAT_EQ(z.x, 1.0f);
  EXPECT_FLOAT_EQ(z.height, 4.0f);
  // The page drawn from is the later image (textures are named t1, t2, ... as they are made).
  ASSERT_EQ(Frame([&](Graphics& g) { g.DrawText(L"a"); }), QS_OK);
  EXPECT_EQ(Calls("SetTexture"), std::vector<std::string>{"SetTexture mult.TextureSampler t2"});
}

TEST_F(FontTest, AReloadStartsFromAnEmptyGlyphMap) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->HasChar('q'));
  ASSERT_EQ(font->UnLoad(), QS_OK);
  // Unloading lets the pages go and keeps the glyphs.
  EXPECT_EQ(font->GetPageCount(), 0u);
  EXPECT_TRUE(font->HasChar('q'));
  Put("fonts/test.fnt", Replace(Replace(FontXml(), Char('q', 10), ""), "amount=\"-2\"", "amount=\"-3\""));
  ASSERT_EQ(font->Load(), QS_OK);
  EXPECT_FALSE(font->HasChar('q'));
  EXPECT_FLOAT_EQ(font->GetGlyphs().at('A').kerning.at('V'), -3.0f);
}

struct LayoutCase {
  const char* label;
  std::wstring text;
  TextFormat format;
  std::vector<TextLine> lines;
  float width, height;
};

TextFormat Box(float width, float indent = 0.0f) {
  TextFormat format;
  format.boxWidth = width;
  format.firstLineIndent = indent;
  return format;
}

TEST_F(FontTest, LayoutIntoLines) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  TextFormat spaced;
  spaced.letterSpacing = 2.0f;
  TextFormat replaced;
  replaced.replacement = '?';
  TextFormat loose;
  loose.extraLineSpacing = 3.0f;
  TextFormat boxed = Box(200.0f);
  boxed.sizeToContent = false;
  // Lines are {width, first, count, spaces, indent, wrapped}; an advance is 10, a space 5.
  const std::vector<LayoutCase> cases = {
      {"empty", L"", {}, {}, 0, kSize},
      {"spaces only", L"   ", Box(20), {}, 0, kSize},
      {"one line", L"abc", {}, {{30, 0, 3, 0, 0, false}}, 30, kSize},
      {"kerning counts in the width", L"VA", {}, {{18, 0, 2, 0, 0, false}}, 18, kSize},
      {"spaces inside a line", L"ab cd", {}, {{45, 0, 5, 0, 0, false}}, 45, kSize},
      {"trailing spaces dropped", L"ab  ", {}, {{20, 0, 2, 0, 0, false}}, 20, kSize},
      {"wrap at the last space", L"ab cd ef", Box(50),
       {{45, 0, 5, 1, 0, true}, {20, 6, 2, 0, 0, false}}, 45, 2 * kSize},
      {"break after several spaces", L"ab   cd", Box(30),
       {{20, 0, 2, 0, 0, true}, {20, 5, 2, 0, 0, false}}, 20, 2 * kSize},
      {"a word split across lines", L"abcdefgh", Box(35),
       {{30, 0, 3, 0, 0, true}, {30, 3, 3, 0, 0, true}, {20, 6, 2, 0, 0, false}}, 30, 3 * kSize},
      // Two characters wider than the box: the first stands alone, its width taking in the
      // second's advance; the second starts the next line with its own advance.
      {"first two characters wider than the box", L"abc", Box(15),
       {{20, 0, 1, 0, 0, false}, {20, 1, 1, 0, 0, false}, {10, 2, 1, 0, 0, false}}, 20, 3 * kSize},
      {"a lone last character is kept", L"ab", Box(15), {{20, 0, 1, 0, 0, false}, {10, 1, 1, 0, 0, false}}, 20,
       2 * kSize},
      // A first glyph wider than the box leaves an empty line before it.
      {"a glyph wider than the box", L"Wa", Box(25), {{0, 0, 0, 0, 0, true}, {40, 0, 1, 0, 0, false},
       {10, 1, 1, 0, 0, false}}, 40, 3 * kSize},
      {"paragraph indents", L"ab\ncd", Box(0, 7), {{27, 0, 2, 0, 7, false}, {27, 3, 2, 0, 7, false}}, 27,
       2 * kSize},
      {"indent only on a paragraph's first line", L"ab cd\nef", Box(30, 7),
       {{27, 0, 2, 0, 7, true}, {20, 3, 2, 0, 0, false}, {27, 6, 2, 0, 7, false}}, 27, 3 * kSize},
      {"line break after spaces", L"ab  \ncd", {}, {{20, 0, 2, 0, 0, false}, {20, 5, 2, 0, 0, false}}, 20,
       2 * kSize},
      {"empty paragraph", L"a\n\nb", {}, {{10, 0, 1, 0, 0, false}, {0, 2, 0, 0, 0, false},
       {10, 3, 1, 0, 0, false}}, 10, 3 * kSize},
      {"letter spacing on spaces too", L"a b", spaced, {{31, 0, 3, 0, 0, false}}, 31, kSize},
      {"a missing character is skipped", L"a\u00e9b", {}, {{20, 0, 3, 0, 0, false}}, 20, kSize},
      {"or replaced", L"a\u00e9b", replaced, {{30, 0, 3, 0, 0, false}}, 30, kSize},
      {"beyond 16 bits never folds", L"a\U0001F600", {}, {{10, 0, 2, 0, 0, false}}, 10, kSize},
      {"extra line spacing", L"a\nb\nc", loose,
       {{10, 0, 1, 0, 0, false}, {10, 2, 1, 0, 0, false}, {10, 4, 1, 0, 0, false}}, 10, kSize + 2 * (kSize + 3)},
      {"block as wide as the box", L"abc", boxed, {{30, 0, 3, 0, 0, false}}, 200, kSize},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    render::TextLineList lines;
    font->Layout(c.text, c.format, lines);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      EXPECT_FLOAT_EQ(lines[i].width, c.lines[i].width);
      EXPECT_EQ(lines[i].first, c.lines[i].first);
      EXPECT_EQ(lines[i].count, c.lines[i].count);
      EXPECT_EQ(lines[i].spaces, c.lines[i].spaces);
      EXPECT_FLOAT_EQ(lines[i].indent, c.lines[i].indent);
      EXPECT_EQ(lines[i].wrapped, c.lines[i].wrapped);
    }
    float width = -1.0f, height = -1.0f;
    EXPECT_EQ(font->DrawText(nullptr, nullptr, c.text, c.format, &width, &height), QS_OK);
    EXPECT_FLOAT_EQ(width, c.width);
    EXPECT_FLOAT_EQ(height, c.height);
  }
}

TEST_F(FontTest, LongTextsSpillPastTheInlineLines) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  std::wstring text;
  for (int i = 0; i < 1500; ++i) text += L"a\n";
  render::TextLineList lines;
  font->Layout(text, {}, lines);
  ASSERT_EQ(lines.size(), 1500u);
  EXPECT_TRUE(lines.Spilled());
  EXPECT_EQ(lines[1499].first, 2998u);
  EXPECT_EQ(lines[1023].first, 2046u);
}

TEST_F(FontTest, CentredLineInAWiderBoxWithColourAndTint) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(Frame([&](Graphics& g) {
              g.SetColorRGBA(1.0f, 0.5f, 0.0f, 0.25f);
              g.tint = 1.0f;
              auto param = g.DrawTextBox(L"abcdefghij", 200, 0, render::kTextAlignCentre, true);
              param->format.sizeToContent = false;
            }),
            QS_OK);
  const std::vector<SVertex2D> quads = Quads(10);
  // A 100-wide line in a 200 block starts at 50; each quad is the glyph's rectangle.
  EXPECT_FLOAT_EQ(quads[0].x, 50 + 1 - 0.5f);
  EXPECT_FLOAT_EQ(quads[0].y, 2 - 0.5f);
  EXPECT_FLOAT_EQ(quads[2].x, 50 + 1 + 8 - 0.5f);
  EXPECT_FLOAT_EQ(quads[2].y, 2 + 12 - 0.5f);
  EXPECT_FLOAT_EQ(quads[4].x, 60 + 1 - 0.5f);
  EXPECT_FLOAT_EQ(quads[0].u, 8.0f / 64);
  EXPECT_FLOAT_EQ(quads[0].v, 4.0f / 64);
  EXPECT_FLOAT_EQ(quads[2].u, 16.0f / 64);
  EXPECT_FLOAT_EQ(quads[2].v, 16.0f / 64);
  EXPECT_EQ(quads[0].diffuse, 0x3FFF7F00u);
  EXPECT_EQ(quads[0].specular, 0xFF00u);
  // One run, one draw: the page's texture on the current shader, with the projection.
  EXPECT_EQ(Calls("DrawIndexedPrimitive"), std::vector<std::string>{"DrawIndexedPrimitive 3 2 0 20 0 40"});
  EXPECT_EQ(Calls("SetTexture").size(), 1u);
  EXPECT_EQ(Calls("SetMatrix").size(), 1u);
}

TEST_F(FontTest, JustifiedLines) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  struct Case {
    const char* label;
    std::wstring text;
    bool byLetters;
    std::vector<float> pens;  // where each drawn glyph starts
  };
  const std::vector<Case> cases = {
      // Block 50: the wrapped line "ab cd" (45) spreads 5 over its one space; the last line
      // keeps its natural spacing.
      {"per space", L"ab cd ef", true, {0, 10, 30, 40, 0, 10}},
      // Lines of 30 in a 35 block: 5 spread over the 2 gaps between 3 letters.
      {"per letter", L"abcdefgh", true, {0, 12.5f, 25, 0, 12.5f, 25, 0, 10}},
      {"letters left alone", L"abcdefgh", false, {0, 10, 20, 0, 10, 20, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const float box = c.text.find(L' ') != std::wstring::npos ? 50.0f : 35.0f;
    ASSERT_EQ(Frame([&](Graphics& g) {
                auto param = g.DrawTextBox(c.text, box, 0, render::kTextAlignJustify, c.byLetters);
                param->format.sizeToContent = false;
              }),
              QS_OK);
    EXPECT_EQ(PenX(c.pens.size()), c.pens);
  }
}

TEST_F(FontTest, AlignmentPlacesTheBlockOnTheDrawPosition) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  struct Case {
    int alignX, alignY;
    float x, y;  // the first quad's top-left corner
  };
  // "ab\ncd": a block of 20 x 40 drawn at (100, 50).
  const std::vector<Case> cases = {
      {0, 0, 100, 50}, {1, 1, 80, 10}, {2, 2, 90, 30},
      {0, 3, 100, 50 - kBase},  // the first line's base line on the position
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.alignX) + " " + std::to_string(c.alignY));
    float width = 0, height = 0;
    math::BoundingBox box;
    ASSERT_EQ(Frame([&](Graphics& g) {
                auto param = g.DrawText(L"ab\ncd").Translate({100, 50});
                param->alignX = c.alignX;
                param->alignY = c.alignY;
                param->outWidth = &width;
                param->outHeight = &height;
                param->outBox = &box;
              }),
              QS_OK);
    const std::vector<SVertex2D> quads = Quads(3);
    EXPECT_FLOAT_EQ(quads[0].x, c.x + 1 - 0.5f);
    EXPECT_FLOAT_EQ(quads[0].y, c.y + 2 - 0.5f);
    EXPECT_FLOAT_EQ(quads[8].y, c.y + kSize + 2 - 0.5f);  // "c" on the second line
    EXPECT_FLOAT_EQ(width, 20);
    EXPECT_FLOAT_EQ(height, 40);
    // The box is the block rectangle, placed and moved like the glyphs (without the half pixel).
    EXPECT_FLOAT_EQ(box.min.x, c.x);
    EXPECT_FLOAT_EQ(box.min.y, c.y);
    EXPECT_FLOAT_EQ(box.max.x, c.x + 20);
    EXPECT_FLOAT_EQ(box.max.y, c.y + 40);
  }
}

TEST_F(FontTest, TranslateThenScaleMovesTheTextOnce) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(Frame([&](Graphics& g) { g.DrawText(L"a").Translate({10, 20}).Scale(2); }), QS_OK);
  const std::vector<SVertex2D> quads = Quads(1);
  EXPECT_FLOAT_EQ(quads[0].x, (10 + 1) * 2 - 0.5f);
  EXPECT_FLOAT_EQ(quads[0].y, (20 + 2) * 2 - 0.5f);
  EXPECT_FLOAT_EQ(quads[2].x, (10 + 1 + 8) * 2 - 0.5f);
  EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
}

TEST_F(FontTest, OneDrawPerPageRun) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  // Spaces, line breaks and skipped characters do not end a run.
  ASSERT_EQ(Frame([&](Graphics& g) { g.DrawText(L"a b\u00e9\nxy ab"); }), QS_OK);
  const std::vector<std::string> draws = Calls("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0], "DrawIndexedPrimitive 3 2 0 4 0 8");
  EXPECT_EQ(draws[1], "DrawIndexedPrimitive 3 2 12 4 8 8");
  EXPECT_EQ(draws[2], "DrawIndexedPrimitive 3 2 24 4 16 8");
  const std::vector<std::string> textures = Calls("SetTexture");
  ASSERT_EQ(textures.size(), 3u);
  EXPECT_EQ(textures[0], textures[2]);
  EXPECT_NE(textures[0], textures[1]);
}

TEST_F(FontTest, LongRunsAreCutToFitTheIndexBuffers) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  // 2,000 glyphs need 12,000 indices, more than the primary index buffer holds: the rest
  // goes in pieces into overflow buffers of 1,024.
  const std::wstring text(2000, L'a');
  ASSERT_EQ(Frame([&](Graphics& g) { g.DrawText(text); }), QS_OK);
  EXPECT_EQ(DrawnTriangles(), 4000);
  EXPECT_GT(render.GetIndexCache16()->GetOverflowCount(), 0u);
  // Pieces in one buffer merge into one device draw.
  EXPECT_LT(Calls("DrawIndexedPrimitive").size(), 2000u / render::BMFont::kMaxGlyphsPerAlloc + 2);
}

TEST_F(FontTest, AFontWithoutItsPagesDrawsNothing) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->UnLoad(), QS_OK);
  QSResultEnum result = QS_OK;
  float width = 0, height = 0;
  ASSERT_EQ(Frame([&](Graphics& g) {
              result = font->DrawText(&g, nullptr, L"ab", {}, &width, &height);
            }),
            QS_OK);
  EXPECT_EQ(result, QS_FAIL);
  EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
  // It still measures.
  EXPECT_FLOAT_EQ(width, 20);
  EXPECT_FLOAT_EQ(height, kSize);
}

TEST_F(FontTest, ATextParamWithoutAContextOnlyMeasures) {
  font = LoadFont(FontXml());
  ASSERT_NE(font, nullptr);
  float width = 0, height = 0;
  render.calls.clear();
  ASSERT_EQ(render.RecordBeginScene(), QS_OK);
  {
    auto param = font->MakeTextParam(L"ab cd ef");
    param->format.boxWidth = 50;
    param->outWidth = &width;
    param->outHeight = &height;
  }
  EXPECT_FLOAT_EQ(width, 45);
  EXPECT_FLOAT_EQ(height, 2 * kSize);
  ASSERT_EQ(render.RecordEndScene(), QS_OK);
  ASSERT_EQ(render.Replay(), QS_OK);
  EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
  // A text draw without a font records nothing either.
  ASSERT_EQ(Frame([&](Graphics& g) {
              g.font = nullptr;
              g.DrawText(L"ab");
            }),
            QS_OK);
  EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
}

// A text parameter views its text until it draws at the end of its scope: a temporary string
// would be gone by then, so it is refused; named strings, views and literals are taken.
template <class Drawer, class Text>
concept DrawsText = requires(Drawer& d, Text&& text) { d.DrawText(std::forward<Text>(text)); };
template <class Drawer, class Text>
concept DrawsTextBox =
    requires(Drawer& d, Text&& text) { d.DrawTextBox(std::forward<Text>(text), 1.0f, 0.0f, 0, false); };
template <class Drawer, class Text>
concept MakesTextParam = requires(Drawer& d, Text&& text) { d.MakeTextParam(std::forward<Text>(text)); };
static_assert(!DrawsText<Graphics, std::wstring> && !DrawsTextBox<Graphics, std::wstring> &&
              !MakesTextParam<render::Font, std::wstring>);
static_assert(DrawsText<Graphics, std::wstring&> && DrawsText<Graphics, const std::wstring&> &&
              DrawsText<Graphics, std::wstring_view> && DrawsText<Graphics, const wchar_t (&)[3]>);
static_assert(DrawsTextBox<Graphics, const std::wstring&> && DrawsTextBox<Graphics, const wchar_t (&)[3]> &&
              MakesTextParam<render::Font, const std::wstring&> && MakesTextParam<render::Font, const wchar_t*>);

}  // namespace
