#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Math/Random.h"
#include "Src/td/combat/modifiers/areas/AreaDamageModifier.h"
#include "Src/td/combat/modifiers/units/DotModifier.h"
#include "Src/td/combat/modifiers/areas/DotModifierArea.h"
#include "Src/td/combat/modifiers/areas/FireSplashModifier.h"
#include "Src/td/combat/modifiers/units/HealerModifier.h"
#include "Src/td/combat/modifiers/units/HoldAndTeleport.h"
#include "Src/td/combat/modifiers/units/HoldModifier.h"
#include "Src/td/combat/modifiers/areas/MapImpassableArea.h"
#include "Src/td/combat/modifiers/units/ShamanModifier.h"
#include "Src/td/combat/modifiers/areas/ShamanPortal.h"
#include "Src/td/combat/modifiers/units/StunModifier.h"
#include "Src/td/combat/modifiers/towers/TowersBoost.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/modifiers/TDModifierPool.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDPlacedWorld.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

constexpr float kModifierDt = 0.1f;

// Units on the straight road of Road(), along y = 0 from x 0 to x 400.
class TDModifierTest : public test::TDPlacedWorld {
 protected:
  void SetUp() override {
    TDPlacedWorld::SetUp();
    Put("td/units_sheet.csv",
        test::SheetHeader() + test::SheetRow({{"id", "0"}, {"health", "20"}, {"speed", "60"}, {"fps", "10"}}) +
            test::SheetRow({{"id", "1"}, {"health", "100"}, {"speed", "40"}, {"fps", "10"}}) +
            test::SheetRow({{"id", "1011"}, {"health", "150"}, {"speed", "80"}, {"fps", "10"}, {"parent", "1"}, {"levelid", "1"}}) +
            test::SheetRow({{"id", "14"}, {"health", "60"}, {"r", "100"}, {"healer", "1"}, {"speed", "42"}, {"cooldown", "3"},
                 {"fps", "10"}}) +
            test::SheetRow({{"id", "15"}, {"health", "80"}, {"summon", "1"}, {"speed", "38"}, {"cooldown", "6"},
                 {"ammoid", "2010"}, {"fps", "10"}}));
    Put("td/ammo_sheet.csv",
        test::SheetHeader() + test::SheetRow({{"id", "2010"}, {"speed", "1.5"}, {"cooldown", "4"}, {"onFire", "portal_summon"}}));
    Put("td/towers_sheet.csv", test::SheetHeader());
    PutLevel("td/level.xml", "<li>x/td/data/none/</li><budget>0</budget>" + Road());
    ASSERT_EQ(LoadMap(), QS_OK);
    math::SetRandomSeed(1234);
  }

  // A unit of the prototype at x on the road (its path position and drawn position).
  TDUnit& Spawn(int id, float x, int upgrade = 1) { return PlaceUnit(id, x, 0.0f, upgrade); }
  // One frame of a unit's modifiers, with the slow reset the controller does at frame end;
  // returns the slow the modifiers set.
  static float Frame(TDUnit& unit) {
    unit.updateModifiers(kModifierDt);
    const float slow = unit.slow;
    unit.slow = 0.0f;
    return slow;
  }
};

// Counts the updates on which it applied.
class CountingModifier : public TDModifier {
 public:
  using TDModifier::TDModifier;
  bool apply(TDUnit*, float) override {
    applied.push_back(updates);
    return true;
  }
  void update(TDUnit* target, float dt) override {
    ++updates;
    TDModifier::update(target, dt);
  }
  int updates = 0;
  std::vector<int> applied;
};

