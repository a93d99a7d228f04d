#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Math/Random.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "tests/td/support/TDUnitWorld.h"

namespace {

constexpr float kUnitDt = 0.125f;  // exact in binary: animation thresholds are hit exactly

class TDUnitTest : public test::TDUnitWorld {
 protected:
  // Frames until the unit is no longer active (at most `limit`).
  static int FramesUntilGone(TDUnit& unit, float dt, int limit = 1000) {
    int frames = 0;
    while (unit.active && frames < limit) {
      unit.update(dt);
      ++frames;
    }
    return frames;
  }
};

TEST_F(TDUnitTest, WalksOntoTheNextLinkAndEscapesWithItsStrengthInLives) {
  Start("");
  TDUnit& unit = Spawn(1, 1, 0.0f);  // y 0: 20 px to the right of its way
  ASSERT_EQ(unit.path, (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(unit.linkLength, 90.0f);
  EXPECT_EQ(unit.layer, 0.0f);

  unit.update(0.5f);  // 25 px
  EXPECT_NEAR(unit.position.x, 25.0f, 0.05f);
  EXPECT_FLOAT_EQ(unit.position.y, 100.0f);
  EXPECT_FLOAT_EQ(unit.drawPosition.y, 80.0f);  // the normal of a link heading right is +y
  EXPECT_FALSE(unit.facingLeft);
  EXPECT_FLOAT_EQ(unit.direction.x, 1.0f);

  // Past the end of the first link the unit moves on to the second, on its layer.
  int frames = 0;
  while (unit.segment == 0 && frames++ < 100) unit.update(0.1f);
  EXPECT_EQ(unit.segment, 1);
  EXPECT_EQ(unit.t, 0.0f);
  EXPECT_EQ(unit.linkTime, 0.0f);
  EXPECT_EQ(unit.layer, 1.0f);
  EXPECT_FLOAT_EQ(unit.linkLength, 90.0f);
  unit.update(0.1f);
  EXPECT_GT(unit.position.x, 100.0f);
  EXPECT_LT(unit.position.x, 106.0f);

  FramesUntilGone(unit, 0.1f);
  EXPECT_TRUE(unit.escaped);
  EXPECT_EQ(unit.entry->state, TDSpawnEntry::kEscaped);
  EXPECT_EQ(map->lives, 23.0f);
  EXPECT_EQ(map->scoreKeeper().livesLost, 2);
  EXPECT_EQ(map->scoreKeeper().unitsEscaped, 1);
  EXPECT_EQ(map->effectsA.size(), 1u);  // "damage_h" where it went through
  EXPECT_EQ(map->state, TDMap::kPlaying);
}

TEST_F(TDUnitTest, EscapesCostLivesDownToZeroAndLoseOnce) {
  Start("");
  map->lives = 3.0f;
  for (int i = 0; i < 2; ++i) map->onUnitEscaped(Spawn(5));
  EXPECT_EQ(map->lives, 0.0f);
  EXPECT_EQ(map->scoreKeeper().livesLost, 10);
  EXPECT_EQ(map->scoreKeeper().unitsEscaped, 2);
  EXPECT_EQ(map->state, TDMap::kLost);
  EXPECT_EQ(recorded.hud.calls, std::vector<std::string>{"lost"});

  // One unit is counted once, however often it is reported.
  TDUnit& unit = Spawn(5);
  map->onUnitEscaped(unit);
  map->onUnitEscaped(unit);
  EXPECT_EQ(map->scoreKeeper().unitsEscaped, 3);
}

TEST_F(TDUnitTest, PathsThatEndAtOnceAndLinksDrawnBackwards) {
  // The link 2-1 is drawn from the far end; a unit from 1 walks it from 1.
  Start("",
        "<points><p id=\"1\" x=\"0\" y=\"100\"><param name=\"spawn\" value=\"1\"/></p><p id=\"2\" x=\"100\" y=\"100\"/>"
        "<p id=\"3\" x=\"200\" y=\"100\"><param name=\"goal\" value=\"1\"/></p><p id=\"4\" x=\"0\" y=\"300\"/></points>"
        "<links><l sid=\"2\" eid=\"1\" anchor_x=\"50\" anchor_y=\"60\"/>"
        "<l sid=\"2\" eid=\"3\" anchor_x=\"150\" anchor_y=\"100\"/></links>");
  TDUnit& walker = Spawn(1);
  walker.update(0.1f);  // 5 px along the curve, which leaves point 1 towards (50, 60)
  EXPECT_GT(walker.position.x, 2.0f);
  EXPECT_LT(walker.position.x, 5.0f);
  EXPECT_LT(walker.position.y, 98.0f);

  // A unit at the goal, or on a point with no route to it, has fewer than two points.
  for (int point : {3, 4}) {
    SCOPED_TRACE(point);
    TDUnit& stuck = Spawn(1, 1, -65.0f, point);
    EXPECT_LT(stuck.path.size(), 2u);
    stuck.update(0.1f);
    EXPECT_TRUE(stuck.escaped);
    EXPECT_FALSE(stuck.active);
  }
}

TEST_F(TDUnitTest, PathNormalLooksOntoTheNextLinkNearTheEnd) {
  Start("",
        "<points><p id=\"1\" x=\"0\" y=\"100\"><param name=\"spawn\" value=\"1\"/></p><p id=\"2\" x=\"100\" y=\"100\"/>"
        "<p id=\"3\" x=\"100\" y=\"200\"><param name=\"goal\" value=\"1\"/></p></points>"
        "<links><l sid=\"1\" eid=\"2\" anchor_x=\"50\" anchor_y=\"100\"/>"
        "<l sid=\"2\" eid=\"3\" anchor_x=\"100\" anchor_y=\"150\"/></links>");
  TDUnit& unit = Spawn(1);
  const math::Vector2 mid = unit.pathNormal(0.5f);
  EXPECT_FLOAT_EQ(mid.x, 0.0f);
  EXPECT_FLOAT_EQ(mid.y, 1.0f);
  const math::Vector2 corner = unit.pathNormal(0.995f);  // (99.5, 100) to (100, 100.5)
  EXPECT_NEAR(corner.x, -std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(corner.y, std::sqrt(0.5f), 1e-3f);
  unit.segment = 1;  // the last link extends its own curve
  const math::Vector2 end = unit.pathNormal(0.995f);
  EXPECT_NEAR(end.x, -1.0f, 1e-4f);
  EXPECT_NEAR(end.y, 0.0f, 1e-4f);
  unit.segment = 2;
  EXPECT_EQ(unit.pathNormal(0.5f).x, 0.0f);  // no link
}

TEST_F(TDUnitTest, SlowAndHoldTable) {
  struct Case {
    const char* what;
    int id;
    float slow;
    bool moves;
    bool animates;
  };
  const Case cases[] = {
      {"speed 3, slow 3: stands, no animation", 3, 3.0f, false, false},
      {"slow above the speed: no walking back", 3, 5.0f, false, false},
      {"speed 3, slow 1", 3, 1.0f, true, true},
      {"speed 50 unslowed", 1, 0.0f, true, true},
      {"hold: slow = speed", 1, 50.0f, false, false},
      {"a straight walker ignores slow", 20, 100.0f, true, false},
  };
  Start("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDUnit& unit = Spawn(c.id);
    unit.update(kUnitDt);  // onto the path
    const math::Vector2 before = unit.position;
    const float clock = unit.animClock;
    unit.slow = c.slow;
    unit.update(kUnitDt);
    EXPECT_EQ(unit.position.x != before.x, c.moves);
    if (unit.proto()->fps > 0.0f) {
      EXPECT_EQ(unit.animClock != clock, c.animates);
    }
  }
}

TEST_F(TDUnitTest, RewardFormula) {
  struct Case {
    float cost, k, f;
    int gold;
  };
  const Case cases[] = {
      {10, 0.1f, 0.25f, 14},  // 1 + int(3.0) + 10
      {10, 0.1f, 0.0f, 11},   // 1 + int(0.5) + 10
      {10, 0.0f, 0.0f, 10},
      {7, 0.5f, 0.0f, 10},   // floor(3.5) + 0 + 7
      {3, 0.0f, 0.5f, 5},    // int(1.5 + 0.5) + 3
      {2.5f, 0.0f, 0.0f, 2},  // the sum is truncated
      {1e30f, 1.0f, 1.0f, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TDUnit::killReward(c.cost, c.k, c.f), c.gold) << c.cost << " " << c.k << " " << c.f;
  }
}

TEST_F(TDUnitTest, DeathPaysTheRewardAndIsGatedByTheDeathAnimation) {
  Start("");
  map->killRewardFactor = 0.1f;
  TDUnit& unit = Spawn(1);
  unit.update(kUnitDt);
  const int goldBefore = map->scoreKeeper().gold;
  const math::Vector2 at = unit.drawPosition;

  unit.takeDamage(unit.health);  // exactly 0 kills
  EXPECT_EQ(unit.hitTimer, 2.5f);
  EXPECT_EQ(recorded.sounds.played.back(), "enemy1hit");
  unit.update(kUnitDt);
  EXPECT_EQ(unit.state, TDUnit::kDying);
  EXPECT_EQ(unit.alphaRate, -1.5f);
  EXPECT_EQ(recorded.sounds.played.back(), "enemy1die");
  EXPECT_EQ(map->scoreKeeper().gold, goldBefore + 11);
  EXPECT_EQ(map->scoreKeeper().killScore, 11);
  EXPECT_EQ(map->scoreKeeper().lastKillY, at.y - 50.0f);
  EXPECT_EQ(test::iconTexts(map->floatingIcons()), std::vector<std::string>{"4:+ 11"});

  unit.takeDamage(5.0f);  // ignored while dying
  EXPECT_EQ(unit.health, 0.0f);

  // Three death frames at 8 fps: gone after 3/8 s, showing each frame in turn.
  std::vector<std::wstring> shown;
  const math::Vector2 deathAt = unit.position;
  for (int i = 0; i < 3 && unit.active; ++i) {
    unit.update(kUnitDt);
    if (unit.currentFrame) shown.push_back(unit.currentFrame->name);
  }
  EXPECT_FALSE(unit.active);
  EXPECT_FALSE(unit.escaped);
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"walker/death/1", L"walker/death/2", L"walker/death/0"}));
  EXPECT_EQ(unit.position.x, deathAt.x);  // the dead do not walk on
  EXPECT_EQ(map->scoreKeeper().gold, goldBefore + 11);
}

TEST_F(TDUnitTest, NoAnimationRate) {
  Start("");
  // Walking: no division by zero, no animation.
  TDUnit& walker = Spawn(2);
  Step(walker, kUnitDt, 4);
  EXPECT_EQ(walker.animClock, 0.0f);
  EXPECT_NEAR(walker.position.x, 25.0f, 0.1f);
  EXPECT_EQ(walker.currentFrame, nullptr);

  // Dying: removed at once.
  TDUnit& dying = Spawn(2);
  dying.update(kUnitDt);
  dying.health = 0.0f;
  dying.update(kUnitDt);
  EXPECT_EQ(dying.state, TDUnit::kDying);
  EXPECT_TRUE(dying.active);
  dying.update(kUnitDt);
  EXPECT_FALSE(dying.active);
}

TEST_F(TDUnitTest, FlyersFallWhileDying) {
  Start("");
  TDUnit& flyer = Spawn(21);
  flyer.health = 0.0f;
  flyer.update(kUnitDt);
  Step(flyer, kUnitDt, 2);
  EXPECT_FLOAT_EQ(flyer.deathAngle, 50.0f * 2 * kUnitDt);
  EXPECT_FLOAT_EQ(flyer.deathDrop, 80.0f * 2 * kUnitDt);
}

TEST_F(TDUnitTest, CarrierReleasesThreeUnitsBehindIt) {
  // Two carriers in a wave that is not due; they are spawned by hand.
  Start("<waves><wave timeout=\"1000\"><u id=\"16\" upgrade=\"1\"/><u id=\"16\" upgrade=\"1\"/></wave></waves>");
  math::SetRandomSeed(7);
  TDWaveProto& wave = *map->waves().waves()[0];
  TDUnit& carrier = *map->spawnUnit(*wave.entries[0], map->findPointById(1));
  int frames = 0;
  while (carrier.t < 0.5f && frames++ < 100) carrier.update(kUnitDt);
  const float t = carrier.t;
  carrier.health = 0.0f;
  carrier.update(kUnitDt);

  const auto& units = map->waves().units();
  ASSERT_EQ(units.size(), 4u);
  ASSERT_EQ(wave.entries.size(), 5u);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const TDUnit& brood = *units[static_cast<std::size_t>(i)];
    const TDSpawnEntry& made = *wave.entries[static_cast<std::size_t>(i) + 1];
    EXPECT_EQ(brood.entry, &made);
    EXPECT_EQ(made.id, 11);
    EXPECT_EQ(made.upgrade, 1);
    EXPECT_EQ(made.x, -1.0f);
    EXPECT_TRUE(made.spawned);
    EXPECT_TRUE(made.madeInPlay);
    EXPECT_EQ(made.state, TDSpawnEntry::kWaiting);  // while its unit lives
    EXPECT_LE(made.y, 0.0f);
    EXPECT_GE(made.y, -120.0f);
    EXPECT_EQ(brood.proto()->id, 11);
    EXPECT_EQ(brood.path, carrier.path);
    EXPECT_EQ(brood.segment, carrier.segment);
    EXPECT_FLOAT_EQ(brood.t, t - 0.1f * static_cast<float>(i));
  }

