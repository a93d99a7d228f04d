// The sample HUD drawn on the GL device (SDL's offscreen driver) over a level in play and under
// a window, read back and compared with committed reference frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/Graphics.h"
#include "Platform/System/Directory.h"
#include "Src/td/draw/TDFloatingIcons.h"
#include "Src/td/draw/sprites/TDRenderImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/hud/HUD.h"
#include "tests/support/GlRenderer.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/support/TempDir.h"

namespace {

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;

std::uint32_t Luma(std::uint32_t argb) { return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF); }

class HUDGlTest : public ::testing::Test, protected test::GlRenderer {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(dir / "user/", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
    ASSERT_TRUE(OpenGl(kWidth, kHeight));
    source = std::make_unique<TDRenderImageSource>(*render);
    setImageSource(source.get());
    board.loadFonts(render.get());
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
    // Every spell open: the player reached the whole first episode.
    for (int level = 0; level < 20; ++level) map->profile().ensureLevelRecord(0, level);
    map->episodeIndex = 0;
    map->levelIndex = 0;
    ASSERT_EQ(map->loadLevel(), QS_OK);
    // The level opens with what it unlocks; "ok" closes it as the controller does.
    hud->update(0.0f);
    hud->popWindow();
    map->state = TDMap::kPlaying;
    map->speed = 1.0f;
    map->lives = 25.0f;
    map->livesAtStart = 25.0f;
    map->scoreKeeper().gold = 340;
    map->scoreKeeper().gems = 12;
    hud->deleteActiveWindows();
    hud->setFadeState(0);
  }

  void TearDown() override {
    map.reset();
    hud.reset();
    board.fonts = {};
    if (TDResources* resources = TDResources::Existing()) resources->clearSpriteSets();
    setImageSource(nullptr);
    CloseGl();
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  std::vector<std::uint32_t> Frame(bool windows) {
    EXPECT_TRUE(render->CheckDeviceReady());
    EXPECT_EQ(render->RecordBeginScene(), QS_OK);
    {
      render::Graphics g(render.get());
      g.Clear(render::kClearTarget, {0.25f, 0.4f, 0.25f, 1.0f}, 1.0f, 0);
      g.SetBlendMode(render::BlendAlpha);
      hud->draw(g);
      map->floatingIcons().draw(g);
      if (windows) {
        hud->drawWindows(g, 0);
        hud->drawWindows(g, 1);
      }
    }
    EXPECT_EQ(render->RecordEndScene(), QS_OK);
    EXPECT_EQ(render->RecordPresent(), QS_OK);
    EXPECT_EQ(render->Replay(), QS_OK);
    return ReadBack();
  }
  std::uint32_t At(const std::vector<std::uint32_t>& frame, int x, int y) { return frame[y * kWidth + x]; }

  test::TempDir dir;
  test::FakeSystem fakeSystem;
  std::unique_ptr<TDRenderImageSource> source;
  HUDBoard board;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDMap> map;

 private:
  std::string mPrevious;
};

TEST_F(HUDGlTest, InPlayAndDimmedUnderAWindow) {
  ASSERT_GE(hud->spellButtonCount(), 1);
  // The first spell cooling at half its time, and a money icon over the map.
  hud->startCooldown(0);
  const float half = hud->spellButton(0)->remaining() / 2.0f;
  hud->update(half);
  map->floatingIcons().add(520.0f, 400.0f, TDFloatingIcons::kMoney).text = L"+ 15";
  const std::vector<std::uint32_t> play = Frame(false);
  EXPECT_TRUE(test::MatchesReference("hud_in_play", play, kWidth, kHeight, {16, 0.0005}));
  // The pause button of the top-right group is drawn over the green.
  EXPECT_NE(At(play, 824, 28), At(play, 700, 200));

  // The in-game menu's own picture is pinned with the menus; here, the dimming under it.
  hud->pushIngameMenu();
  hud->update(0.02f);
  hud->update(0.1f);  // dimmed
  const std::vector<std::uint32_t> menu = Frame(true);
  // Half black over the level: the plain background away from the panel is darker.
  EXPECT_LT(Luma(At(menu, 700, 150)), Luma(At(play, 700, 150)) * 2 / 3);
}

}  // namespace