TEST_F(TDModifierTest, PeriodAndDurationTimingOnAFixedStep) {
  // 0.1 summed in float runs slightly above the decimal values (0.9000001, 2.0000002) and
  // later below them (2.9999993), and both comparisons are strict.
  struct Case {
    float period, duration;
    std::vector<int> applied;
    int diesAt;  // update after which alive is clear; 0: never within the run
  };
  std::vector<int> every31;
  for (int i = 1; i <= 31; ++i) every31.push_back(i);
  const std::vector<Case> cases = {
      {0.9f, 2.0f, {9, 18}, 20},
      {-1.0f, 3.0f, every31, 31},  // applies on the update that ends it too
      {0.9f, -1.0f, {9, 18, 27, 36, 45}, 0},
      {1.5f, 4.0f, {15, 30}, 41},
      {TDModifier::periodFromData(0.0f), -1.0f, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.period << " " << c.duration);
    CountingModifier m(*map, "", 0.0f, c.duration, nullptr);
    m.period = c.period;
    int diedAt = 0;
    for (int i = 1; i <= 45; ++i) {
      m.update(nullptr, kModifierDt);
      if (!m.alive && !diedAt) diedAt = i;
    }
    EXPECT_EQ(m.applied, c.applied);
    EXPECT_EQ(diedAt, c.diesAt);
    if (diedAt) {
      EXPECT_NEAR(m.elapsed, diedAt * kModifierDt, 1e-4);  // a dead modifier's clocks stop
    }
  }
}

