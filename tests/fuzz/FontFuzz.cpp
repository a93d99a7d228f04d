// libFuzzer entry: any bytes as a bitmap font description beside two page images. The font
// is loaded through the recording back end; one that loads keeps only glyphs on pages that
// have an image, then lays out, measures and draws a text with and without wrapping, without
// a crash, a hang or a draw past the caches.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Core/Resource/ResourceManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static test::RecordingRender* render = [] {
    fuzz::EnterScratch();
    std::filesystem::create_directories(fuzz::ScratchPath("fonts"));
    // The page names of the hand-made seeds and of those cut from the sample fonts.
    const std::string page = test::PngFile(std::vector<std::uint32_t>(16 * 8, 0xFFFFFFFFu), 16, 8);
    for (const char* name : {"fonts/p.png", "fonts/main_32_1_0.png"}) {
      const std::string path = fuzz::ScratchPath(name);
      fuzz::WriteFile(path, reinterpret_cast<const std::uint8_t*>(page.data()), page.size());
    }
    static test::RecordingRender instance;
    instance.log = false;
    if (instance.Init() != QS_OK) fuzz::Fail("no recording renderer");
    return &instance;
  }();
  fuzz::WriteFile(fuzz::ScratchPath("fonts/f.fnt"), data, size);

  resource::ResourcePtr handle = resource::ResourceManager::Get<render::BMFont>(L"fonts/f");
  auto* font = handle.As<render::BMFont>();
  if (!font) fuzz::Fail("no font resource");
  font->SetRender(render);
  if (font->Load() != QS_OK) {
    if (!font->GetGlyphs().empty() || font->GetPageCount() != 0) fuzz::Fail("a failed load kept glyphs or pages");
    return 0;
  }
  if (font->GetPageCount() > render::BMFont::kMaxPages) fuzz::Fail("more pages than the limit");
  for (const auto& [code, glyph] : font->GetGlyphs()) {
    if (!font->GetPage(glyph.page)) fuzz::Fail("a glyph on a page without an image");
  }

  const std::wstring text = L"Wave 3 \u2014 \u0412\u043e\u043b\u043d\u0430 3\n\tAV  W\U0001F600 x";
  render::TextFormat wrapped;
  wrapped.boxWidth = 40.0f;
  wrapped.lineAlignment = render::kTextAlignJustify;
  wrapped.firstLineIndent = 3.0f;
  wrapped.replacement = '?';
  for (const render::TextFormat& format : {render::TextFormat{}, wrapped}) {
    render::TextLineList lines;
    font->Layout(text, format, lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (std::size_t{lines[i].first} + lines[i].count > text.size()) fuzz::Fail("a line past the text");
    }
    if (render->RecordBeginScene() != QS_OK) fuzz::Fail("no scene");
    {
      render::Graphics g(render);
      g.font = font;
      float width = 0.0f, height = 0.0f;
      font->DrawText(&g, nullptr, text, format, &width, &height);
    }
    render->RecordEndScene();
    render->Replay();
  }
  return 0;
}
