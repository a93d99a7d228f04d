// The game's sprites, a button picture and a price in attributed text drawn on the GL device
// (SDL's offscreen driver), with pictures made as textures through the image source: read
// back, checked at chosen pixels and against a committed reference frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/Graphics.h"
#include "Core/Resource/ResourceManager.h"
#include "Platform/System/Directory.h"
#include "Src/td/hud/AttributedText.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/draw/sprites/TDButtonFrame.h"
#include "Src/td/draw/sprites/TDRenderImageSource.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "tests/support/GlRenderer.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/support/TempDir.h"
#include "tests/td/support/TDLayerFolder.h"

namespace {

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;
constexpr std::uint32_t kRed = 0xFFE02020u, kBlue = 0xFF2040E0u, kGreen = 0xFF20C040u, kYellow = 0xFFF0D020u;

std::vector<std::uint32_t> Fill(std::uint32_t width, std::uint32_t height, std::uint32_t argb) {
  return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb);
}

class TDSpritesGlTest : public ::testing::Test, protected test::GlRenderer {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    // A turret of one 40 x 20 frame, red on its left half, blue on its right.
    std::vector<std::uint32_t> turret = Fill(40, 20, kBlue);
    for (std::uint32_t y = 0; y < 20; ++y)
      for (std::uint32_t x = 0; x < 20; ++x) turret[y * 40 + x] = kRed;
    Put("td/turret/layers.xml", test::LayersXml({{"0", 0, 0, 40, 20}}));
    Put("td/turret/0.png", test::PngFile(turret, 40, 20));
    // An effect of ten white 20 x 20 frames.
    std::vector<test::Layer> frames;
    for (int i = 0; i < 10; ++i) {
      frames.push_back({std::to_string(i), 0, 0, 20, 20});
      Put("td/puff/" + std::to_string(i) + ".png", test::PngFile(Fill(20, 20, 0xFFFFFFFFu), 20, 20));
    }
    Put("td/puff/layers.xml", test::LayersXml(frames));
    Put("button.png", test::PngFile(Fill(40, 20, kGreen), 40, 20));
    Put("coin.png", test::PngFile(Fill(16, 16, kYellow), 16, 16));
    const std::filesystem::path fonts = std::filesystem::path(TD_CONTENT_DIR) / "td/data/fonts";
    std::filesystem::create_directories(dir / "fonts");
    for (const auto& entry : std::filesystem::directory_iterator(fonts)) {
      if (entry.path().filename().string().rfind("main_32_2", 0) == 0)
        std::filesystem::copy_file(entry.path(), dir / ("fonts/" + entry.path().filename().string()));
    }

    ASSERT_TRUE(OpenGl(kWidth, kHeight));
    source = std::make_unique<TDRenderImageSource>(*render);
    setImageSource(source.get());
  }

  void TearDown() override {
    // Every picture goes before the renderer: the sprite sets, the font, the loose images.
    TDResources::Instance()->clearSpriteSets();
    setImageSource(nullptr);
    font = {};
    pictures.clear();
    CloseGl();
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  void Put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories((dir / path).substr(0, (dir / path).rfind('/')));
    test::WriteFile(dir / path, bytes);
  }

  render::Image* Picture(const std::wstring& name) {
    pictures.push_back(createImage(name));
    return pictures.back().get();
  }

  test::TempDir dir;
  test::FakeSystem fakeSystem;
  std::unique_ptr<TDRenderImageSource> source;
  std::vector<std::unique_ptr<render::Image>> pictures;
  resource::ResourcePtr font;

 private:
  std::string mPrevious;
};

TEST_F(TDSpritesGlTest, SpritesButtonAndPriceLandWhereTheGameDrawsThem) {
  TDAnimationPlayer turret(L"td/turret");
  turret.anchorX = 20;  // the frame's centre lands on the point
  turret.anchorY = 10;
  TDAnimatedSprite puff(L"td/puff");
  puff.x = 400;
  puff.y = 200;
  puff.player.anchorX = 10;  // the frame's centre on the sprite's place
  puff.player.anchorY = 10;
  puff.elapsed = 0.45f;  // 0.05 s left of 0.5: alpha 0.25
  puff.delay = -1.0f;
  TDButtonFrame button;
  button.image = Picture(L"button");
  button.rect = {100, 200, 40, 20};
  button.hoverScale = 1.1f;

  font = resource::ResourceManager::Get<render::BMFont>(L"fonts/main_32_2");
  font.As<render::BMFont>()->SetRender(render.get());
  ASSERT_EQ(font.As<render::BMFont>()->Load(), QS_OK);
  AttributedText price;
  price.setFont(font);
  price.setIcon(L'$', Picture(L"coin"));
  price.setText(L"$62.5");
  ASSERT_NE(button.image, nullptr);

  ASSERT_TRUE(render->CheckDeviceReady());
  ASSERT_EQ(render->RecordBeginScene(), QS_OK);
  {
    render::Graphics g(render.get());
    g.Clear(render::kClearTarget, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    g.SetBlendMode(render::BlendAlpha);
    turret.draw(g, 200, 200, 90);
    puff.draw(g);
    button.draw(g, 0.5f);
    price.draw(g, 700, 600);
  }
  ASSERT_EQ(render->RecordEndScene(), QS_OK);
  ASSERT_EQ(render->RecordPresent(), QS_OK);
  ASSERT_EQ(render->Replay(), QS_OK);

  const std::vector<std::uint32_t> frame = ReadBack();
  auto at = [&](std::uint32_t x, std::uint32_t y) { return frame[y * kWidth + x] | 0xFF000000u; };
  auto near = [&](std::uint32_t x, std::uint32_t y, std::uint32_t expected) {
    return gputest::ChannelDistance(at(x, y), expected) <= 3;
  };
  // Turned by 90 degrees about its centre: the turret stands 20 wide and 40 high.
  EXPECT_TRUE(near(200, 188, kRed) || near(200, 188, kBlue)) << gputest::Hex(at(200, 188));
  EXPECT_TRUE(near(200, 212, kRed) || near(200, 212, kBlue)) << gputest::Hex(at(200, 212));
  EXPECT_NE(at(200, 188), at(200, 212));
  EXPECT_TRUE(near(212, 200, 0xFF000000u)) << "no longer 40 wide";
  // The fading effect: white at a quarter over black.
  EXPECT_LE(gputest::ChannelDistance(at(400, 200), 0xFF404040u), 2) << gputest::Hex(at(400, 200));
  // The button: centred at (316, 297), 22 x 11.
  EXPECT_TRUE(near(316, 297, kGreen)) << gputest::Hex(at(316, 297));
  EXPECT_TRUE(near(305 + 1, 297, kGreen));
  EXPECT_TRUE(near(327 + 1, 297, 0xFF000000u));
  // The price: a coin left of the figures, all centred on (700, 600).
  const float total = price.width();
  const auto coinX = static_cast<std::uint32_t>(700 - total / 2 + 8);
  EXPECT_TRUE(near(coinX, 600, kYellow)) << gputest::Hex(at(coinX, 600));
  int lit = 0;
  for (std::uint32_t x = coinX + 9; x < static_cast<std::uint32_t>(700 + total / 2); ++x)
    for (std::uint32_t y = 585; y < 615; ++y) lit += (at(x, y) & 0xFFu) > 128;
  EXPECT_GT(lit, 40) << "the figures are drawn";

  // Small pictures on black: a few dozen pixels off is a fault.
  EXPECT_TRUE(test::MatchesReference("td_sprites_gl", frame, kWidth, kHeight, {16, 0.00003}));
}

}  // namespace