TEST_F(TDModifierTest, PeriodsFromDataThatAreNotAboveZeroNeverFire) {
  const float never = std::numeric_limits<float>::infinity();
  struct Case {
    float seconds, period;
  };
  for (const Case& c : std::vector<Case>{{3.0f, 3.0f}, {0.0f, never}, {-1.0f, never}, {NAN, never}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(TDModifier::periodFromData(c.seconds), c.period);
  }

  TDUnitProto healer;
  healer.cooldown = 3.0f;
  HealerModifier heal(*map, healer);
  EXPECT_TRUE(heal.shared);
  EXPECT_EQ(heal.period, 3.0f);
  EXPECT_EQ(heal.duration, -1.0f);
  EXPECT_EQ(heal.source, nullptr);

  // The summoner's period takes one random value, drawn at creation.
  TDUnitProto summoner;
  summoner.cooldown = 6.0f;
  math::SetRandomSeed(77);
  const float r = math::Random(0);
  math::SetRandomSeed(77);
  ShamanModifier summon(*map, summoner);
  EXPECT_TRUE(summon.shared);
  EXPECT_EQ(summon.period, 6.0f + r * 6.0f);
  EXPECT_EQ(math::GetRandomSeed(), 78u);

  // An empty cooldown: a summoner that never summons, even over a long run.
  TDUnit& shaman = Spawn(15, 100.0f);
  summoner.cooldown = 0.0f;
  const std::uint32_t seed = math::GetRandomSeed();
  ShamanModifier idle(*map, summoner);
  EXPECT_EQ(math::GetRandomSeed(), seed + 1);  // drawn all the same
  for (int i = 0; i < 1000; ++i) idle.update(&shaman, kModifierDt);
  EXPECT_TRUE(OnMap<ShamanPortal>().empty());
  healer.cooldown = -1.0f;
  EXPECT_EQ(HealerModifier(*map, healer).period, never);

  // A portal of ammo speed 0 lets nothing out; one of cooldown -1 (endless) closes at once.
  TDUnitProto ammo;
  ammo.speed = 0.0f;
  ammo.cooldown = 4.0f;
  ShamanPortal quiet(*map, shaman, ammo);
  const std::size_t units = map->waves().units().size();
  for (int i = 0; i < 50; ++i) quiet.update(nullptr, kModifierDt);
  EXPECT_EQ(map->waves().units().size(), units);
  EXPECT_FALSE(quiet.alive);
  ammo.speed = 1.5f;
  ammo.cooldown = -1.0f;
  ShamanPortal brief(*map, shaman, ammo);
  brief.update(nullptr, kModifierDt);
  EXPECT_FALSE(brief.alive);
  EXPECT_EQ(map->waves().units().size(), units);
}

TEST_F(TDModifierTest, SlowIsSetPerFrameFromTheBaseSpeed) {
  // Unit 1 walks at 40; its variant (upgrade 2) at 80, but slows come from the base.
  struct Case {
    const char* name;
    std::unique_ptr<TDModifier> (*make)(TDMap&);
    float slow;
  };
  const std::vector<Case> cases = {
      {"stun", [](TDMap& m) -> std::unique_ptr<TDModifier> {
         return std::make_unique<StunModifier>(m, StunModifier::kHitAmount, StunModifier::kHitDuration, nullptr);
       },
       20.0f},
      {"hold", [](TDMap& m) -> std::unique_ptr<TDModifier> {
         return std::make_unique<HoldModifier>(m, HoldModifier::kHitAmount, HoldModifier::kHitDuration, nullptr);
       },
       40.0f},
      {"teleport", [](TDMap& m) -> std::unique_ptr<TDModifier> { return std::make_unique<HoldAndTeleport>(m, nullptr); },
       40.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDUnit& unit = Spawn(1, 100.0f, 2);
    unit.addModifier(c.make(*map));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(unit), c.slow);
  }

  // A hold that ends holds on its last update and no more from the next frame.
  TDUnit& unit = Spawn(1, 100.0f, 2);
  unit.addModifier(std::make_unique<HoldModifier>(*map, 0.5f, 0.25f, nullptr));
  std::vector<float> slows;
  for (int i = 0; i < 5; ++i) {
    unit.updateModifiers(kModifierDt);
    slows.push_back(unit.slow);
    unit.update(kModifierDt);
    unit.slow = 0.0f;
  }
  EXPECT_EQ(slows, (std::vector<float>{40.0f, 40.0f, 40.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(unit.modifiers.empty());  // the unit dropped it
}

TEST_F(TDModifierTest, PoisonDamagesEachPeriodAndShowsAPuff) {
  TDUnit& unit = Spawn(1, 150.0f);
  unit.drawPosition = {150.0f, 12.0f};
  const float full = unit.health;
  unit.addModifier(std::make_unique<DotModifier>(*map, DotModifier::kHitAmount, DotModifier::kHitDuration,
                                                 DotModifier::kHitPeriod, nullptr));
  std::vector<float> health;
  for (int i = 1; i <= 20; ++i) {
    unit.updateModifiers(kModifierDt);
    if (i == 8 || i == 9 || i == 18) health.push_back(unit.health);
  }
  EXPECT_EQ(health, (std::vector<float>{full, full - 0.5f, full - 1.0f}));
  ASSERT_EQ(map->effectSprites.size(), 2u);
  EXPECT_EQ(map->effectSprites[0]->x, 150.0f);
  EXPECT_EQ(map->effectSprites[0]->y, 12.0f);
  EXPECT_FALSE(unit.modifiers[0]->alive);

  // A dying unit takes nothing and shows nothing.
  TDUnit& dying = Spawn(1, 150.0f);
  dying.state = TDUnit::kDying;
  dying.health = 0.0f;
  DotModifier dot(*map, 0.5f, 2.0f, -1.0f, nullptr);
  dot.update(&dying, kModifierDt);
  EXPECT_EQ(dying.health, 0.0f);
  EXPECT_EQ(map->effectSprites.size(), 2u);
}

TEST_F(TDModifierTest, HealerHealsOthersBelowItsReach) {
  // The healer (reach 100) stands at x 200, the others at their offset from it. A heal
  // gives back a tenth of the maximum, clamped to the maximum.
  struct Case {
    float offset;
    float missing;  // health below the maximum, as a fraction of it
    bool healed;
  };
  const std::vector<Case> cases = {
      {0.0f, 0.5f, true},    {50.0f, 0.3f, true},  {-99.0f, 0.05f, true},  // the last one clamped
      {100.0f, 0.3f, false}, {-150.0f, 0.3f, false},
      {20.0f, 0.0f, false},  // at full health: nothing, no glow
  };
  TDUnit& healer = Spawn(14, 200.0f);
  healer.health -= 20.0f;  // never heals itself
  const float healerHealth = healer.health;
  healer.animClock = 0.3f;
  std::vector<TDUnit*> others;
  for (const Case& c : cases) {
    TDUnit& u = Spawn(1, 200.0f + c.offset);
    u.health = u.maxHealth() * (1.0f - c.missing);
    others.push_back(&u);
  }
  ASSERT_EQ(Held<HealerModifier>(healer).size(), 1u);
  HealerModifier& heal = *Held<HealerModifier>(healer)[0];
  EXPECT_EQ(heal.period, 3.0f);
  heal.apply(&healer, kModifierDt);

  std::size_t glows = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.offset);
    TDUnit& u = *others[i];
    const float max = u.maxHealth();
    const float before = max * (1.0f - c.missing);
    EXPECT_FLOAT_EQ(u.health, c.healed ? std::min(max, before + max / 10.0f) : before);
    EXPECT_LE(u.health, max);
    if (c.healed) {
      EXPECT_EQ(u.hitTimer, 2.5f);  // healing shows the bar like any damage
      ASSERT_LT(glows, map->effectSprites.size());
      auto* glow = dynamic_cast<TDAnimatedSprite*>(map->effectSprites[glows++].get());
      ASSERT_NE(glow, nullptr);
      EXPECT_EQ(glow->attachedUnit(), &u);
    }
  }
  EXPECT_EQ(others[2]->health, others[2]->maxHealth());
  EXPECT_EQ(map->effectSprites.size(), glows);
  EXPECT_EQ(healer.health, healerHealth);
  EXPECT_EQ(healer.state, TDUnit::kSpecial);
  EXPECT_EQ(healer.animClock, 0.0f);
}

TEST_F(TDModifierTest, HealerRules) {
  // Two healers heal each other.
  TDUnit& a = Spawn(14, 100.0f);
  TDUnit& b = Spawn(14, 150.0f);
  a.health = b.health = 10.0f;
  a.updateModifiers(3.1f);
  b.updateModifiers(3.1f);
  EXPECT_FLOAT_EQ(a.health, 10.0f + a.maxHealth() / 10.0f);
  EXPECT_FLOAT_EQ(b.health, 10.0f + b.maxHealth() / 10.0f);
  EXPECT_EQ(a.state, TDUnit::kSpecial);
  EXPECT_EQ(b.state, TDUnit::kSpecial);

  // A slowed healer, or a dying one (which would otherwise be brought back from its death),
  // heals nobody.
  a.health = a.maxHealth();
  b.health = b.maxHealth();
  TDUnit& hurt = Spawn(1, 120.0f);
  hurt.health = 1.0f;
  struct Case {
    float slow;
    int state;
  };
  for (const Case& c : std::vector<Case>{{5.0f, TDUnit::kWalking}, {0.0f, TDUnit::kDying}}) {
    SCOPED_TRACE(c.state);
    a.slow = c.slow;
    a.state = c.state;
    Held<HealerModifier>(a)[0]->apply(&a, kModifierDt);
    EXPECT_EQ(hurt.health, 1.0f);
    EXPECT_EQ(a.state, c.state);
  }
  // A dying unit is not healed either; with nobody to heal the healer walks on.
  a.slow = 0.0f;
  a.state = TDUnit::kWalking;
  hurt.state = TDUnit::kDying;
  Held<HealerModifier>(a)[0]->apply(&a, kModifierDt);
  EXPECT_EQ(hurt.health, 1.0f);
  EXPECT_EQ(a.state, TDUnit::kWalking);
  EXPECT_EQ(map->effectSprites.size(), 2u);  // the two glows of the mutual heal
}

TEST_F(TDModifierTest, SummonerOpensAPortalThatBringsUnitsOutWhereItStood) {
  TDUnit& shaman = Spawn(15, 0.0f);
  ASSERT_EQ(Held<ShamanModifier>(shaman).size(), 1u);
  shaman.segment = 1;
  shaman.t = 0.25f;
  shaman.linkTime = 0.7f;
  shaman.linkLength = 123.0f;
  shaman.position = {250.0f, 0.0f};
  shaman.animClock = 0.4f;
  const std::vector<int> path = shaman.path;
  ASSERT_EQ(path, (std::vector<int>{1, 2, 3}));

  Held<ShamanModifier>(shaman)[0]->apply(&shaman, kModifierDt);
  EXPECT_EQ(shaman.state, TDUnit::kSpecial);
  EXPECT_EQ(shaman.animClock, 0.0f);
  ASSERT_EQ(OnMap<ShamanPortal>().size(), 1u);
  ShamanPortal& portal = *OnMap<ShamanPortal>()[0];
  EXPECT_EQ(portal.duration, 4.0f);
  EXPECT_EQ(portal.period, 1.5f);
  ASSERT_EQ(particles.named("portal_summon").size(), 1u);
  const test::EmitterRecord& glow = *particles.named("portal_summon")[0];
  EXPECT_EQ(glow.x, 250.0f);
  EXPECT_TRUE(glow.loop);
  EXPECT_EQ(glow.state, TDEmitter::kRunning);

  // The summoner walks on; the portal stays where it stood.
  shaman.segment = 2;
  shaman.position = {390.0f, 0.0f};
  const std::size_t before = map->waves().units().size();
  const std::size_t entries = wave.entries.size();
  std::vector<int> spawnedAt;
  std::vector<std::uint32_t> seeds;
  int closedAt = 0;
  for (int i = 1; i <= 45; ++i) {
    const std::size_t n = map->waves().units().size();
    seeds.push_back(math::GetRandomSeed());
    portal.update(nullptr, kModifierDt);
    if (map->waves().units().size() > n) spawnedAt.push_back(i);
    if (!portal.alive && !closedAt) closedAt = i;
  }
  EXPECT_EQ(spawnedAt, (std::vector<int>{15, 30}));
  EXPECT_EQ(closedAt, 41);
  ASSERT_EQ(map->waves().units().size(), before + 2);
  ASSERT_EQ(wave.entries.size(), entries + 2);
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const TDSpawnEntry& e = *wave.entries[entries + k];
    EXPECT_EQ(e.state, TDSpawnEntry::kPortal);
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.upgrade, 1);
    EXPECT_EQ(e.x, -1.0f);
    EXPECT_TRUE(e.spawned);
    EXPECT_EQ(e.wave, &wave);
    math::SetRandomSeed(seeds[static_cast<std::size_t>(spawnedAt[k]) - 1]);
    const float y = math::Random(0);
    const float spread = math::Random(0);
    EXPECT_EQ(e.y, -y * 120.0f);
    EXPECT_EQ(e.spread, -spread * 130.0f);

    const TDUnit& u = *map->waves().units()[before + k];
    EXPECT_EQ(u.entry, &e);
    EXPECT_EQ(u.levelid, 0);
    EXPECT_EQ(u.segment, 1);
    EXPECT_EQ(u.t, 0.25f);
    EXPECT_EQ(u.linkTime, 0.7f);
    EXPECT_EQ(u.linkLength, 123.0f);
    EXPECT_EQ(u.path, path);
    EXPECT_EQ(u.spawnPoint, shaman.spawnPoint);
    EXPECT_EQ(u.position.x, 250.0f);
    EXPECT_EQ(u.position.y, 0.0f);
  }

  // Closing the portal tells its effect to finish; the map's effects let it go (below).
  map->modifiers.clear();
  EXPECT_EQ(glow.state, TDEmitter::kFinishing);

  // A slowed summoner opens nothing, nor does a dying one (whose special animation would
  // undo its death).
  struct Case {
    float slow;
    int state;
  };
  for (const Case& c : std::vector<Case>{{5.0f, TDUnit::kWalking}, {0.0f, TDUnit::kDying}}) {
    SCOPED_TRACE(c.state);
    shaman.slow = c.slow;
    shaman.state = c.state;
    Held<ShamanModifier>(shaman)[0]->apply(&shaman, kModifierDt);
    EXPECT_TRUE(map->modifiers.empty());
    EXPECT_EQ(shaman.state, c.state);
  }
}

