// A drawn frame of a played sample level with its HUD allocates nothing once warm: the board,
// the units and towers, the ring menu, the wave markers with their count, the HUD's numbers and
// its spell buttons, over the recording back end with the sample fonts and pictures. It counts
// every allocation of the program, so it runs in the allocation suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Math/Random.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/Graphics.h"
#include "Platform/System/Directory.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/draw/TDEngineParticles.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/draw/sprites/TDRenderImageSource.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaves.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDBoard.h"
#include "Src/td/hud/results/HUDUnlockMessage.h"
#include "Src/td/combat/modifiers/areas/AreaDamageModifier.h"
#include "Src/td/combat/modifiers/units/DotModifier.h"
#include "Src/td/combat/modifiers/areas/FireSplashModifier.h"
#include "Src/td/combat/modifiers/units/HoldAndTeleport.h"
#include "Src/td/combat/modifiers/units/HoldModifier.h"
#include "Src/td/combat/modifiers/units/StunModifier.h"
#include "bench/AllocationCounter.h"
#include "tests/support/RecordingRender.h"
#include "tests/support/TempDir.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// The sample content's world with a fresh per-user folder, a HUD with the sample fonts bound
// to a level controller, drawing through the recording back end.
class World {
 public:
  // With `withParticles` the level's effects are the game's particle file's, as on the board.
  void Enter(bool withParticles = false) {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(dir / "user/", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
    ASSERT_EQ(render.Init(1024, 768), QS_OK);
    source = std::make_unique<TDRenderImageSource>(render);
    setImageSource(source.get());
    board.loadFonts(&render);
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    if (withParticles) {
      render::ParticleSystem* system = render::ParticleSystem::Instance();
      system->SetBaseFolder("td/fx/");
      system->Load("fx2.ptc", &render);
      ASSERT_FALSE(system->GetTemplates().empty());
      particles = std::make_unique<TDEngineParticles>(*system);
      ports.particles = particles.get();
    }
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
    map->menuFont = board.font(HUDBoard::kMain32_2);
    map->hintFont = board.font(HUDBoard::kMain42_3);
    ASSERT_NE(map->hintFont, nullptr);
  }
  ~World() {
    map.reset();
    hud.reset();
    board.fonts = {};
    if (render::ParticleSystem* system = render::ParticleSystem::Existing()) system->ReleaseAtlases();
    if (TDResources* resources = TDResources::Existing()) resources->clearSpriteSets();
    setImageSource(nullptr);
    source.reset();
    base::SingletoneRegistry::DestroyAll();
    if (!mPrevious.empty()) platform::ChangeDirectory(mPrevious);
  }

  // The level started and its unlock messages closed by their "ok".
  void Start(int episode, int level) {
    math::SetRandomSeed(5);
    map->episodeIndex = episode;
    map->levelIndex = level;
    ASSERT_EQ(map->loadLevel(), QS_OK);
    for (int i = 0; i < 40 && map->state == TDMap::kUnlockMessage; ++i) {
      map->update(kStep);
      if (auto* message = dynamic_cast<HUDUnlockMessage*>(hud->topWindow())) {
        const math::Rect r = message->findButton(L"ok")->rect;  // the press closes the window
        map->onMouseDown(r.x + r.width / 2, r.y + r.height / 2);
        map->onMouseUp(r.x + r.width / 2, r.y + r.height / 2);
      }
    }
    hud->update(0.0f);
    ASSERT_EQ(map->state, TDMap::kPlaying);
  }

  // A top-level tower on every spot, the families in turn, until a wave is on the map; then
  // the first tower's ring menu opened.
  void IntoAWave() {
    constexpr int kTopTowers[] = {10100, 20100, 30100, 40100, 10200, 20200, 30200, 40200};
    map->scoreKeeper().addGold(100000);
    std::size_t n = 0;
    for (const auto& frame : map->spotLayer()->frames()) {
      if (!frame->spot || !frame->active) continue;
      const TDUnitProto* proto = map->prototypes().find(kTopTowers[n++ % std::size(kTopTowers)]);
      ASSERT_NE(proto, nullptr);
      frame->spot->bought = true;
      ASSERT_TRUE(map->buildTower(*proto, *frame));
    }
    ASSERT_FALSE(map->towers.empty());
    for (int i = 0; i < 60 * 60 && map->waves().units().size() < 3 && map->state == TDMap::kPlaying; ++i)
      map->update(kStep);
    ASSERT_GE(map->waves().units().size(), 3u);
    const TDTower& tower = *map->towers.front();
    map->onMouseDown(static_cast<int>(tower.position.x), static_cast<int>(tower.position.y));
    map->onMouseUp(static_cast<int>(tower.position.x), static_cast<int>(tower.position.y));
    ASSERT_NE(map->contextMenu, nullptr);
  }

  void Draw() {
    render::Graphics g(&render);
    g.SetBlendMode(render::BlendAlpha);
    map->draw(g);
  }

  test::TempDir dir;
  test::RecordingRender render;
  std::unique_ptr<TDRenderImageSource> source;
  HUDBoard board;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDEngineParticles> particles;
  std::unique_ptr<TDMap> map;

 private:
  std::string mPrevious;
};

TEST(TDLevelFrameAllocationTest, AWarmDrawnFrameAllocatesNothing) {
  struct Case {
    const char* what;
    bool inWave;   // towers on every spot, units walking, a ring menu open
    float speed;   // of the updates between the draws; 0 pauses the world
    bool update;   // whether the frames update at all
  };
  // Units spawning, shots and hits make their objects as they happen, so in a running wave
  // only the drawing (and a paused update) is held to nothing.
  const Case cases[] = {
      {"the count to the first wave, updated and drawn", false, 1.0f, true},
      {"in a wave with a ring menu, drawn", true, 1.0f, false},
      {"in a wave with a ring menu, paused, updated and drawn", true, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    ASSERT_NO_FATAL_FAILURE(world.Enter());
    ASSERT_NO_FATAL_FAILURE(world.Start(0, 1));
    if (c.inWave) {
      ASSERT_NO_FATAL_FAILURE(world.IntoAWave());
    }
    const auto& map = world.map;
    const auto& hud = world.hud;
    map->speed = c.speed;
    bool markers = false;
    auto frame = [&] {
      if (c.update) map->update(kStep);
      world.Draw();
      markers = markers || map->waveHint().showsMarkers();
    };
    for (int i = 0; i < 10; ++i) frame();  // warm
    markers = false;
    const std::uint64_t before = bench::AllocationCount();
    // Over a second: the wave count ticks over.
    for (int i = 0; i < 75; ++i) frame();
    EXPECT_EQ(bench::AllocationCount() - before, 0u);
    EXPECT_EQ(map->state, TDMap::kPlaying);
    EXPECT_FALSE(hud->wavesText().empty());
    if (!c.inWave) {
      EXPECT_TRUE(markers) << "the count is drawn by the wave markers";
    }
  }
}

// A running wave: units walking under the fire of towers on every spot, their shots with muzzle
// flashes and trails, hits with their effects and what the hits leave behind, all on the game's
// particle file. Once its lists and pools have grown, a frame (update and drawing) allocates
// nothing.
TEST(TDLevelFrameAllocationTest, ARunningWaveAllocatesNothingOnceWarm) {
  enum Made { kDot, kStun, kHold, kTeleport, kFireSplash, kAreaDamage, kMadeKinds };
  struct Case {
    const char* what;
    std::vector<int> towers;
    int unit;
    std::vector<Made> made;  // modifiers that hits must keep making while the frames are counted
    bool immune;             // "immune" icons rise over units that shrug a shot off
    bool income;             // a gold tower pays out
  };
  const Case cases[] = {
      {"plain shots, a beam of aimed fire, and acid and stun shots that a unit of stone is immune to",
       {10000, 10200, 10100, 20100}, 12, {}, true, false},
      {"poison, stun, tar, a teleport beam, shells that splash and flames that burn the ground, beside gold "
       "and boost towers",
       {30100, 20100, 40100, 10100, 20000, 30100, 40000, 40200, 10100, 30200}, 0,
       {kDot, kStun, kHold, kTeleport, kFireSplash, kAreaDamage}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    ASSERT_NO_FATAL_FAILURE(world.Enter(true));
    ASSERT_NO_FATAL_FAILURE(world.Start(0, 1));
    TDMap& map = *world.map;
    map.scoreKeeper().addGold(100000);
    std::size_t n = 0;
    for (const auto& frame : map.spotLayer()->frames()) {
      if (!frame->spot || !frame->active) continue;
      const TDUnitProto* proto = map.prototypes().find(c.towers[n++ % c.towers.size()]);
      ASSERT_NE(proto, nullptr);
      frame->spot->bought = true;
      ASSERT_TRUE(map.buildTower(*proto, *frame));
    }
    ASSERT_GE(map.towers.size(), c.towers.size());
    const TDTower& first = *map.towers.front();
    map.onMouseDown(static_cast<int>(first.position.x), static_cast<int>(first.position.y));
    map.onMouseUp(static_cast<int>(first.position.x), static_cast<int>(first.position.y));
    ASSERT_NE(map.contextMenu, nullptr);

    // The level's own waves are held back (their units would be made as they come); ours are
    // too strong to die and the lives too many to run out.
    map.lives = map.livesAtStart = 1.0e9f;
    // The units come from every spawn point in turn.
    std::vector<const TDPoint*> spawns;
    for (const auto& point : map.points()) {
      if (point->params.getFloat("spawn") == 1.0f) spawns.push_back(point.get());
    }
    ASSERT_FALSE(spawns.empty());
    std::vector<std::unique_ptr<TDSpawnEntry>> entries;
    bool crawling = false;  // once all are out, they slow to a crawl so that none reaches the goal
    bool made[kMadeKinds] = {};
    // A modifier counts as made when it is seen within a frame of its start.
    const auto fresh = [](const TDModifier& modifier) { return modifier.elapsed <= kStep; };
    auto frame = [&] {
      map.waves().setClock(0.0f);
      for (const auto& unit : map.waves().units()) {
        if (crawling && unit->proto()) unit->slow = 0.95f * unit->proto()->speed;
      }
      map.update(kStep);
      world.Draw();
      for (const auto& unit : map.waves().units()) {
        for (const auto& held : unit->modifiers) {
          if (!fresh(*held)) continue;
          if (dynamic_cast<const DotModifier*>(held.get())) made[kDot] = true;
          if (dynamic_cast<const StunModifier*>(held.get())) made[kStun] = true;
          if (dynamic_cast<const HoldModifier*>(held.get())) made[kHold] = true;
          const auto* teleport = dynamic_cast<const HoldAndTeleport*>(held.get());
          if (teleport && teleport->phase == HoldAndTeleport::kHolding) made[kTeleport] = true;
        }
      }
      for (const auto& modifier : map.modifiers) {
        if (!fresh(*modifier)) continue;
        if (dynamic_cast<const FireSplashModifier*>(modifier.get())) made[kFireSplash] = true;
        if (dynamic_cast<const AreaDamageModifier*>(modifier.get())) made[kAreaDamage] = true;
      }
    };
    for (int i = 0; i < 40; ++i) {
      auto& entry = *entries.emplace_back(std::make_unique<TDSpawnEntry>());
      entry.id = c.unit;
      TDUnit* unit = map.spawnUnit(entry, spawns[static_cast<std::size_t>(i) % spawns.size()]);
      ASSERT_NE(unit, nullptr);
      unit->health = 1.0e9f;
      for (int k = 0; k < 15; ++k) frame();
    }
    crawling = true;
    for (int i = 0; i < 1500; ++i) frame();  // warm: every kind of event has come, every pool has grown
    const std::size_t firstIcons = map.floatingIcons().added();
    const int firstGold = map.scoreKeeper().gold;
    std::fill(std::begin(made), std::end(made), false);

    std::size_t mostBullets = 0, mostEffects = 0;
    const std::uint64_t before = bench::AllocationCount();
    // Past a gold tower's period.
    for (int i = 0; i < 600; ++i) {
      frame();
      mostBullets = std::max(mostBullets, map.bullets().bullets().size());
      mostEffects = std::max(mostEffects, map.effectsA.size());
    }
    EXPECT_EQ(bench::AllocationCount() - before, 0u);
    EXPECT_EQ(map.state, TDMap::kPlaying);
    EXPECT_NE(map.contextMenu, nullptr);
    EXPECT_EQ(map.waves().units().size(), entries.size());
    EXPECT_GT(mostBullets, 0u) << "shots fly";
    EXPECT_GT(mostEffects, 0u) << "hits show their effects";
    if (c.immune) {
      EXPECT_GT(map.floatingIcons().added(), firstIcons) << "immune icons rise";
    }
    if (c.income) {
      EXPECT_GT(map.scoreKeeper().gold, firstGold) << "gold is paid";
    }
    for (const Made kind : c.made) EXPECT_TRUE(made[kind]) << "modifier kind " << kind << " is made";
  }
}

}  // namespace
