// The first sample level drawn on the GL device (SDL's offscreen driver) in the middle of a
// wave: towers on their spots, units on the road, a gem lying, a tower's ring menu open.
// Read back and compared with a committed reference frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/SingletoneRegistry.h"
#include "Core/Math/Random.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/Graphics.h"
#include "Core/Resource/ResourceManager.h"
#include "Platform/System/Directory.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/draw/sprites/TDRenderImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/support/GlRenderer.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/RecordingInputListener.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/td/support/TDLevelFixture.h"

namespace {

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;

class TDMapDrawGlTest : public test::TDLevelTest, protected test::GlRenderer {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    ASSERT_TRUE(OpenGl(kWidth, kHeight));
    source = std::make_unique<TDRenderImageSource>(*render);
    setImageSource(source.get());
  }

  void TearDown() override {
    // Every picture goes before the renderer.
    map.reset();
    TDResources::Instance()->clearSpriteSets();
    setImageSource(nullptr);
    fonts.clear();
    CloseGl();
    TDLevelTest::TearDown();
  }

  render::Font* Font(const wchar_t* name) {
    resource::ResourcePtr font = resource::ResourceManager::Get<render::BMFont>(name);
    auto* bm = font.As<render::BMFont>();
    if (!bm) return nullptr;
    bm->SetRender(render.get());
    if (bm->Load() != QS_OK) return nullptr;
    fonts.push_back(font);
    return bm;
  }

  std::vector<std::uint32_t> DrawFrame() {
    EXPECT_TRUE(render->CheckDeviceReady());
    EXPECT_EQ(render->RecordBeginScene(), QS_OK);
    {
      render::Graphics g(render.get());
      g.Clear(render::kClearTarget, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
      g.SetBlendMode(render::BlendAlpha);
      map->draw(g);
    }
    EXPECT_EQ(render->RecordEndScene(), QS_OK);
    EXPECT_EQ(render->RecordPresent(), QS_OK);
    EXPECT_EQ(render->Replay(), QS_OK);
    return ReadBack();
  }

  std::unique_ptr<TDRenderImageSource> source;
  std::vector<resource::ResourcePtr> fonts;
  std::unique_ptr<TDMap> map;
};

// The frame of the spot with that index in the level file.
TDSpotFrame* SpotFrame(TDMap& map, std::size_t spot) {
  for (const auto& frame : map.spotLayer()->frames()) {
    if (frame->spot && frame->spot == map.spots()[spot].get()) return frame.get();
  }
  return nullptr;
}

TEST_F(TDMapDrawGlTest, TheFirstLevelMidWaveMatchesItsReferenceFrame) {
  math::SetRandomSeed(2024);
  map = std::make_unique<TDMap>();
  map->menuFont = Font(L"td/data/fonts/main_32_2");
  map->hintFont = Font(L"td/data/fonts/main_42_3");
  ASSERT_NE(map->menuFont, nullptr);
  ASSERT_NE(map->hintFont, nullptr);
  ASSERT_EQ(map->loadLevel(), QS_OK) << system.debugOutput;
  test::CloseUnlockMessage(*map);
  map->dropChanceOverride = 1.0f;  // every kill drops a gem
  map->scoreKeeper().addGold(5000);

  // Darts and cannons on bought spots beside the level's own dart.
  const int plan[][2] = {{10000, 0}, {20000, 10}, {20000, 2}, {10001, 6}};
  for (const auto& [id, spot] : plan) {
    TDSpotFrame* frame = SpotFrame(*map, static_cast<std::size_t>(spot));
    const TDUnitProto* proto = map->prototypes().find(id);
    ASSERT_TRUE(frame && proto) << spot;
    frame->spot->bought = true;
    frame->image = map->spotLayer()->spotImage(0);
    ASSERT_NE(map->buildTower(*proto, *frame), nullptr) << id;
  }

  // Play on until a gem lies and units walk.
  int frames = 0;
  auto lyingGem = [&] {
    for (const auto& pickup : map->pickups)
      if (pickup->state == TDTowerSpecial::kLying) return true;
    return false;
  };
  while (frames < 60 * 120 && !(lyingGem() && map->waves().units().size() >= 4)) {
    map->update(1.0f / 60.0f);
    ++frames;
  }
  ASSERT_EQ(map->state, TDMap::kPlaying);
  ASSERT_TRUE(lyingGem()) << frames;
  RecordProperty("frames", frames);

  // A cannon's ring menu, opened with a click as the player does, with its upgrade and the
  // sell item; fully open.
  const TDTower& tower = *map->towers[3];
  map->onMouseDown(static_cast<int>(tower.position.x), static_cast<int>(tower.position.y));
  map->onMouseUp(static_cast<int>(tower.position.x), static_cast<int>(tower.position.y));
  ASSERT_NE(map->contextMenu, nullptr);
  map->contextMenu->update(0.25f);
  map->contextMenu->update(0.01f);
  ASSERT_EQ(map->contextMenu->state, TDContextMenu::kOpen);
  ASSERT_EQ(map->contextMenu->items.size(), 2u);

  const std::vector<std::uint32_t> frame = DrawFrame();
  // Units, spots and art on the map: far from a black frame.
  int lit = 0;
  for (std::uint32_t p : frame) lit += (p & 0x00FFFFFFu) != 0;
  EXPECT_GT(lit, static_cast<int>(kWidth * kHeight / 2));
  EXPECT_TRUE(test::MatchesReference("td_level_mid_wave", frame, kWidth, kHeight, {24, 0.002}));
}

}  // namespace
