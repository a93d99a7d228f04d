#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/Math/Random.h"
#include "Src/td/draw/TDBeamParticle.h"
#include "Src/td/combat/pickups/TDCrystallSpecial.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/draw/TDParticle.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "tests/td/support/TDUnitWorld.h"

namespace {

using test::EmitterRecord;
using test::RecordingParticles;

// A level that keeps playing: one slow unit walks for a minute.
const char* kSlowWave = "<waves><wave timeout=\"1000\"><u id=\"3\" upgrade=\"1\"/></wave></waves>";

class TDPickupTest : public test::TDUnitWorld {
 protected:
  // A unit standing at (x, y) for gems to drop from and beams to point at.
  TDUnit& UnitAt(float x, float y) {
    TDUnit& unit = Spawn(2);
    unit.drawPosition = {x, y};
    return unit;
  }
};

// A pickup that is only a place and a state.
std::unique_ptr<TDTowerSpecial> Pickup(float x, float y, int state) {
  auto pickup = std::make_unique<TDTowerSpecial>();
  pickup->position = {x, y};
  pickup->state = state;
  return pickup;
}

TEST_F(TDPickupTest, GemFliesLiesAndIsDeletedAfterItsCollectionFlight) {
  Start(kSlowWave);
  const TDUnit& unit = UnitAt(300.0f, 400.0f);
  math::SetRandomSeed(1234);
  const TDRingPoint landing = randomPointInRing(300.0f, 400.0f, 50.0f, 100.0f);
  math::SetRandomSeed(1234);
  TDPickupList list;
  list.push_back(std::make_unique<TDCrystallSpecial>(*map, unit));
  auto& gem = static_cast<TDCrystallSpecial&>(*list.front());

  EXPECT_EQ(gem.state, TDTowerSpecial::kFlying);
  EXPECT_EQ(gem.clock, 0.0f);
  EXPECT_EQ(gem.position.x, 300.0f);
  EXPECT_EQ(gem.position.y, 400.0f);
  EXPECT_EQ(gem.target.x, landing.x);
  EXPECT_EQ(gem.target.y, landing.y);
  EXPECT_FLOAT_EQ(gem.apex.x, 300.0f + (landing.x - 300.0f) * 0.5f);
  EXPECT_FLOAT_EQ(gem.apex.y, std::min(landing.y, 400.0f) - 25.0f);
  EXPECT_EQ(gem.sprite.rate, 8.0f);

  // One second of pickup time (the controller passes 1.5 x its frame time): 8 steps reach
  // the landing point exactly, still flying; the next one lands.
  for (int step = 1; step <= 8; ++step) {
    updatePickups(list, 0.125f);
    const math::Vector2 onCurve = bezierPoint(gem.start, gem.apex, gem.target, gem.clock);
    EXPECT_FLOAT_EQ(gem.position.x, onCurve.x) << step;
    EXPECT_FLOAT_EQ(gem.position.y, onCurve.y) << step;
    EXPECT_NEAR(gem.shadowAlpha(), step == 7 ? 0.375f : 0.0f, 1e-5f) << step;  // fades in over 0.8 .. 1
    // Not pickable in the air, even right where it is.
    EXPECT_EQ(pickupAt(list, gem.position.x, gem.position.y), nullptr) << step;
  }
  EXPECT_EQ(gem.state, TDTowerSpecial::kFlying);
  EXPECT_EQ(gem.clock, 1.0f);
  updatePickups(list, 0.125f);
  EXPECT_EQ(gem.state, TDTowerSpecial::kLying);
  EXPECT_EQ(gem.clock, 1.0f);
  EXPECT_EQ(gem.shadowAlpha(), 1.0f);
  EXPECT_EQ(gem.position.x, landing.x);
  EXPECT_EQ(gem.position.y, landing.y);
  updatePickups(list, 0.5f);
  EXPECT_EQ(gem.clock, 1.5f);  // lying time counts on
  EXPECT_EQ(pickupAt(list, landing.x + 24.0f, landing.y + 4.89f), &gem);

  // Collected: a random wait of up to 1 s, then the flight from the landing point to the
  // gem counter at five times speed; past its end the gem is gone.
  recorded.tutorial.events.clear();
  const std::uint32_t seed = math::GetRandomSeed();
  const float delay = math::Random(seed + 1);
  math::SetRandomSeed(seed);
  gem.setState(TDTowerSpecial::kCollected);
  EXPECT_EQ(recorded.tutorial.events, (std::vector<std::string>{"gem_collected"}));
  EXPECT_EQ(gem.clock, -delay);
  EXPECT_EQ(gem.start.x, landing.x);
  EXPECT_EQ(gem.start.y, landing.y);
  EXPECT_EQ(gem.target.x, 150.0f);
  EXPECT_EQ(gem.target.y, 50.0f);
  EXPECT_EQ(gem.shadowAlpha(), 0.0f);
  EXPECT_EQ(pickupAt(list, landing.x, landing.y), nullptr);

  constexpr float kStep = 0.01f;
  updatePickups(list, kStep);
  EXPECT_EQ(gem.position.x, landing.x);  // still waiting
  int updates = 1;
  while (!list.empty() && updates < 1000) {
    updatePickups(list, kStep);
    ++updates;
  }
  EXPECT_TRUE(list.empty());
  // The clock -delay + 5 x 0.01 per update first passes 1 here (one off for float sums).
  EXPECT_NEAR(updates, std::floor((1.0f + delay) / (5.0f * kStep)) + 1.0f, 1.0f);
}

TEST_F(TDPickupTest, TheTutorialOverrideLaysTheGemAtAFixedPlaceAtOnce) {
  Start(kSlowWave);
  const TDUnit& unit = UnitAt(300.0f, 400.0f);
  map->dropChanceOverride = 1.0f;
  math::SetRandomSeed(77);
  TDPickupList list;
  list.push_back(std::make_unique<TDCrystallSpecial>(*map, unit));
  EXPECT_EQ(math::GetRandomSeed(), 77u);  // no random landing point
  const auto& gem = static_cast<const TDCrystallSpecial&>(*list.front());
  EXPECT_EQ(gem.state, TDTowerSpecial::kLying);
  EXPECT_EQ(gem.clock, 1.0f);
  EXPECT_EQ(gem.target.x, 200.0f);
  EXPECT_EQ(gem.target.y, 200.0f);
  // Clickable before its first update.
  EXPECT_EQ(pickupAt(list, 200.0f, 200.0f), list.front().get());
}

TEST(TDPickupListTest, PickupAtFindsTheFirstLyingPickupWithinTheRadius) {
  TDPickupList list;
  list.push_back(Pickup(100.0f, 100.0f, TDTowerSpecial::kFlying));
  list.push_back(Pickup(100.0f, 100.0f, TDTowerSpecial::kCollected));
  list.push_back(Pickup(110.0f, 100.0f, TDTowerSpecial::kLying));
  list.push_back(Pickup(100.0f, 100.0f, TDTowerSpecial::kLying));
  struct Case {
    float x, y;
    int expected;  // index in the list, -1 none
  };
  for (const Case& c : std::vector<Case>{
           {100.0f, 100.0f, 2},   // the first lying one in list order, not the nearest
           {134.0f, 104.89f, 2},  // squared distance 599.9 from it
           {134.0f, 104.9f, -1},  // 600.01
           {80.0f, 100.0f, 3},    // out of the first one's reach
           {76.0f, 104.89f, 3},
           {76.0f, 104.9f, -1},
           {150.0f, 100.0f, -1},
       }) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    TDTowerSpecial* expected = c.expected < 0 ? nullptr : list[static_cast<std::size_t>(c.expected)].get();
    EXPECT_EQ(pickupAt(list, c.x, c.y), expected);
    EXPECT_EQ(hasPickupAt(list, c.x, c.y), expected != nullptr);
  }