  // Released near the start of a link, the last ones start before it and walk on.
  TDUnit& early = *map->spawnUnit(*wave.entries[1], map->findPointById(1));
  early.update(kUnitDt);
  ASSERT_LT(early.t, 0.3f);
  early.health = 0.0f;
  early.update(kUnitDt);
  TDUnit& last = *map->waves().units().back();
  EXPECT_LT(last.t, 0.0f);
  const float startT = last.t;
  last.update(kUnitDt);
  EXPECT_GT(last.t, startT);
}

TEST_F(TDUnitTest, StraightWalkerReachesTheGoal) {
  struct Case {
    const char* what;
    float goalX;
    float dt;
    int frames;  // until it is through
  };
  const Case cases[] = {
      {"200 px at 10 px a frame: through once closer than 50 px", 200.0f, 0.1f, 17},
      {"one step would pass the goal", 80.0f, 1.0f, 1},
      {"standing on the goal", 0.0f, 0.1f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start("", "<points><p id=\"1\" x=\"0\" y=\"100\"><param name=\"spawn\" value=\"1\"/></p><p id=\"3\" x=\"" +
                  std::to_string(c.goalX) + "\" y=\"100\"><param name=\"goal\" value=\"1\"/></p></points><links/>");
    TDUnit& unit = Spawn(20);
    EXPECT_EQ(unit.path, (std::vector<int>{1, 3}));
    float lastX = unit.position.x;
    int frames = 0;
    while (unit.active && frames < 100) {
      unit.update(c.dt);
      ++frames;
      EXPECT_GE(unit.position.x, lastX);  // never back
      EXPECT_LE(unit.position.x, c.goalX);
      EXPECT_FALSE(std::isnan(unit.position.x));
      lastX = unit.position.x;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_TRUE(unit.escaped);
    EXPECT_EQ(map->lives, 24.0f);
  }
}

TEST_F(TDUnitTest, PrototypeVariantsAndMissingPrototypes) {
  struct Case {
    int id, upgrade;
    int proto;  // 0: none
    float health;
  };
  const Case cases[] = {
      {30, 1, 30, 10},    {30, 2, 3001, 20}, {30, 3, 3002, 30},
      {30, 0, 3002, 30},  // levelid -1 matches no variant: the last one
      {40, 3, 40, 40},    // no variants: the prototype itself
      {999, 1, 0, 0},
  };
  Start("");
  map->gameMode = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " upgrade " << c.upgrade);
    TDUnit& unit = Spawn(c.id, c.upgrade);
    EXPECT_EQ(unit.levelid, c.upgrade - 1);
    EXPECT_EQ(unit.proto() ? unit.proto()->id : 0, c.proto);
    EXPECT_EQ(unit.health, c.health);
    EXPECT_EQ(unit.active, c.proto != 0);
    unit.update(kUnitDt);  // a unit without prototype stays put and inactive
    EXPECT_EQ(unit.active, c.proto != 0);
  }
  // The difficulty scales the health: easy 0.9, hard 1.1.
  map->gameMode = 0;
  EXPECT_FLOAT_EQ(Spawn(40).health, 36.0f);
  map->gameMode = 2;
  EXPECT_FLOAT_EQ(Spawn(40).maxHealth(), 44.0f);
}

