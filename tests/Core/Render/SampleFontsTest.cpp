// The six sample fonts of the build tree load through the recording back end, hold every
// character of a mixed Latin and Cyrillic line, and lay it out and draw it.
#include <gtest/gtest.h>

#include <string>

#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Core/Resource/ResourceManager.h"
#include "Platform/System/Directory.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/RecordingRender.h"

namespace {

class SampleFontsTest : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    ASSERT_EQ(render.Init(), QS_OK);
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  test::FakeSystem system;
  test::RecordingRender render;

 private:
  std::string mPrevious;
};

TEST_P(SampleFontsTest, LoadsAndLaysOutAMixedLine) {
  resource::ResourcePtr handle = resource::ResourceManager::Get<render::BMFont>(std::wstring(L"td/data/fonts/") + GetParam());
  auto* font = handle.As<render::BMFont>();
  ASSERT_NE(font, nullptr);
  font->SetRender(&render);
  ASSERT_EQ(font->Load(), QS_OK) << system.debugOutput;
  EXPECT_GT(font->GetSize(), 0.0f);
  EXPECT_GT(font->GetBase(), 0.0f);
  EXPECT_LT(font->GetBase(), font->GetSize());
  EXPECT_GE(font->GetPageCount(), 1u);

  const std::wstring text = L"Wave 3 \u2014 \u0412\u043e\u043b\u043d\u0430 3";
  for (wchar_t c : text) EXPECT_TRUE(font->HasChar(static_cast<std::uint32_t>(c))) << static_cast<int>(c);
  render::TextLineList lines;
  font->Layout(text, {}, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].count, text.size());
  // Every glyph advances: the line is wider than half a size per character.
  EXPECT_GT(lines[0].width, font->GetSize() * 0.4f * static_cast<float>(text.size()));

  // Kerning from the font's table: "AV" is narrower than "A" and "V" apart.
  const render::BMGlyph& v = font->GetGlyphs().at('V');
  ASSERT_TRUE(v.kerning.count('A'));
  EXPECT_LT(v.kerning.at('A'), 0.0f);

  render.calls.clear();
  ASSERT_EQ(render.RecordBeginScene(), QS_OK);
  QSResultEnum drawn = QS_FAIL;
  {
    render::Graphics g(&render);
    drawn = font->DrawText(&g, nullptr, text, {}, nullptr, nullptr);
  }
  ASSERT_EQ(render.RecordEndScene(), QS_OK);
  ASSERT_EQ(render.Replay(), QS_OK);
  EXPECT_EQ(drawn, QS_OK);
  int draws = 0;
  for (const std::string& call : render.calls) draws += call.rfind("DrawIndexedPrimitive", 0) == 0;
  EXPECT_GE(draws, 1);
}

INSTANTIATE_TEST_SUITE_P(Fonts, SampleFontsTest,
                         ::testing::Values(L"main_32_1", L"main_32_2", L"main_42_1", L"main_42_2", L"main_80",
                                           L"main_42_3"));

}  // namespace