  setPickupStates(list, TDTowerSpecial::kFlying);
  EXPECT_EQ(pickupAt(list, 100.0f, 100.0f), nullptr);
  // A pickup whose update ends it is deleted; the others keep their order.
  list[1]->alive = false;
  TDTowerSpecial* third = list[2].get();
  updatePickups(list, 0.5f);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].get(), third);
  EXPECT_EQ(third->clock, 0.5f);
}

TEST_F(TDPickupTest, ALongLyingGemIsCollectedByTheControllerLikeAClickedOne) {
  constexpr float kFrame = 1.0f / 60.0f;
  struct Counters {
    int gems, collected, profileGems, events;
  };
  auto counters = [&] {
    return Counters{map->scoreKeeper().gems, map->scoreKeeper().gemsCollected, map->profile().getGems(),
                    static_cast<int>(std::count(recorded.tutorial.events.begin(), recorded.tutorial.events.end(),
                                                std::string("gem_collected")))};
  };
  Counters byClick{}, byController{};
  for (bool click : {true, false}) {
    SCOPED_TRACE(click ? "click" : "controller");
    Start(kSlowWave);
    // As the game window does: the score keeper starts with the profile's gems.
    map->scoreKeeper().addGems(map->profile().getGems());
    math::SetRandomSeed(99);
    map->dropGem(UnitAt(400.0f, 300.0f));
    TDTowerSpecial& gem = *map->pickups.front();
    const Counters before = counters();

    // It lands after 1 s of pickup time (40 frames) and is taken once it has lain 4 s more
    // (160 frames): 200 frames, give or take one for the sums of 1.5 / 60.
    int frames = 0;
    while (gem.state == TDTowerSpecial::kFlying && frames < 1000) {
      map->update(kFrame);
      ++frames;
    }
    EXPECT_NEAR(frames, 40, 1);
    if (click) {
      TDTowerSpecial* picked = pickupAt(map->pickups, gem.position.x + 10.0f, gem.position.y);
      ASSERT_EQ(picked, &gem);
      picked->setState(TDTowerSpecial::kCollected);
      map->scoreKeeper().addGems(1);
    } else {
      while (gem.state == TDTowerSpecial::kLying && frames < 1000) {
        EXPECT_EQ(map->scoreKeeper().gems, before.gems);
        map->update(kFrame);
        ++frames;
      }
      EXPECT_NEAR(frames, 200, 1);
    }
    Counters after = counters();
    Counters& gained = click ? byClick : byController;
    gained = {after.gems - before.gems, after.collected - before.collected, after.profileGems - before.profileGems,
              after.events - before.events};
    EXPECT_EQ(after.profileGems, after.gems);
    EXPECT_EQ(gained.gems, 1);
    EXPECT_EQ(gained.events, 1);

    // It flies off and is gone within (1 + 1) / 5 s of pickup time; nothing counts twice.
    for (int i = 0; i < 30 && !map->pickups.empty(); ++i) map->update(kFrame);
    EXPECT_TRUE(map->pickups.empty());
    EXPECT_EQ(map->scoreKeeper().gems, after.gems);
  }
  EXPECT_EQ(byClick.gems, byController.gems);
  EXPECT_EQ(byClick.collected, byController.collected);
  EXPECT_EQ(byClick.profileGems, byController.profileGems);
}

