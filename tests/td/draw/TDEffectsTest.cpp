/*
 * Tests for the effect drawing code: the animation player that maps a clock to a frame and places
 * it on an anchor, the extent of a frame list, animated sprites that play once, fade and can be
 * restarted, the effect sprite list that drops dead sprites, a few angle and layer helpers, a
 * random ring point, and a particle effect that forwards its calls to an emitter. The fixture
 * writes two small layer folders before each test, and the player, sprite and effect tests load
 * them by path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Math/Matrix3.h"
#include "Core/Math/Random.h"
#include "Framework/Layer/Layer.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/draw/TDEffectSprites.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/TDPorts.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/td/support/TDLayerFolder.h"

namespace {

using test::Layer;

// Each test gets "td/fx10" (ten own layers plus a three-layer "fire" group) and "td/pointed" (one
// own layer plus two zero-size "s_point" layers).
class EffectsFixture : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    // The base setup runs first because PutFolder writes through its Put.
    LayeredImageTest::SetUp();
    // Ten own layers, 10 x 6 each, side by side; a shorter "fire" group.
    std::vector<Layer> ten;
    // Layer i sits at x = 10 * i, so the ten 10 x 6 layers cover x 0 to 100 and y 4 to 10.
    for (int i = 0; i < 10; ++i) ten.push_back({std::to_string(i), 10 * i, 4, 10, 6});
    ten.push_back({"fire/a", 0, 0, 4, 4});
    ten.push_back({"fire/b", 0, 0, 4, 4});
    ten.push_back({"fire/c", 0, 0, 4, 4});
    PutFolder("td/fx10", ten);
    // "s_point/p" at (12, 34) is listed before "s_point/q", so it is the point the anchor test
    // expects; q at (1, 1) must be ignored.
    PutFolder("td/pointed", {{"0", 20, 30, 8, 6}, {"s_point/p", 12, 34, 0, 0}, {"s_point/q", 1, 1, 0, 0}});
  }

  // Only layers.xml is written for a folder; its content comes from test::LayersXml of the given
  // list.
  void PutFolder(const std::string& path, const std::vector<Layer>& layers) {
    Put(path + "/layers.xml", test::LayersXml(layers));
  }
};

class TDAnimationPlayerTest : public EffectsFixture {};
class TDAnimatedSpriteTest : public EffectsFixture {};

TEST_F(TDAnimationPlayerTest, AnchorIsTheFirstSPointElseTheDefault) {
  struct Case {
    std::wstring set;
    float x, y;
    int frames;
  };
  // The three cases are a set with no s_point layer (default anchor 50, 30), a set with one (its
  // first point), and a missing set (default anchor, zero frames).
  for (const Case& c : {Case{L"td/fx10", 50, 30, 10}, Case{L"td/pointed", 12, 34, 1}, Case{L"td/missing", 50, 30, 0}}) {
    SCOPED_TRACE(base::ToNarrow(c.set, base::EncodingUtf8));
    TDAnimationPlayer player(c.set);
    EXPECT_EQ(player.anchorX, c.x);
    EXPECT_EQ(player.anchorY, c.y);
    EXPECT_EQ(player.frameCount(), c.frames);
    // Rate and clock are the same for every case, including the missing set.
    EXPECT_EQ(player.rate, 30.0f);
    EXPECT_EQ(player.clock, 0.0f);
  }
}

TEST_F(TDAnimationPlayerTest, ClockPicksTheFrameAndRestartsAtTheEnd) {
  TDAnimationPlayer player(L"td/fx10");
  // The "" group is the list of own layers, so index i is layer "i".
  const auto& frames = player.spriteSet()->frames("");
  struct Case {
    float clock;
    std::size_t index;
  };
  // At rate 30 the index is the clock times 30, rounded down: 1/30 - 1e-4 gives 0.997, so index 0,
  // and 9.5/30 gives 9; 5.0 is past the end and stays on 9, and -1.0 stays on 0.
  for (const Case& c : {Case{0.0f, 0}, Case{1.0f / 30 - 1e-4f, 0}, Case{1.0f / 30 + 1e-4f, 1}, Case{9.5f / 30, 9},
                        Case{10.0f / 30 - 1e-7f, 9}, Case{5.0f, 9}, Case{-1.0f, 0}}) {
    SCOPED_TRACE(c.clock);
    player.clock = c.clock;
    EXPECT_EQ(player.currentFrame(0, 0, 0), frames[c.index].get());
  }

  struct Step {
    float clock, dt, after;
  };
  // Ten frames at rate 30 end at 1/3 s. 0.3 + 0.03 = 0.33 stays below the end and is kept. 0.3 +
  // 0.1 = 0.4 passes it and restarts at 0, not at the 0.0667 overshoot, and so does a step landing
  // exactly on the end.
  for (const Step& s : {Step{0.0f, 10.0f / 30, 0.0f}, Step{0.3f, 0.03f, 0.33f}, Step{0.3f, 0.1f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << s.clock << " + " << s.dt);
    player.clock = s.clock;
    player.update(s.dt);
    EXPECT_FLOAT_EQ(player.clock, s.after);
  }
}

TEST_F(TDAnimationPlayerTest, CurrentFrameTurnsAboutItsCentreAndPutsTheAnchorOnThePoint) {
  TDAnimationPlayer player(L"td/pointed");
  TDAnimationPlayer other(L"td/pointed");
  const math::Vector2 halfRight{4.0f, 0.0f};  // the right edge's middle of an 8 x 6 frame
  for (float angle : {0.0f, 90.0f, 30.0f}) {
    SCOPED_TRACE(angle);
    // The same frame is placed at (100, 200) for each angle; only its transform changes.
    TDFrameEntry* frame = player.currentFrame(100.0f, 200.0f, angle);
    ASSERT_NE(frame, nullptr);
    // The layer's centre (24, 33) sits at (12, -1) from the anchor (12, 34).
    const math::Vector2 centre = frame->transform.GetMatrix().TransformPoint({0.0f, 0.0f});
    EXPECT_NEAR(centre.x, 112.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 199.0f, 1e-4f);
    const math::Vector2 edge = frame->transform.GetMatrix().TransformPoint(halfRight);
    // The expected edge is the half-width vector rotated by the angle in radians, so the turn
    // happens about the frame's centre, not about the anchor.
    const math::Vector2 turned = math::Matrix3::Rotation(angle * 3.1415927f / 180.0f).TransformPoint(halfRight);
    EXPECT_NEAR(edge.x, 112.0f + turned.x, 1e-4f);
    EXPECT_NEAR(edge.y, 199.0f + turned.y, 1e-4f);
  }
  // Players of a set share its entries: the latest call places the frame.
  EXPECT_EQ(other.currentFrame(0.0f, 0.0f, 0.0f), player.currentFrame(100.0f, 200.0f, 0.0f));
}

TEST_F(TDAnimationPlayerTest, NamedGroupsHoldTheirLastFrameAndEmptyGroupsGiveNull) {
  // Named group "fire" with three layers, while the clock still counts the ten own layers.
  TDAnimationPlayer fire(L"td/fx10", "fire");
  const auto& frames = fire.spriteSet()->frames("fire");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(fire.frameCount(), 10);  // the clock runs by the own layers
  // 1.5/30 gives index 1, inside the group; below, 7.5/30 gives index 7, past the group's three,
  // so the last fire frame (index 2) is held.
  fire.clock = 1.5f / 30;
  EXPECT_EQ(fire.currentFrame(0, 0, 0), frames[1].get());
  fire.clock = 7.5f / 30;
  EXPECT_EQ(fire.currentFrame(0, 0, 0), frames[2].get());

  // A group with no layers gives null the same way a name that matches nothing does.
  for (const char* group : {"walk", "no_such_group"}) {
    SCOPED_TRACE(group);
    EXPECT_EQ(TDAnimationPlayer(L"td/fx10", group).currentFrame(0, 0, 0), nullptr);
  }
  TDAnimationPlayer missing(L"td/missing");
  // With no frames the clock does not move on update.
  missing.update(0.1f);
  EXPECT_EQ(missing.clock, 0.0f);
  EXPECT_EQ(missing.currentFrame(0, 0, 0), nullptr);
}

// The extent is the largest right edge (x + w) and bottom edge (y + h), starting from 0.
TEST(TDFrameExtentTest, LargestRightAndBottomEdgesFromZero) {
  struct Case {
    std::vector<math::Rect> rects;
    int width, height;
  };
  const int big = 2147483647;
  // Case 2: -5 + 3 and -9 + 8 are negative, so the start of 0 wins. Case 3: right edges 40, -2, 5
  // and bottom edges 60, 8, 71 give 40 x 71. Case 4: the sums would overflow int, and the expected
  // extent is the int maximum.
  for (const Case& c : std::vector<Case>{{{}, 0, 0},
                                         {{{-5, -9, 3, 8}}, 0, 0},
                                         {{{10, 20, 30, 40}, {-5, 0, 3, 8}, {0, 70, 5, 1}}, 40, 71},
                                         {{{big, big, big, 1}}, big, big}}) {
    SCOPED_TRACE(c.rects.size());
    std::vector<std::unique_ptr<TDFrameEntry>> frames;
    for (const math::Rect& rect : c.rects) frames.push_back(std::make_unique<TDFrameEntry>(nullptr, L"", rect));
    const TDFrameExtent extent = frameListExtent(frames);
    EXPECT_EQ(extent.width, c.width);
    EXPECT_EQ(extent.height, c.height);
  }
}

TEST_F(TDAnimatedSpriteTest, PlaysOnceAtTwentyFramesAndFadesAtTheEnd) {
  {
    // An animated sprite plays at rate 20, not the player's default 30, and starts alive, not
    // looping and attached to no unit.
    TDAnimatedSprite sprite(L"td/fx10");
    EXPECT_EQ(sprite.player.rate, 20.0f);
    EXPECT_FALSE(sprite.loop);
    EXPECT_TRUE(sprite.isAlive());
    EXPECT_EQ(sprite.attachedUnit(), nullptr);
  }
  struct Case {
    float elapsed;
    bool alive;
  };
  // Elapsed time up to 0.449 keeps the sprite alive, and from 0.451 it is dead; elapsed is still
  // stored as given.
  for (const Case& c : {Case{0.1f, true}, Case{0.449f, true}, Case{0.451f, false}, Case{2.0f, false}}) {
    SCOPED_TRACE(c.elapsed);
    TDAnimatedSprite sprite(L"td/fx10");
    sprite.update(c.elapsed);
    EXPECT_EQ(sprite.isAlive(), c.alive);
    EXPECT_FLOAT_EQ(sprite.elapsed, c.elapsed);
  }

  struct Fade {
    float elapsed, alpha;
  };
  TDAnimatedSprite sprite(L"td/fx10");
  // The expected alphas lie on a line from 1 at 0.3 s to 0 at 0.5 s, held at 1 before and at 0
  // after: 0.35 gives 0.75 and 0.45 gives 0.25.
  for (const Fade& f :
       {Fade{0.0f, 1.0f}, Fade{0.29f, 1.0f}, Fade{0.35f, 0.75f}, Fade{0.45f, 0.25f}, Fade{0.6f, 0.0f}}) {
    SCOPED_TRACE(f.elapsed);
    sprite.elapsed = f.elapsed;
    EXPECT_NEAR(sprite.fade(), f.alpha, 1e-5f);
  }
}

TEST_F(TDAnimatedSpriteTest, DelayHoldsThePlayerAndLoopingRestarts) {
  TDAnimatedSprite delayed(L"td/fx10");
  // A 0.3 s delay: the first two steps add up to 0.25 and must leave the player's clock at 0.
  delayed.delay = 0.3f;
  delayed.update(0.1f);
  delayed.update(0.15f);
  EXPECT_EQ(delayed.player.clock, 0.0f);
  delayed.update(0.1f);  // the delay is over with this step, which the player takes whole
  EXPECT_FLOAT_EQ(delayed.player.clock, 0.1f);

  TDAnimatedSprite looping(L"td/fx10");
  looping.loop = true;
  // The second step brings elapsed to 0.5, the end at 20 fps, so a looping sprite restarts instead
  // of dying.
  looping.update(0.3f);
  looping.update(0.2f);
  EXPECT_TRUE(looping.isAlive());
  EXPECT_EQ(looping.elapsed, 0.0f);
  EXPECT_EQ(looping.delay, 0.0f);
  EXPECT_FLOAT_EQ(looping.player.clock, 0.3f);  // the restarting step holds the player
  looping.update(0.1f);
  EXPECT_TRUE(looping.isAlive());
  EXPECT_FLOAT_EQ(looping.elapsed, 0.1f);
  EXPECT_FLOAT_EQ(looping.player.clock, 0.4f);
}

// A finished animated sprite handed back is made again as new on another set.
TEST_F(TDAnimatedSpriteTest, ARestartedSpriteIsAsNewOnItsSet) {
  TDSpriteList list;
  // Dead sprites go into this spare list instead of being deleted when it is passed to
  // updateEffectSprites.
  TDSpareSprites spare;
  auto made = std::make_unique<TDAnimatedSprite>(L"td/pointed");
  TDAnimatedSprite& old = *made;
  // Position, a negative delay, a moved clock and alive = false are all set so the restart can be
  // seen to reset each one.
  old.x = 5.0f;
  old.y = 6.0f;
  old.delay = -0.5f;
  old.player.update(0.2f);
  old.alive = false;
  list.push_back(std::move(made));
  // The sprite is already dead, so this pass moves it to spare, keeping the same object, and
  // empties the list.
  updateEffectSprites(list, 0.1f, &spare);
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(spare.size(), 1u);
  ASSERT_EQ(spare.front().get(), &old);

  // A sprite built on "td/fx10" gives the values that a restart onto that set must reproduce.
  TDAnimatedSprite fresh(L"td/fx10");
  old.restart(L"td/fx10");  // a set without an anchor of its own
  EXPECT_EQ(old.player.spriteSet(), fresh.player.spriteSet());
  EXPECT_EQ(old.player.rate, fresh.player.rate);
  EXPECT_EQ(old.player.clock, 0.0f);
  EXPECT_EQ(old.player.anchorX, fresh.player.anchorX);
  EXPECT_EQ(old.player.anchorY, fresh.player.anchorY);
  EXPECT_EQ(old.player.frameCount(), fresh.player.frameCount());
  EXPECT_EQ(old.x, 0.0f);
  EXPECT_EQ(old.y, 0.0f);
  EXPECT_EQ(old.elapsed, 0.0f);
  EXPECT_EQ(old.delay, 0.0f);
  EXPECT_FALSE(old.loop);
  EXPECT_TRUE(old.isAlive());
  EXPECT_EQ(old.attachedUnit(), nullptr);
}

// Dies after a number of updates and writes what happens to it into a shared log.
class RecordingSprite : public TDSprite {
 public:
  RecordingSprite(std::string name, int lives, std::vector<std::string>& log)
      : mName(std::move(name)), mLives(lives), mLog(log) {}
  ~RecordingSprite() override { mLog.push_back("delete " + mName); }
  void update(float dt) override {
    // dt is logged in whole thousandths, so 0.25 shows as "update a 250".
    mLog.push_back("update " + mName + " " + std::to_string(static_cast<int>(dt * 1000)));
    // Lives count down once per update; reaching zero marks the sprite dead for the list to
    // remove.
    if (--mLives <= 0) alive = false;
  }

 private:
  std::string mName;
  int mLives;
  std::vector<std::string>& mLog;
};

TEST(TDEffectSpritesTest, DeadSpritesGoInTheSamePassAndTheRestKeepTheirOrder) {
  std::vector<std::string> log;
  TDSpriteList list;
  addEffectSprite(list, std::make_unique<RecordingSprite>("a", 3, log));
  addEffectSprite(list, std::make_unique<RecordingSprite>("b", 1, log));
  // A null sprite is not added, so five calls leave four entries.
  addEffectSprite(list, nullptr);
  addEffectSprite(list, std::make_unique<RecordingSprite>("c", 2, log));
  addEffectSprite(list, std::make_unique<RecordingSprite>("d", 1, log));
  ASSERT_EQ(list.size(), 4u);
  TDSprite* a = list[0].get();
  TDSprite* c = list[2].get();

  updateEffectSprites(list, 0.25f);
  // b and d are deleted right after their own update in the same pass, before the next sprite is
  // updated.
  EXPECT_EQ(log, (std::vector<std::string>{"update a 250", "update b 250", "delete b", "update c 250", "update d 250",
                                           "delete d"}));
  ASSERT_EQ(list.size(), 2u);
  // The survivors keep their order: a, then c.
  EXPECT_EQ(list[0].get(), a);
  EXPECT_EQ(list[1].get(), c);

  log.clear();
  updateEffectSprites(list, 0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"update a 500", "update c 500", "delete c"}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].get(), a);
}

TEST(TDEffectSpritesTest, AngleHelpersAndClamp) {
  struct Case {
    float in, wrapped, minus90;
  };
  // The cases show one step of 360 each way: 400 becomes 40, but 800 only becomes 440, -400
  // becomes -40, and 360 is kept. angleMinus90 subtracts 90 and adds 360 once when the result is
  // negative: 0 gives 270, and 89 gives 359.
  for (const Case& c : {Case{-30, 330, 240}, Case{400, 40, 310}, Case{800, 440, 710}, Case{0, 0, 270},
                        Case{360, 360, 270}, Case{-400, -40, -130}, Case{90, 90, 0}, Case{89, 89, 359}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(wrapAngle(c.in), c.wrapped);
    EXPECT_EQ(angleMinus90(c.in), c.minus90);
  }
  EXPECT_EQ(clampNonNegative(-0.5f), 0.0f);
  EXPECT_EQ(clampNonNegative(0.0f), 0.0f);
  EXPECT_EQ(clampNonNegative(2.5f), 2.5f);
}

TEST(TDEffectSpritesTest, LayerOrderAndDetaching) {
  TDFrameEntry low, high;
  low.layerOrder = 1;
  high.layerOrder = 2;
  // The comparison is a strict less-than on layerOrder, so equal orders give false.
  EXPECT_TRUE(compareLayerOrder(&low, &high));
  EXPECT_FALSE(compareLayerOrder(&high, &low));
  EXPECT_FALSE(compareLayerOrder(&low, &low));

  layer::Layer parent, child, loose;
  parent.AddChild(&child);
  // detachLayer removes the layer from its parent and returns it; a layer with no parent and null
  // pass through unchanged.
  EXPECT_EQ(detachLayer(&child), &child);
  EXPECT_EQ(child.GetParent(), nullptr);
  EXPECT_TRUE(parent.GetChildren().empty());
  EXPECT_EQ(detachLayer(&loose), &loose);
  EXPECT_EQ(detachLayer(nullptr), nullptr);
}

TEST(TDEffectSpritesTest, RingPointDrawsTheAngleFirstThenTheDistance) {
  const std::uint32_t seed = 41;
  // The expected values repeat the two draws the function must make after the seed is set: the
  // angle from the draw at seed + 1, turned from degrees to radians, then t from seed + 2.
  const float angle = math::Random(seed + 1) * 360.0f * 3.1415927f / 180.0f;
  const float t = math::Random(seed + 2);
  // Radius 10 at t = 0, radius 30 at t = 1.
  const float distance = 10.0f + t * 20.0f;

  math::SetRandomSeed(seed);
  const TDRingPoint point = randomPointInRing(100.0f, -50.0f, 30.0f, 10.0f);
  // The seed moving by exactly two shows there are only two draws.
  EXPECT_EQ(math::GetRandomSeed(), seed + 2);
  EXPECT_NEAR(point.x, 100.0f + distance * std::cos(angle), 1e-3f);
  EXPECT_NEAR(point.y, -50.0f + distance * std::sin(angle), 1e-3f);
  EXPECT_NEAR(std::hypot(point.x - 100.0f, point.y + 50.0f), distance, 1e-3f);
}

// Emitters that write every call into a log the test owns.
class RecordingEmitter : public TDEmitter {
 public:
  explicit RecordingEmitter(std::vector<std::string>& log) : mLog(log) {}
  ~RecordingEmitter() override { mLog.push_back("delete"); }
  // std::to_string prints six decimals, so a scaled dt of 0.5 logs as "update 0.500000".
  void update(double dt) override { mLog.push_back("update " + std::to_string(dt)); }
  int state() const override { return mState; }
  void setState(int state) override {
    mState = state;
    mLog.push_back("state " + std::to_string(state));
  }
  void setPosition(float x, float y) override {
    mLog.push_back("position " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
  }
  void setLoop(bool loop) override { mLog.push_back(loop ? "loop" : "once"); }

 private:
  std::vector<std::string>& mLog;
  // Emitters start stopped, which the effect reports until a state is set.
  int mState = TDEmitter::kStopped;
};

class LoggingParticles : public TDParticles {
 public:
  std::unique_ptr<TDEmitter> createEmitter(const std::string& name) override {
    log.push_back("create " + name);
    // "unknown" is logged and then gives no emitter, so the effect has to work without one.
    if (name == "unknown") return nullptr;
    return std::make_unique<RecordingEmitter>(log);
  }
  std::vector<std::string> log;
};

TEST(TDParticleEffectTest, ForwardsToItsEmitterWithScaledTime) {
  LoggingParticles particles;
  {
    TDParticleEffect effect(particles, "spark");
    ASSERT_NE(effect.emitter(), nullptr);
    EXPECT_EQ(effect.state(), TDEmitter::kStopped);
    effect.setPosition(3.0f, 4.0f);
    effect.setLoop(true);
    effect.setState(TDEmitter::kRunning);
    EXPECT_EQ(effect.state(), TDEmitter::kRunning);
    effect.timeScale = 2.0f;
    // Each dt is multiplied by timeScale before it reaches the emitter: 0.25 and 0.125 become 0.5
    // and 0.25, and the clock sums the scaled values to 0.75.
    effect.update(0.25f);
    effect.update(0.125f);
    EXPECT_FLOAT_EQ(effect.clock, 0.75f);
  }
  // Leaving the scope sets the running emitter to state 2 before it is deleted.
  EXPECT_EQ(particles.log, (std::vector<std::string>{"create spark", "position 3 4", "loop", "state 1",
                                                     "update 0.500000", "update 0.250000", "state 2", "delete"}));
}

TEST(TDParticleEffectTest, OnlyARunningEmitterIsFinishedOnDestruction) {
  struct Case {
    int state;
    std::vector<std::string> tail;
  };
  for (const Case& c : std::vector<Case>{{TDEmitter::kStopped, {"delete"}},
                                         {TDEmitter::kRunning, {"state 2", "delete"}},
                                         {TDEmitter::kFinishing, {"delete"}}}) {
    SCOPED_TRACE(c.state);
    LoggingParticles particles;
    {
      TDParticleEffect effect(particles, "spark");
      effect.setState(c.state);
      // Clearing the log after setup leaves only what destruction does.
      particles.log.clear();
    }
    EXPECT_EQ(particles.log, c.tail);
  }
}

TEST(TDParticleEffectTest, WithoutAnEmitterOnlyTheClockAdvances) {
  // A plain TDParticles gives no emitter for this name, the same as "unknown" from the logging
  // one.
  TDParticles none;
  LoggingParticles unknown;
  for (TDParticles* particles : std::vector<TDParticles*>{&none, &unknown}) {
    TDParticleEffect effect(*particles, "unknown");
    EXPECT_EQ(effect.emitter(), nullptr);
    effect.setState(TDEmitter::kRunning);
    effect.setPosition(1.0f, 2.0f);
    effect.setLoop(true);
    // With no emitter, the state calls are dropped and the state reads as stopped.
    EXPECT_EQ(effect.state(), TDEmitter::kStopped);
    effect.timeScale = 0.5f;
    effect.update(0.5f);
    // The clock still advances by the scaled step: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(effect.clock, 0.25f);
  }
  // Only the create call reaches the log; no call after it goes to an emitter.
  EXPECT_EQ(unknown.log, (std::vector<std::string>{"create unknown"}));
}

}  // namespace