// The portal's glow and the boost's hammers are in the map's effects A, which the level drawing
// shows: the map's frame advances each once (at the hammers' own pace) and lets each go once
// its owner has told it to finish.
TEST_F(TDModifierTest, PortalAndHammerEffectsAreTheMapsToShowAndAdvance) {
  Put("td/towers_sheet.csv", test::SheetHeader() + test::SheetRow({{"id", "10"}, {"strength", "10"}, {"r", "200"}}));
  // A wave far off keeps the level from being won while it runs.
  PutLevel("td/level.xml", "<li>x/td/data/none/</li><budget>0</budget>"
                           "<waves><wave timeout=\"1000\" spawn=\"-1\"><u id=\"1\" upgrade=\"1\"/></wave></waves>" +
                               Road());
  ASSERT_EQ(LoadMap(), QS_OK);
  PlaceTower(10, 100.0f, 100.0f);
  TDUnit& shaman = Spawn(15, 100.0f);
  Held<ShamanModifier>(shaman)[0]->apply(&shaman, kModifierDt);
  ASSERT_EQ(OnMap<ShamanPortal>().size(), 1u);
  ASSERT_EQ(map->effectsA.size(), 1u);
  EXPECT_EQ(map->effectsA[0].get(), OnMap<ShamanPortal>()[0]->effect());
  map->modifiers.push_back(std::make_unique<TowersBoost>(*map, 10.0f, 0.3f));

  map->update(kModifierDt);  // the boost puts its hammer up after the effects' pass
  ASSERT_EQ(map->state, TDMap::kPlaying);
  const test::EmitterRecord& glow = *particles.named("portal_summon").at(0);
  ASSERT_EQ(particles.named("hammer").size(), 1u);
  const test::EmitterRecord& hammer = *particles.named("hammer")[0];
  EXPECT_EQ(map->effectsA.size(), 2u);
  EXPECT_FLOAT_EQ(static_cast<float>(glow.updated), kModifierDt);  // once, not by the portal as well
  EXPECT_EQ(hammer.updated, 0.0);
  map->update(kModifierDt);
  EXPECT_FLOAT_EQ(static_cast<float>(glow.updated), 2.0f * kModifierDt);
  EXPECT_FLOAT_EQ(static_cast<float>(hammer.updated), kModifierDt);
  EXPECT_EQ(hammer.y, 50.0f);

  // The portal and the boost end: their effects finish, and the next pass lets them go.
  map->modifiers.clear();
  EXPECT_EQ(glow.state, TDEmitter::kFinishing);
  EXPECT_EQ(hammer.state, TDEmitter::kFinishing);
  EXPECT_EQ(map->effectsA.size(), 2u);
  map->update(kModifierDt);
  EXPECT_TRUE(map->effectsA.empty());
  EXPECT_TRUE(glow.deleted);
  EXPECT_TRUE(hammer.deleted);
}