TEST_F(TDPickupTest, TheEndOfALevelCountsGemsNotYetCollectedOnce) {
  Start(kSlowWave);
  const TDUnit& unit = UnitAt(400.0f, 300.0f);
  map->dropGem(unit);  // flying
  map->dropGem(unit);
  map->dropGem(unit);
  map->pickups[1]->update(2.0f);  // lying
  map->pickups[2]->update(2.0f);
  map->pickups[2]->setState(TDTowerSpecial::kCollected);  // clicked: counted then
  map->scoreKeeper().addGems(1);
  const int gems = map->scoreKeeper().gems;
  const int collected = map->scoreKeeper().gemsCollected;

  map->win();
  EXPECT_EQ(map->state, TDMap::kWon);
  EXPECT_EQ(map->scoreKeeper().gems, gems + 2);
  EXPECT_EQ(map->scoreKeeper().gemsCollected, collected + 2);
  EXPECT_EQ(map->profile().getGems(), gems + 2);
  EXPECT_TRUE(map->pickups.empty());
  map->win();
  EXPECT_EQ(map->scoreKeeper().gems, gems + 2);
}

TEST(TDParticleTest, ANamedParticleHasOneLoopingRunningEmitter) {
  RecordingParticles particles;
  TDParticle none(particles, "");
  EXPECT_TRUE(none.emitters.empty());
  EXPECT_FALSE(none.isPlaying());
  {
    TDParticle spark(particles, "spark");
    ASSERT_EQ(particles.records.size(), 1u);
    const EmitterRecord& record = *particles.records[0];
    EXPECT_EQ(record.name, "spark");
    EXPECT_TRUE(record.loop);
    EXPECT_EQ(record.state, TDEmitter::kRunning);
    EXPECT_TRUE(spark.isPlaying());
    spark.update(0.25f);
    EXPECT_EQ(record.updated, 0.25);
    spark.finish();
    EXPECT_EQ(record.state, TDEmitter::kFinishing);
    EXPECT_FALSE(spark.isPlaying());
  }
  EXPECT_TRUE(particles.records[0]->deleted);

  TDParticles nothing;
  TDParticle missing(nothing, "spark");
  EXPECT_FALSE(missing.isPlaying());
}

