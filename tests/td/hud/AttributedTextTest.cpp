// Attributed text over a font of fixed advances and pictures of the recording back end:
// which chunks a text cuts into, their widths, and where each lands when drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Render/Font.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/Vertex.h"
#include "Core/Render/VertexFormat.h"
#include "Core/Resource/ResourcePtr.h"
#include "Src/td/hud/AttributedText.h"
#include "tests/support/RecordingRender.h"

namespace {

// Every character 10 wide, lines 20 high. A draw with a context records where the block's
// top-left corner lands.
class FixedFont : public render::Font {
 public:
  struct Drawn {
    std::wstring text;
    float x, y;
  };

  FixedFont() { mSize = 20.0f; }
  QSResultEnum Destroy() override { return QS_OK; }
  QSResultEnum DoLoad() override { return QS_OK; }
  QSResultEnum DoUnLoad() override { return QS_OK; }
  bool HasChar(std::uint32_t) const override { return true; }
  QSResultEnum DrawText(render::Graphics* context, render::DrawTextParam* param, std::wstring_view text,
                        const render::TextFormat&, float* outWidth, float* outHeight) override {
    ++measured;
    if (outWidth) *outWidth = 10.0f * static_cast<float>(text.size());
    if (outHeight) *outHeight = 20.0f;
    if (context && param) {
      render::SVertex2D corner{};
      corner.w = 1.0f;
      param->OffsetAndTransform(&corner, *render::GetVertexFormat(render::SVertex2D::kFormatIndex), 1);
      drawn.push_back({std::wstring(text), corner.x, corner.y});
    }
    return QS_OK;
  }

  int measured = 0;
  std::vector<Drawn> drawn;
};

class AttributedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render.Init(1024, 768), QS_OK);
    coin = std::make_unique<render::Image>(render.MakeTexture("coin", 16, 8));
    gem = std::make_unique<render::Image>(render.MakeTexture("gem", 12, 8));
    resource::ResourcePtr handle;
    handle.SetUncounted(&font);  // the fixture owns the font
    text.setFont(handle);
    text.setIcon(L'$', coin.get());
    text.setIcon(L'#', gem.get());
  }

  // "S<text>" for a string chunk, "I<width>" for a picture.
  static std::vector<std::string> Kinds(const AttributedText& t) {
    std::vector<std::string> out;
    for (const auto& chunk : t.chunks()) {
      if (auto* s = dynamic_cast<const AttributedStringChunk*>(chunk.get())) {
        out.push_back("S" + base::ToNarrow(s->text, base::EncodingUtf8) + ":" + std::to_string(int(s->width)));
      } else {
        out.push_back("I" + std::to_string(int(chunk->width)));
      }
    }
    return out;
  }

  test::RecordingRender render;
  FixedFont font;
  std::unique_ptr<render::Image> coin, gem;
  AttributedText text;
};

TEST_F(AttributedTextTest, TextsCutIntoChunksAtTheirIconCharacters) {
  struct Case {
    std::wstring text;
    std::vector<std::string> chunks;
  };
  const std::vector<Case> cases = {
      {L"abc", {"Sabc:30"}},
      {L"$", {"I16", "S:0"}},  // a text ending in a picture ends in an empty chunk
      {L"62.5$", {"S62.5:40", "I16", "S:0"}},
      {L"$$", {"I16", "I16", "S:0"}},
      {L"a$#b", {"Sa:10", "I16", "I12", "Sb:10"}},
      {L"", {"S:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::ToNarrow(c.text, base::EncodingUtf8));
    text.setText(c.text);
    EXPECT_EQ(Kinds(text), c.chunks);
  }

  // A picture that did not load makes its character vanish; without a font, text has no width.
  text.setIcon(L'%', nullptr);
  text.setText(L"5%x");
  EXPECT_EQ(Kinds(text), (std::vector<std::string>{"S5:10", "Sx:10"}));
  text.setFont({});
  text.setText(L"5%x");
  EXPECT_EQ(Kinds(text), (std::vector<std::string>{"S5:0", "Sx:0"}));
}

TEST_F(AttributedTextTest, AnUnchangedTextKeepsItsChunks) {
  text.setText(L"62.5$");
  const AttributedChunk* first = text.chunks().front().get();
  const int measured = font.measured;
  text.setText(L"62.5$");
  EXPECT_EQ(text.chunks().front().get(), first);
  EXPECT_EQ(font.measured, measured);

  // A new picture for a character cuts the same text anew.
  text.setIcon(L'.', gem.get());
  text.setText(L"62.5$");
  EXPECT_EQ(Kinds(text), (std::vector<std::string>{"S62:20", "I12", "S5:10", "I16", "S:0"}));
}

TEST_F(AttributedTextTest, ChunksDrawSideBySideCentredOnThePoint) {
  text.setText(L"a$#b");  // 10 + 16 + 12 + 10 = 48 wide
  ASSERT_EQ(render.RecordBeginScene(), QS_OK);
  {
    render::Graphics graphics(&render);
    text.draw(graphics, 500.0f, 100.0f);
    EXPECT_EQ(graphics.font, nullptr);  // the context's font is given back
  }
  ASSERT_EQ(render.RecordEndScene(), QS_OK);
  ASSERT_EQ(render.Replay(), QS_OK);

  // Texts: left-aligned, centred vertically on y.
  ASSERT_EQ(font.drawn.size(), 2u);
  EXPECT_EQ(font.drawn[0].text, L"a");
  EXPECT_FLOAT_EQ(font.drawn[0].x, 476.0f);
  EXPECT_FLOAT_EQ(font.drawn[0].y, 90.0f);
  EXPECT_EQ(font.drawn[1].text, L"b");
  EXPECT_FLOAT_EQ(font.drawn[1].x, 514.0f);

  // Pictures: the coin at 486, the gem at 502, each centred on y.
  const auto& bytes =
      static_cast<test::MemoryBuffer*>(render::GetVertexCache<render::SVertex2D>(render)->GetPrimaryBuffer())->Bytes();
  render::SVertex2D quads[8];
  std::memcpy(quads, bytes.data(), sizeof(quads));
  EXPECT_FLOAT_EQ(quads[0].x, 486.0f - 0.5f);
  EXPECT_FLOAT_EQ(quads[0].y, 96.0f - 0.5f);
  EXPECT_FLOAT_EQ(quads[4].x, 502.0f - 0.5f);
  EXPECT_FLOAT_EQ(quads[6].x, 514.0f - 0.5f);
}

}  // namespace