TEST_F(TDModifierTest, TeleportHoldsThenSendsTheUnitBackToItsStart) {
  TDUnit& unit = Spawn(1, 300.0f);
  unit.segment = 1;
  unit.t = 0.5f;
  unit.linkTime = 2.0f;
  unit.linkLength = 1.0f;
  unit.state = TDUnit::kCaught;
  unit.drawPosition = {300.0f, 4.0f};
  unit.health = 50.0f;
  unit.addModifier(std::make_unique<HoldAndTeleport>(*map, nullptr));
  HoldAndTeleport& port = *Held<HoldAndTeleport>(unit)[0];

  std::vector<int> held;
  int revivedAt = 0;
  for (int i = 1; i <= 31; ++i) {
    if (Frame(unit) == 40.0f) held.push_back(i);
    if (port.phase == HoldAndTeleport::kTeleport && !revivedAt) revivedAt = i;
    // The portal over the unit opens 2 s before the end, the one at the start 1 s before.
    EXPECT_EQ(particles.named("portal_1").size(), i < 10 ? 0u : i < 20 ? 1u : 2u) << i;
  }
  EXPECT_EQ(held.size(), 31u);  // every update of its 3 s, the last one included
  EXPECT_EQ(revivedAt, 31);
  EXPECT_TRUE(port.alive);
  EXPECT_EQ(unit.segment, 1);
  const std::vector<const test::EmitterRecord*> portals = particles.named("portal_1");
  ASSERT_EQ(portals.size(), 2u);
  EXPECT_EQ(portals[0]->x, 300.0f);
  EXPECT_EQ(portals[0]->y, 4.0f - 15.0f);
  EXPECT_EQ(portals[1]->x, 0.0f);  // the first point of its path
  EXPECT_TRUE(portals[1]->loop);
  const auto teleports = [&] {
    return std::count(recorded.sounds.played.begin(), recorded.sounds.played.end(), "teleportEnemy");
  };
  EXPECT_EQ(teleports(), 0);

  // The teleport itself.
  EXPECT_EQ(Frame(unit), 0.0f);
  EXPECT_EQ(port.phase, HoldAndTeleport::kDone);
  EXPECT_EQ(unit.segment, 0);
  EXPECT_EQ(unit.t, 0.0f);
  EXPECT_EQ(unit.linkTime, 0.0f);
  EXPECT_EQ(unit.spawnPoint, map->findPointById(1));
  EXPECT_EQ(unit.state, TDUnit::kWalking);
  EXPECT_EQ(unit.linkLength, map->linkLength(*map->findLink(*map->findPointById(1), *map->findPointById(2))));
  EXPECT_EQ(unit.health, 50.0f);  // keeps its health
  EXPECT_EQ(teleports(), 1);
  ASSERT_EQ(particles.named("blow_bub").size(), 1u);
  EXPECT_EQ(particles.named("blow_bub")[0]->x, 300.0f);
  EXPECT_EQ(particles.named("blow_bub")[0]->y, 4.0f);
  EXPECT_EQ(map->effectsA.size(), 1u);
  EXPECT_TRUE(portals[0]->deleted);  // the portal over the unit has closed
  EXPECT_EQ(portals[0]->state, TDEmitter::kFinishing);

  // Then it lingers 0.5 s and is gone; the unit may be caught again after that.
  HoldModifier again(*map, 0.5f, 3.0f, nullptr);
  int diedAt = 0;
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(Frame(unit), 0.0f);
    if (!port.alive && !diedAt) diedAt = i;
    if (!diedAt) {
      EXPECT_FALSE(unit.canAddModifier(again));
    }
  }
  EXPECT_EQ(diedAt, 6);
  EXPECT_EQ(port.phase, HoldAndTeleport::kDone);
  unit.update(kModifierDt);
  EXPECT_TRUE(unit.modifiers.empty());
  EXPECT_TRUE(unit.canAddModifier(again));
  EXPECT_TRUE(portals[1]->deleted);

  // A dying unit is not teleported back to walking.
  TDUnit& dying = Spawn(1, 300.0f);
  dying.segment = 1;
  dying.state = TDUnit::kDying;
  HoldAndTeleport late(*map, nullptr);
  late.phase = HoldAndTeleport::kTeleport;
  late.apply(&dying, kModifierDt);
  EXPECT_EQ(dying.state, TDUnit::kDying);
  EXPECT_EQ(dying.segment, 1);
}