TEST_F(TDPickupTest, BeamGrowsInATenthOfASecondWithOneEmitterPerThirtyPixels) {
  Start(kSlowWave);
  RecordingParticles particles;
  struct Case {
    float distance;
    std::size_t emitters;
  };
  for (const Case& c : std::vector<Case>{{0.0f, 0}, {20.0f, 1}, {30.0f, 1}, {31.0f, 2}, {95.0f, 4}, {120.0f, 4}}) {
    SCOPED_TRACE(c.distance);
    TDUnit& unit = UnitAt(100.0f + c.distance, 200.0f);
    TDBeamParticle beam(particles, {100.0f, 200.0f}, unit, "t_line");
    // The chain stands from the start, or the controller would drop the beam before its
    // first update.
    EXPECT_EQ(beam.emitters.size(), c.emitters);
    EXPECT_EQ(beam.isPlaying(), c.emitters > 0);
    beam.update(0.05f);
    EXPECT_FLOAT_EQ(beam.growth, 0.5f);
    beam.update(0.06f);
    EXPECT_EQ(beam.growth, 1.0f);
    EXPECT_EQ(beam.emitters.size(), c.emitters);
    // The last one a spacing short of the target, but never behind the muzzle.
    if (c.emitters > 0) {
      EXPECT_FLOAT_EQ(beam.emitterPosition(c.emitters - 1).x, 100.0f + std::max(0.0f, c.distance - 30.0f));
    }
  }
  for (const auto& record : particles.records) {
    EXPECT_EQ(record->name, "t_line");
    EXPECT_TRUE(record->loop);
    EXPECT_EQ(record->state, TDEmitter::kRunning);
    EXPECT_TRUE(record->deleted);
  }
}

TEST_F(TDPickupTest, BeamFollowsItsTargetGrowingAtOnceAndShrinkingOneEmitterAFrame) {
  Start(kSlowWave);
  RecordingParticles particles;
  TDUnit& unit = UnitAt(200.0f, 100.0f);
  TDBeamParticle beam(particles, {100.0f, 100.0f}, unit, "t_line");
  ASSERT_EQ(beam.emitters.size(), 4u);
  beam.update(0.1f);
  EXPECT_FLOAT_EQ(beam.angle, 90.0f);  // pointing right
  EXPECT_NEAR(beam.transform.GetAngle(), 3.1415927f / 2.0f, 1e-6f);
  EXPECT_EQ(particles.records[0]->updated, static_cast<double>(0.1f));

  // Spaced along the beam; the last one ends the chain a spacing short of the target.
  const std::vector<float> along{100.0f, 130.0f, 160.0f, 170.0f};
  for (std::size_t i = 0; i < along.size(); ++i) {
    EXPECT_FLOAT_EQ(beam.emitterPosition(i).x, along[i]) << i;
    EXPECT_FLOAT_EQ(beam.emitterPosition(i).y, 100.0f) << i;
  }

  unit.drawPosition = {100.0f, 135.0f};  // 35 px below: 2 emitters
  beam.update(0.01f);
  EXPECT_EQ(beam.emitters.size(), 3u);
  EXPECT_EQ(particles.records[3]->state, TDEmitter::kFinishing);
  EXPECT_TRUE(particles.records[3]->deleted);
  EXPECT_FLOAT_EQ(beam.angle, 0.0f);
  beam.update(0.01f);
  beam.update(0.01f);
  EXPECT_EQ(beam.emitters.size(), 2u);
  EXPECT_EQ(particles.live(), 2);

  unit.drawPosition = {100.0f, 280.0f};  // 180 px: 6 emitters in one update
  beam.update(0.01f);
  EXPECT_EQ(beam.emitters.size(), 6u);

  // A target that is gone leaves the beam where it last pointed.
  beam.forgetTarget();
  unit.drawPosition = {100.0f, 100.0f};
  beam.update(0.01f);
  EXPECT_EQ(beam.emitters.size(), 6u);
  EXPECT_EQ(beam.targetPosition.y, 280.0f);
}

TEST_F(TDPickupTest, BeamWithoutEmittersIsDroppedByTheControllerAndOneWithThemKept) {
  RecordingParticles recording;
  TDParticles none;
  for (TDParticles* particles : std::vector<TDParticles*>{&recording, &none}) {
    const bool emits = particles == &recording;
    SCOPED_TRACE(emits);
    PutLevel("td/level_01_01.xml", std::string("<li>x/td/data/none/</li><budget>100</budget>") + kSlowWave +
                                       Line() + "<spots/>");
    map.reset();
    TDPorts ports = recorded.ports();
    ports.particles = particles;
    map = std::make_unique<TDMap>(ports);
    ASSERT_EQ(map->loadLevel(), QS_OK);
    TDUnit& unit = UnitAt(300.0f, 100.0f);
    auto beam = std::make_unique<TDBeamParticle>(*particles, math::Vector2{100.0f, 100.0f}, unit, "t_line");
    // No endless loop when the particle library has no such effect.
    EXPECT_EQ(beam->emitters.empty(), !emits);
    map->levelParticles.push_back(std::move(beam));
    map->update(1.0f / 60.0f);
    EXPECT_EQ(map->levelParticles.size(), emits ? 1u : 0u);
    map->update(1.0f / 60.0f);
    EXPECT_EQ(map->levelParticles.size(), emits ? 1u : 0u);
  }
}

}  // namespace