TEST_F(TDUnitTest, CurrentFrameAndPickingWorkHeadless) {
  Start("");
  TDUnit& unit = Spawn(1);
  unit.update(kUnitDt);
  ASSERT_NE(unit.currentFrame, nullptr);
  const int index = static_cast<int>(std::floor(unit.animClock * 8.0f));
  EXPECT_EQ(unit.currentFrame->name, L"walker/walk/" + std::to_wstring(index));
  EXPECT_EQ(unit.extent.x, 52.0f);  // the widest death frame
  EXPECT_EQ(unit.extent.y, 60.0f);

  // The frame lies 20 px right of the anchor's corner (the draw position) and 20 px down;
  // facing left it is mirrored.
  const float x = unit.drawPosition.x;
  const float y = unit.drawPosition.y;
  const TDUnit::Rect rect = unit.screenRect();
  EXPECT_FLOAT_EQ(rect.centreX, x + 20.0f);
  EXPECT_FLOAT_EQ(rect.centreY, y + 20.0f);
  EXPECT_EQ(rect.width, 40.0f);
  EXPECT_TRUE(unit.hitTest(x + 40.0f, y + 40.0f));  // borders included
  EXPECT_FALSE(unit.hitTest(x - 1.0f, y));
  EXPECT_EQ(map->waves().unitAt(x + 20.0f, y + 20.0f), &unit);
  unit.facingLeft = true;
  EXPECT_TRUE(unit.hitTest(x - 40.0f, y));
  EXPECT_FALSE(unit.hitTest(x + 1.0f, y));

  // A special animation holds the unit until it has played (2 frames at 8 fps).
  unit.facingLeft = false;
  unit.state = TDUnit::kSpecial;
  unit.animClock = 0.0f;
  const float before = unit.position.x;
  unit.update(kUnitDt);
  EXPECT_EQ(unit.currentFrame->name, L"walker/special/1");
  EXPECT_EQ(unit.position.x, before);
  unit.update(kUnitDt);
  EXPECT_EQ(unit.state, TDUnit::kWalking);
  unit.update(kUnitDt);
  EXPECT_GT(unit.position.x, before);

  // Caught by a beam: a death frame (the drawing flickers on its own random numbers).
  unit.state = TDUnit::kCaught;
  unit.update(kUnitDt);
  EXPECT_EQ(unit.currentFrame->name, L"walker/death/1");
}