// A hit's modifier made in the storage of a finished one starts as a new one: its clocks at 0,
// alive, holding, and acting on its own unit only.
TEST_F(TDModifierTest, AModifierInTheStorageOfAFinishedOneStartsAfresh) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TDModifier>(TDModifierPool&)> make;
    float slow;    // on the first frame of its unit (speed 40)
    float damage;  // over its first second
  };
  const auto dot = [&](TDModifierPool& pool) {
    return pool.make<DotModifier>(*map, DotModifier::kHitAmount, DotModifier::kHitDuration, DotModifier::kHitPeriod,
                                  nullptr);
  };
  const auto stun = [&](TDModifierPool& pool) {
    return pool.make<StunModifier>(*map, StunModifier::kHitAmount, StunModifier::kHitDuration, nullptr);
  };
  const auto hold = [&](TDModifierPool& pool) {
    return pool.make<HoldModifier>(*map, HoldModifier::kHitAmount, HoldModifier::kHitDuration, nullptr);
  };
  const auto teleport = [&](TDModifierPool& pool) { return pool.make<HoldAndTeleport>(*map, nullptr); };
  const Case cases[] = {
      {"poison", dot, 0.0f, 0.5f},
      {"stun", stun, 20.0f, 0.0f},
      {"hold", hold, 40.0f, 0.0f},
      {"teleport", teleport, 40.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    map->waves().reset();
    TDModifierPool& pool = map->modifierPool();
    TDUnit& first = Spawn(1, 100.0f);
    std::unique_ptr<TDModifier> made = c.make(pool);
    const TDModifier* storage = made.get();
    first.addModifier(std::move(made));
    // It runs its course (a teleport's linger included) and its unit lets it go.
    for (int i = 0; i < 40; ++i) Frame(first);
    ASSERT_FALSE(first.modifiers.front()->alive);
    first.update(kModifierDt);
    ASSERT_TRUE(first.modifiers.empty());
    const float firstHealth = first.health;

    TDUnit& second = Spawn(1, 300.0f);
    std::unique_ptr<TDModifier> again = c.make(pool);
    EXPECT_EQ(again.get(), storage) << "made in the finished one's storage";
    EXPECT_TRUE(again->alive);
    EXPECT_EQ(again->elapsed, 0.0f);
    EXPECT_EQ(again->periodClock, 0.0f);
    if (const auto* port = dynamic_cast<const HoldAndTeleport*>(again.get())) {
      EXPECT_EQ(port->phase, HoldAndTeleport::kHolding);
      EXPECT_EQ(port->duration, HoldAndTeleport::kHoldDuration);
    }
    second.addModifier(std::move(again));
    EXPECT_EQ(Frame(second), c.slow);
    for (int i = 1; i < 10; ++i) Frame(second);
    EXPECT_FLOAT_EQ(second.health, second.maxHealth() - c.damage);
    EXPECT_TRUE(second.modifiers.front()->alive);
    EXPECT_EQ(first.health, firstHealth) << "the old unit is left alone";
  }
}

