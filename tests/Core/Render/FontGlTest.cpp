// A word drawn with a bitmap font on the GL device (SDL's offscreen driver) and read back:
// glyph pixels where the layout put them, the background between them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Render/BMFont.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/Graphics.h"
#include "Core/Resource/ResourceManager.h"
#include "Platform/Gpu/GlDevice.h"
#include "Platform/System/Directory.h"
#include "tests/support/GlRenderer.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/support/TempDir.h"

namespace {

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;
// Masks off alpha so read-back pixels are compared by colour only; glyph pixels read 0xFFFFFF and
// the black clear reads 0.
constexpr std::uint32_t kRgb = 0x00FFFFFFu;

// 'I' is a solid 6 x 10 block at (2, 2) of a 32 x 16 page, advancing 10; the space advances 5.
const char* const kFont =
    "<font><info face=\"t\" size=\"14\" bold=\"0\" italic=\"0\" charset=\"\" unicode=\"1\" stretchH=\"100\" "
    "smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\" spacing=\"2,2\" outline=\"0\"/>"
    "<common lineHeight=\"14\" base=\"11\" scaleW=\"32\" scaleH=\"16\" pages=\"1\" packed=\"0\" alphaChnl=\"0\" "
    "redChnl=\"4\" greenChnl=\"4\" blueChnl=\"4\"/>"
    "<pages><page id=\"0\" file=\"gl_0.png\"/></pages><chars>"
    "<char id=\"73\" x=\"2\" y=\"2\" width=\"6\" height=\"10\" xoffset=\"0\" yoffset=\"1\" xadvance=\"10\" page=\"0\" "
    "chnl=\"15\"/>"
    "<char id=\"32\" x=\"0\" y=\"0\" width=\"0\" height=\"0\" xoffset=\"0\" yoffset=\"0\" xadvance=\"5\" page=\"0\" "
    "chnl=\"15\"/>"
    "</chars></font>";

// Writes the font and its page into a temporary directory, then opens the GL device; GlRenderer
// supplies render, OpenGl, CloseGl and ReadBack.
class FontGlTest : public ::testing::Test, protected test::GlRenderer {
 protected:
  void SetUp() override {
    // The font is looked up by the relative path "fonts/gl", so the working directory moves into
    // the temporary one and is restored in TearDown.
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    // The page is transparent white except the opaque 6 x 10 block at x 2..7, y 2..11, which
    // matches the 'I' entry of kFont.
    std::vector<std::uint32_t> page(32 * 16, 0x00FFFFFFu);
    for (std::uint32_t y = 2; y < 12; ++y)
      for (std::uint32_t x = 2; x < 8; ++x) page[y * 32 + x] = 0xFFFFFFFFu;
    std::filesystem::create_directories(dir / "fonts");
    test::WriteFile(dir / "fonts/gl_0.png", test::PngFile(page, 32, 16));
    test::WriteFile(dir / "fonts/gl.fnt", kFont);

    ASSERT_TRUE(OpenGl(kWidth, kHeight));
  }
  void TearDown() override {
    // Drops the font before the device closes and the singletons are destroyed, so its page goes
    // while both still exist.
    handle = {};
    CloseGl();
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  test::TempDir dir;
  test::FakeSystem fakeSystem;
  resource::ResourcePtr handle;

 private:
  std::string mPrevious;
};

TEST_F(FontGlTest, GlyphPixelsLandWhereTheLayoutPutThem) {
  handle = resource::ResourceManager::Get<render::BMFont>(L"fonts/gl");
  auto* font = handle.As<render::BMFont>();
  ASSERT_NE(font, nullptr);
  // The renderer must be set before Load, which makes the page texture on it.
  font->SetRender(render.get());
  ASSERT_EQ(font->Load(), QS_OK);

  ASSERT_TRUE(render->CheckDeviceReady());
  ASSERT_EQ(render->RecordBeginScene(), QS_OK);
  {
    // The text parameter draws when this scope ends, so the block closes before RecordEndScene.
    render::Graphics g(render.get());
    g.Clear(render::kClearTarget, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    g.font = font;
    // Pens: 10 for the first 'I', 10 + 10 = 20 for the second, 30 + 5 = 35 after the space;
    // yoffset 1 plus the y of 8 puts the glyph rows at 9..18.
    g.DrawText(L"II I").Translate({10, 8});
  }
  ASSERT_EQ(render->RecordEndScene(), QS_OK);
  ASSERT_EQ(render->RecordPresent(), QS_OK);
  ASSERT_EQ(render->Replay(), QS_OK);

  const std::vector<std::uint32_t> frame = ReadBack();
  auto at = [&](std::uint32_t x, std::uint32_t y) { return frame[y * kWidth + x] & kRgb; };
  // Glyphs start at pens 10, 20 and 35 (after a space of 5), 1 below the line's top.
  const std::uint32_t starts[3] = {10, 20, 35};
  for (std::uint32_t start : starts) {
    for (std::uint32_t y = 9; y < 19; ++y) {
      for (std::uint32_t x = start; x < start + 6; ++x) {
        EXPECT_EQ(at(x, y), kRgb) << "glyph pixel " << x << "," << y;
      }
    }
    // Rows 8 and 19 lie one pixel outside the glyph's rows 9..18.
    EXPECT_EQ(at(start + 2, 8), 0u) << "above the glyph at " << start;
    EXPECT_EQ(at(start + 2, 19), 0u) << "below the glyph at " << start;
  }
  // On row 12: 9, 19 and 34 sit just before the glyphs; 16, 26 and 41 just after them; 30 falls in
  // the space.
  for (std::uint32_t x : {9u, 16u, 19u, 26u, 30u, 34u, 41u}) EXPECT_EQ(at(x, 12), 0u) << "between glyphs at " << x;
}

}  // namespace