TEST(TDScoreKeeperTest, KillCombos) {
  struct Case {
    int kills;
    int bonus;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 3}, Case{3, 4}, Case{5, 7}, Case{10, 13}}) {
    SCOPED_TRACE(c.kills);
    TDScoreKeeper keeper;
    for (int i = 0; i < c.kills; ++i) {
      keeper.tickCombo(0.5f);
      keeper.addKill(10, static_cast<float>(i), 1.0f);
    }
    EXPECT_EQ(keeper.comboCount, c.kills);
    EXPECT_EQ(keeper.lastKillX, static_cast<float>(c.kills - 1));
    keeper.tickCombo(1.0f);  // exactly the window: still running
    EXPECT_EQ(keeper.comboCount, c.kills);
    keeper.tickCombo(0.01f);
    EXPECT_EQ(keeper.comboCount, 0);
    EXPECT_EQ(keeper.comboBonus, c.bonus);
    EXPECT_EQ(keeper.killScore, 10 * c.kills);
    EXPECT_EQ(keeper.gold, 10 * c.kills + c.bonus);
  }

  // A kill after the window ends the running combo and starts no count of its own.
  TDScoreKeeper keeper;
  keeper.addKill(1, 0, 0);
  keeper.addKill(1, 0, 0);
  keeper.comboClock = 1.5f;
  keeper.addKill(1, 5, 5);
  EXPECT_EQ(keeper.comboBonus, 3);
  EXPECT_EQ(keeper.comboCount, 0);
  EXPECT_EQ(keeper.lastKillX, 0.0f);
  EXPECT_EQ(keeper.killScore, 3);
  EXPECT_EQ(keeper.gold, 6);
}

}  // namespace