TEST_F(TDModifierTest, AreasActOnUnitsWithinHalfTheDiameter) {
  // Areas of diameter 64 centred at x 100: units at 100 and 120 are inside, 140 and 200 not.
  const std::vector<float> xs = {100.0f, 120.0f, 140.0f, 200.0f};
  const std::vector<bool> inside = {true, true, false, false};
  std::vector<TDUnit*> units;
  for (float x : xs) units.push_back(&Spawn(1, x));

  // Fire: 1.0 a second to everyone inside, applied once its period has passed.
  FireSplashModifier fire(*map, 100.0f, 0.0f, FireSplashModifier::kHitDiameter, FireSplashModifier::kHitAmount,
                          FireSplashModifier::kHitDuration, nullptr);
  for (int i = 0; i < 10; ++i) fire.update(nullptr, kModifierDt);
  for (std::size_t k = 0; k < units.size(); ++k) {
    SCOPED_TRACE(xs[k]);
    EXPECT_EQ(units[k]->health, units[k]->maxHealth() - (inside[k] ? 1.0f : 0.0f));
  }

  // Roots: everyone inside stands still on every update.
  MapImpassableArea roots(*map, 100.0f, 0.0f, 64.0f, 3.0f);
  roots.update(nullptr, kModifierDt);
  for (std::size_t k = 0; k < units.size(); ++k) {
    SCOPED_TRACE(xs[k]);
    EXPECT_EQ(units[k]->slow, inside[k] ? 40.0f : 0.0f);
    units[k]->slow = 0.0f;
  }

  // Poison cloud: one poison per unit inside, not stacked on later updates, and none for a
  // unit that holds another modifier of no source.
  units[1]->addModifier(std::make_unique<StunModifier>(*map, 0.0f, 5.0f, nullptr));
  DotModifierArea cloud(*map, 100.0f, 0.0f, 64.0f, 3.0f, 6.0f);
  for (int i = 0; i < 3; ++i) cloud.update(nullptr, kModifierDt);
  const std::vector<std::size_t> poisons = {1, 0, 0, 0};
  for (std::size_t k = 0; k < units.size(); ++k) {
    SCOPED_TRACE(xs[k]);
    const std::vector<DotModifier*> held = Held<DotModifier>(*units[k]);
    ASSERT_EQ(held.size(), poisons[k]);
    for (const DotModifier* p : held) {
      EXPECT_EQ(p->amount, 3.0f);
      EXPECT_EQ(p->duration, 6.0f);
      EXPECT_EQ(p->period, DotModifier::kAreaPeriod);
      EXPECT_EQ(p->source, nullptr);
      EXPECT_EQ(p->elapsed, 0.0f);
    }
  }

  // The splash mark only fades: kind 101, a set period, gone after 1.5 s.
  AreaDamageModifier mark(*map, 100.0f, 0.0f, AreaDamageModifier::kHitDiameter, nullptr);
  EXPECT_EQ(mark.kind, TDModifier::kAreaDamageKind);
  EXPECT_EQ(mark.period, -1.0f);
  int goneAt = 0;
  for (int i = 1; i <= 20 && !goneAt; ++i) {
    mark.update(nullptr, kModifierDt);
    if (!mark.alive) goneAt = i;
  }
  EXPECT_EQ(goneAt, 15);
  for (std::size_t k = 0; k < units.size(); ++k)
    EXPECT_EQ(units[k]->health, units[k]->maxHealth() - (inside[k] ? 1.0f : 0.0f));
}

}  // namespace
