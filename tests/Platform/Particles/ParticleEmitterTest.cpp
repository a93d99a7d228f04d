// Emitters: lifetime over loop modes and interrupts, warm-up, interpolation, determinism,
// position modes, quads and lists, bounded work, stale handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/Platform/Particles/ParticleTestKit.h"

namespace {

using ptc_test::Draw;
using ptc_test::Lib;
using ptc_test::Live;
using ptc_test::OneEmitter;

// 100 births a second, 200 ms lives, steps of 10 ms: one birth per step, 20 live at most.
const std::string kSteady = "interval='500' step='10'";
const std::string kSteadyType = "rate='100' life='200'";

struct LifetimeCase {
  int loopMode;
  int interruptAt;  // ms, -1 never
  int runFor;       // ms
  bool ended;
  int live;
};

TEST(ParticleEmitter, LifetimeOverLoopModeInterruptAndTime) {
  const std::vector<LifetimeCase> cases = {
      // once: steady inside the interval, then the last births age out and it ends
      {0, -1, 100, false, 10},
      {0, -1, 400, false, 20},
      {0, -1, 600, false, 10},
      {0, -1, 690, false, 1},
      {0, -1, 700, true, 0},
      // loop: steady for ever, across the wrap
      {1, -1, 500, false, 20},
      {1, -1, 3000, false, 20},
      // the file's own (not looping here): as once
      {2, -1, 700, true, 0},
      // interrupted: no births, ends with the last particle, looping or not
      {0, 300, 400, false, 10},
      {0, 300, 490, false, 1},
      {0, 300, 500, true, 0},
      {1, 300, 500, true, 0},
      {1, 0, 10, true, 0},
      // an unknown mode is once
      {7, -1, 700, true, 0},
  };
  for (const LifetimeCase& c : cases) {
    SCOPED_TRACE("loop " + std::to_string(c.loopMode) + " interrupt " + std::to_string(c.interruptAt) + " run " +
                 std::to_string(c.runFor));
    Lib lib;
    const int e = lib.Emitter(OneEmitter(kSteady, kSteadyType));
    lib->SetInterpolationMode(e, true);
    lib->SetLoopMode(e, c.loopMode);
    lib->ToInterval1(e);
    bool running = true;
    for (int t = 0; t < c.runFor; t += 10) {
      if (t == c.interruptAt) lib->SetInterrupt(e, true);
      running = lib->Update(e, 10);
    }
    EXPECT_EQ(!running, c.ended);
    EXPECT_EQ(Live(*lib.lib, e), c.live);
    EXPECT_EQ(lib->InInterval(e), !c.ended);
    // An ended emitter stays ended.
    if (c.ended) {
      EXPECT_FALSE(lib->Update(e, 100));
    }
  }
}

TEST(ParticleEmitter, TheFilesLoopFlagHoldsInModeTwoOnly) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    Lib lib;
    const int e = lib.Emitter(OneEmitter(kSteady + " loop='1'", kSteadyType));
    lib->SetInterpolationMode(e, true);
    lib->SetLoopMode(e, mode);
    lib->ToInterval1(e);
    EXPECT_EQ(lib->Update(e, 1000), mode != 0);
  }
}

TEST(ParticleEmitter, BurstsComeAtEachStartOfTheInterval) {
  Lib lib;
  const int e = lib.Emitter(OneEmitter("interval='100' step='10' loop='1'", "burst='30' life='50'"));
  lib->SetInterpolationMode(e, true);
  lib->SetLoopMode(e, 2);
  lib->ToInterval1(e);
  EXPECT_EQ(Live(*lib.lib, e), 0);
  lib->Update(e, 10);
  EXPECT_EQ(Live(*lib.lib, e), 30);
  lib->Update(e, 60);
  EXPECT_EQ(Live(*lib.lib, e), 0);
  lib->Update(e, 40);  // wrapped
  EXPECT_EQ(Live(*lib.lib, e), 30);
}

TEST(ParticleEmitter, WarmUpPrecedesTheIntervalAndToInterval1SkipsIt) {
  Lib lib;
  const int e = lib.Emitter(OneEmitter("warmup='300' interval1='0' " + kSteady, kSteadyType));
  lib->SetInterpolationMode(e, true);
  EXPECT_FALSE(lib->IsInterval1(e));
  lib->Restart(e);
  EXPECT_FALSE(lib->InInterval(e));
  EXPECT_TRUE(lib->Update(e, 290));
  EXPECT_FALSE(lib->InInterval(e));
  EXPECT_EQ(Live(*lib.lib, e), 0);
  lib->Update(e, 10);
  EXPECT_TRUE(lib->InInterval(e));
  lib->Update(e, 100);
  EXPECT_EQ(Live(*lib.lib, e), 10);
  // To the interval's start: particles cleared, in the interval at once.
  lib->ToInterval1(e);
  EXPECT_TRUE(lib->InInterval(e));
  EXPECT_EQ(Live(*lib.lib, e), 0);
  lib->Update(e, 100);
  EXPECT_EQ(Live(*lib.lib, e), 10);
  // Stopped: nothing left, out of the interval, ended until restarted.
  lib->Stop(e);
  EXPECT_FALSE(lib->InInterval(e));
  EXPECT_EQ(Live(*lib.lib, e), 0);
  EXPECT_FALSE(lib->Update(e, 10));
  lib->Restart(e);
  EXPECT_TRUE(lib->Update(e, 10));

  Lib other;
  EXPECT_TRUE(other->IsInterval1(other.Emitter(OneEmitter("", ""))));  // the default
}

TEST(ParticleEmitter, InterpolatedUpdateEqualsItsSubSteps) {
  const std::string text = OneEmitter("interval='5000' step='10'", "rate='330 100' life='400 100' speed='80 20' "
                                                                 "spread='180' gravity='50' spin='90' size='0:4 1:12'");
  Lib a, b, c;
  const int ea = a.Emitter(text), eb = b.Emitter(text), ec = c.Emitter(text);
  a->SetInterpolationMode(ea, true);
  for (int i = 0; i < 3; ++i) a->Update(ea, 100);
  for (int i = 0; i < 30; ++i) b->Update(eb, 10);  // without interpolation: one step each
  for (int i = 0; i < 3; ++i) c->Update(ec, 100);
  const auto da = Draw(*a.lib, ea), db = Draw(*b.lib, eb), dc = Draw(*c.lib, ec);
  ASSERT_GT(da.particles.size(), 50u);
  ASSERT_EQ(da.particles.size(), db.particles.size());
  EXPECT_EQ(std::memcmp(da.particles.data(), db.particles.data(), da.particles.size() * sizeof da.particles[0]), 0);
  // Uninterpolated, 100 ms is one step: the same births, all of one age.
  EXPECT_NE(dc.particles.size(), 0u);
  EXPECT_TRUE(dc.particles.size() != da.particles.size() ||
              std::memcmp(dc.particles.data(), da.particles.data(), da.particles.size() * sizeof da.particles[0]) != 0);
  EXPECT_FALSE(b->IsInterpolationMode(eb));
  EXPECT_DOUBLE_EQ(a->GetUpdateTime(ea), 10.0);
}

TEST(ParticleEmitter, OneUpdateSimulatesAtMostASecond) {
  for (bool interpolate : {false, true}) {
    SCOPED_TRACE(interpolate);
    Lib lib;
    const int e = lib.Emitter(OneEmitter("interval='100000' step='10'", "rate='100' life='60000'"));
    lib->SetInterpolationMode(e, interpolate);
    lib->Update(e, 1e12);
    EXPECT_EQ(Live(*lib.lib, e), 100);
    lib->Update(e, std::nan(""));
    lib->Update(e, -500);
    EXPECT_EQ(Live(*lib.lib, e), 100);
  }
}

TEST(ParticleEmitter, LiveParticlesStayUnderTheTypesCap) {
  Lib lib;
  const int e = lib.Emitter(OneEmitter("interval='10000' step='10'", "rate='10000' burst='10000' life='60000' cap='2500'"));
  lib->SetInterpolationMode(e, true);
  for (int i = 0; i < 5; ++i) lib->Update(e, 1000);
  EXPECT_EQ(Live(*lib.lib, e), 2500);
}

// Same file, calls and steps: the same particles, byte for byte. Duplicates are seeded by
// their number, so they differ from each other but not from a rerun's.
TEST(ParticleEmitter, RunsAreDeterministicPerDuplicate) {
  const std::string text = OneEmitter("interval='1000' step='16' shape='circle' width='30'",
                                      "rate='200 50' life='500 200' speed='60 30' spread='180' size='3'");
  const auto run = [&](int duplicates) {
    Lib lib;
    int e = lib.Emitter(text);
    for (int i = 0; i < duplicates; ++i) e = lib->DuplicateEmitter(e);
    lib->SetInterpolationMode(e, true);
    const ptc::Point at{100, 50};
    lib->SetPosition(e, at);
    for (int i = 0; i < 20; ++i) lib->Update(e, 16.5);
    return Draw(*lib.lib, e).particles;
  };
  const auto bytes = [](const std::vector<ptc::ParticleVertices>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof v[0]);
  };
  const std::string first = bytes(run(0));
  ASSERT_GT(first.size(), 0u);
  EXPECT_EQ(first, bytes(run(0)));
  EXPECT_EQ(bytes(run(2)), bytes(run(2)));
  EXPECT_NE(first, bytes(run(1)));
  EXPECT_NE(bytes(run(1)), bytes(run(2)));
  // Another seed in the file changes everything.
  Lib other;
  const int e = other.Emitter(OneEmitter("interval='1000' step='16' shape='circle' width='30'",
                                         "rate='200 50' life='500 200' speed='60 30' spread='180' size='3'", "8"));
  other->SetInterpolationMode(e, true);
  other->SetPosition(e, {100, 50});
  for (int i = 0; i < 20; ++i) other->Update(e, 16.5);
  EXPECT_NE(first, bytes(Draw(*other.lib, e).particles));
}

TEST(ParticleEmitter, DuplicatesTakeSettingsButNotParticles) {
  Lib lib;
  const int e = lib.Emitter(OneEmitter(kSteady, kSteadyType));
  lib->SetInterpolationMode(e, true);
  lib->SetLoopMode(e, 1);
  lib->SetPositionMode(e, 1);
  lib->SetPosition(e, {5, 6});
  lib->Update(e, 600);
  const int d = lib->DuplicateEmitter(e);
  ASSERT_GT(d, 0);
  EXPECT_NE(d, e);
  EXPECT_EQ(Live(*lib.lib, d), 0);
  EXPECT_TRUE(lib->IsInterpolationMode(d));
  ptc::Point p;
  lib->GetPosition(d, p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 6);
  lib->ToInterval1(d);
  EXPECT_TRUE(lib->Update(d, 1000));  // looping, as the original
  EXPECT_EQ(Live(*lib.lib, d), 20);
}

// A freed emitter's storage makes the next copy of its description (effects come and go every
// frame); that copy plays exactly as a newly made one with the same duplicate number, none of
// the freed one's particles, settings or clock left.
TEST(ParticleEmitter, ACopyMadeFromAFreedEmittersStoragePlaysAsANewOne) {
  const std::string text = OneEmitter("interval='1000' step='16' shape='circle' width='30'",
                                      "rate='200 50' life='500 200' speed='60 30' spread='180' size='3'");
  const auto play = [](ptc::Library& lib, int e) {
    lib.SetInterpolationMode(e, true);
    lib.SetPosition(e, {100, 50});
    for (int i = 0; i < 20; ++i) lib.Update(e, 16.5);
    return Draw(lib, e).particles;
  };
  // The first copy is used hard and freed; the second takes its place.
  Lib reused;
  const int source = reused.Emitter(text);
  const int first = reused->DuplicateEmitter(source);
  reused->SetLoopMode(first, 1);
  reused->SetPositionMode(first, 1);
  reused->SetPosition(first, {400, 300});
  const float degrees = 77;
  reused->SetDirection(first, &degrees);
  for (int i = 0; i < 30; ++i) reused->Update(first, 16.5);
  reused->SetInterrupt(first, true);
  ASSERT_GT(Live(*reused.lib, first), 0);
  reused->Free(first);
  const std::size_t live = reused->LiveEmitters();
  const int second = reused->DuplicateEmitter(source);
  EXPECT_EQ(reused->LiveEmitters(), live + 1);
  EXPECT_EQ(Live(*reused.lib, second), 0);
  EXPECT_FALSE(reused->IsInterrupt(second));
  // Two copies made while the first lives: the second is new, with the same number.
  Lib fresh;
  const int freshSource = fresh.Emitter(text);
  ASSERT_GT(fresh->DuplicateEmitter(freshSource), 0);
  const int freshSecond = fresh->DuplicateEmitter(freshSource);

  const auto bytes = [](const std::vector<ptc::ParticleVertices>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof v[0]);
  };
  const std::string expected = bytes(play(*fresh.lib, freshSecond));
  ASSERT_GT(expected.size(), 0u);
  EXPECT_EQ(bytes(play(*reused.lib, second)), expected);
}

ptc::Point Centre(const ptc::ParticleVertices& v) {
  ptc::Point c;
  for (const auto& k : v.corners) {
    c.x += k.x / 4;
    c.y += k.y / 4;
  }
  return c;
}

TEST(ParticleEmitter, PositionModeDecidesWhetherLiveParticlesFollow) {
  struct Case {
    int mode;
    float oldX;  // where the first particles are after the move
  };
  for (const Case& c : {Case{0, 10}, Case{1, 110}, Case{5, 10}}) {
    SCOPED_TRACE(c.mode);
    Lib lib;
    const int e = lib.Emitter(OneEmitter(kSteady, "rate='100' life='10000'"));
    lib->SetInterpolationMode(e, true);
    lib->SetPositionMode(e, c.mode);
    lib->SetPosition(e, {10, 20});
    lib->Update(e, 50);
    lib->SetPosition(e, {110, 20});
    lib->Update(e, 50);
    const auto drawn = Draw(*lib.lib, e).particles;
    ASSERT_EQ(drawn.size(), 10u);
    int atOld = 0, atNew = 0;
    for (const auto& v : drawn) {
      const ptc::Point p = Centre(v);
      EXPECT_NEAR(p.y, 20, 1e-3);
      if (std::fabs(p.x - c.oldX) < 1e-3) ++atOld;
      if (std::fabs(p.x - 110) < 1e-3) ++atNew;
    }
    EXPECT_EQ(atOld + (c.oldX == 110 ? 0 : atNew), 10);
    EXPECT_GE(atNew, 5);
    ptc::Point got;
    lib->GetPosition(e, got);
    EXPECT_EQ(got.x, 110);
  }
}

// The game aims a muzzle flash by its tower's angle: the direction must turn the emission
// like a rotation (never a reflection), counter-clockwise on screen.
TEST(ParticleEmitter, DirectionTurnsTheEmissionCounterClockwiseOnScreen) {
  struct Case {
    float direction, dx, dy;  // where a particle is 1 s after its birth at speed 100
  };
  for (const Case& c : {Case{0, 100, 0}, Case{90, 0, -100}, Case{180, -100, 0}, Case{-90, 0, 100}, Case{405, 70.71f, -70.71f}}) {
    SCOPED_TRACE(c.direction);
    Lib lib;
    const int e = lib.Emitter(OneEmitter("interval='5' step='5'", "burst='1' speed='100' life='5000'"));
    lib->SetDirection(e, &c.direction);
    lib->SetDirection(e, nullptr);  // ignored
    lib->Update(e, 5);
    lib->Update(e, 1000);
    const auto drawn = Draw(*lib.lib, e).particles;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(Centre(drawn[0]).x, c.dx, 1e-2);
    EXPECT_NEAR(Centre(drawn[0]).y, c.dy, 1e-2);
  }
  // The shape turns with it: a line across x lies along y at 90 degrees.
  for (float direction : {0.0f, 90.0f}) {
    SCOPED_TRACE(direction);
    Lib lib;
    const int e = lib.Emitter(OneEmitter("interval='5' step='5' shape='line' width='100'", "burst='50' life='5000'"));
    lib->SetDirection(e, &direction);
    lib->Update(e, 5);
    float spreadX = 0, spreadY = 0;
    for (const auto& v : Draw(*lib.lib, e).particles) {
      spreadX = std::max(spreadX, std::fabs(Centre(v).x));
      spreadY = std::max(spreadY, std::fabs(Centre(v).y));
    }
    EXPECT_GT(direction == 0 ? spreadX : spreadY, 30);
    EXPECT_LT(direction == 0 ? spreadY : spreadX, 1e-3);
  }
}

// Twice the signed area; positive for a clockwise quad on a y-down screen.
float Winding(const ptc::ParticleVertices& v) {
  float s = 0;
  for (int i = 0; i < 4; ++i) {
    const auto& a = v.corners[i];
    const auto& b = v.corners[(i + 1) % 4];
    s += a.x * b.y - b.x * a.y;
  }
  return s;
}

TEST(ParticleEmitter, CornersRunClockwiseFromTheImagesTopLeft) {
  // The frame "wide" is 32 × 16 at (64, 32) in a 256 × 128 atlas: u 0.25..0.375, v 0.25..0.375.
  const std::string text = std::string("<particles version='1'>") + ptc_test::kAtlas +
                           "<emitter name='e' interval='5' step='5'><type frame='wide' burst='1' life='60000' "
                           "size='20' colour='ff8000' alpha='0.5' spin='90'/></emitter></particles>";
  Lib lib;
  const int e = lib.Emitter(text);
  lib->SetPosition(e, {50, 60});
  lib->Update(e, 5);  // born, not yet turned
  auto drawn = Draw(*lib.lib, e).particles;
  ASSERT_EQ(drawn.size(), 1u);
  const ptc::ParticleVertices::Corner expected[4] = {
      {40, 55, 0.25f, 0.25f}, {60, 55, 0.375f, 0.25f}, {60, 65, 0.375f, 0.375f}, {40, 65, 0.25f, 0.375f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(drawn[0].corners[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(drawn[0].corners[i].y, expected[i].y);
    EXPECT_FLOAT_EQ(drawn[0].corners[i].u, expected[i].u);
    EXPECT_FLOAT_EQ(drawn[0].corners[i].v, expected[i].v);
  }
  EXPECT_EQ(drawn[0].color, 0x80FF8000u);
  // Turning keeps the winding, the image's corners and the centre.
  for (int quarter = 1; quarter <= 6; ++quarter) {
    SCOPED_TRACE(quarter);
    lib->Update(e, 500);  // 45 degrees
    drawn = Draw(*lib.lib, e).particles;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(Winding(drawn[0]), 2 * 20 * 10, 0.1);
    EXPECT_NEAR(Centre(drawn[0]).x, 50, 1e-3);
    EXPECT_NEAR(Centre(drawn[0]).y, 60, 1e-3);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(drawn[0].corners[i].u, expected[i].u);
  }
  // After 135 degrees the image's top-left corner lies to the right of the centre.
  lib->Restart(e);
  lib->Update(e, 5);
  lib->Update(e, 1500);
  drawn = Draw(*lib.lib, e).particles;
  EXPECT_GT(drawn[0].corners[0].x, 50);
}

TEST(ParticleEmitter, ColourAndSizeFollowTheirKeysOverLife) {
  struct Case {
    int at;  // ms of a 1,000 ms life
    std::uint32_t colour;
    float width;
  };
  for (const Case& c : {Case{0, 0x00FF0000u, 10}, Case{250, 0x80804000u, 15}, Case{500, 0xFF008000u, 20},
                        Case{900, 0x33008000u, 20}}) {
    SCOPED_TRACE(c.at);
    Lib lib;
    const int e = lib.Emitter(
        OneEmitter("interval='1' step='1'", "burst='1' life='1000' colour='0:ff0000 0.5:008000' "
                                            "alpha='0:0 0.5:1 1:0' size='0:10 0.5:20'"));
    lib->Update(e, 1);
    if (c.at) lib->Update(e, c.at);
    const auto drawn = Draw(*lib.lib, e).particles;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].color, c.colour) << std::hex << drawn[0].color;
    EXPECT_NEAR(drawn[0].corners[1].x - drawn[0].corners[0].x, c.width, 1e-3);
  }
}

TEST(ParticleEmitter, ListsHoldAtMost1024ParticlesOfOneAtlasAndBlend) {
  const std::string text =
      std::string("<particles version='1'>") + ptc_test::kAtlas +
      "<atlas file='b.png' width='32' height='32'><frame name='b' w='32' h='32'/></atlas>"
      "<emitter name='e' interval='5' step='5'>"
      "<type frame='dot' burst='2500' life='1000' cap='3000'/><type frame='b' additive='1' burst='3' life='1000'/>"
      "<type frame='wide' burst='0'/><type frame='wide' burst='1024' life='1000' additive='1' cap='1100'/>"
      "</emitter></particles>";
  Lib lib;
  const int e = lib.Emitter(text);
  lib->Update(e, 5);
  const auto drawn = Draw(*lib.lib, e);
  struct Expect {
    int count, atlas, intense;
  };
  const std::vector<Expect> expected = {{1024, 0, 0}, {1024, 0, 0}, {452, 0, 0}, {3, 1, 1}, {1024, 0, 1}};
  ASSERT_EQ(drawn.lists.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn.lists[i].count, expected[i].count);
    EXPECT_EQ(drawn.lists[i].atlas, expected[i].atlas);
    EXPECT_EQ(drawn.lists[i].intense, expected[i].intense);
  }
  // The next list after the last, again, stays empty.
  ptc::RenderedList list = drawn.lists.back();
  EXPECT_EQ(lib->NextRenderedList(list), 0);
  EXPECT_EQ(lib->NextRenderedList(list), 0);
  ptc::ParticleVertices v;
  EXPECT_FALSE(lib->NextParticleVertices(list, v));
}

// Older particles are drawn first, and stay so when others die before them: overlapping
// particles never trade places from one frame to the next.
TEST(ParticleEmitter, ParticlesAreListedInOrderOfBirth) {
  Lib lib;
  const int e = lib.Emitter(OneEmitter("interval='10000' step='10'", "rate='100' life='500 400' speed='100'"));
  lib->SetInterpolationMode(e, true);
  for (int frame = 0; frame < 100; ++frame) {
    lib->Update(e, 10);
    const auto drawn = Draw(*lib.lib, e).particles;
    for (std::size_t i = 1; i < drawn.size(); ++i) {
      // Flying right at one speed, an older particle is farther right.
      ASSERT_GT(Centre(drawn[i - 1]).x, Centre(drawn[i]).x) << "frame " << frame << ", particle " << i;
    }
  }
}

TEST(ParticleEmitter, NothingIsListedOutsideTheParticles) {
  Lib lib;
  const int e = lib.Emitter(OneEmitter(kSteady, kSteadyType));
  ptc::RenderedList list;
  EXPECT_EQ(lib->FirstRenderedList(e, list), 0);  // none yet
  lib->Update(e, 50);
  ASSERT_EQ(lib->FirstRenderedList(e, list), 5);  // one uninterpolated step of 50 ms
  // A list kept past a change of the emitter reads nothing that is gone.
  lib->Stop(e);
  ptc::ParticleVertices v;
  EXPECT_FALSE(lib->NextParticleVertices(list, v));
  // A forged list record.
  ptc::RenderedList forged{5, 0, 0, e, 3, -7, -7};
  EXPECT_FALSE(lib->NextParticleVertices(forged, v));
  forged = {5, 0, 0, e, 0, 1 << 30, 1 << 30};
  EXPECT_FALSE(lib->NextParticleVertices(forged, v));
  EXPECT_EQ(lib->NextRenderedList(forged), 0);
}

TEST(ParticleEmitter, FreedAndStaleHandlesDoNothing) {
  Lib lib;
  const int file = lib.Open(OneEmitter(kSteady, kSteadyType));
  const int e = lib->LoadEmitter(file, "e");
  lib->Free(e);
  const int reused = lib->LoadEmitter(file, "e");  // may take the freed slot
  ASSERT_GT(reused, 0);
  EXPECT_NE(reused, e);
  const float degrees = 30;
  for (int h : {e, 0, -1, 0x7FFFFFFF}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(lib->DuplicateEmitter(h), 0);
    EXPECT_FALSE(lib->Update(h, 10));
    EXPECT_FALSE(lib->InInterval(h));
    EXPECT_FALSE(lib->IsInterpolationMode(h));
    EXPECT_EQ(lib->GetUpdateTime(h), 0.0);
    lib->SetInterpolationMode(h, true);
    lib->SetLoopMode(h, 1);
    lib->SetInterrupt(h, true);
    lib->SetPosition(h, {1, 2});
    lib->SetDirection(h, &degrees);
    lib->ToInterval1(h);
    lib->Restart(h);
    lib->Stop(h);
    lib->Free(h);
    ptc::Point p{9, 9};
    lib->GetPosition(h, p);
    EXPECT_EQ(p.x, 0);
    ptc::RenderedList list;
    EXPECT_EQ(lib->FirstRenderedList(h, list), 0);
  }
  // The live emitter in the reused slot was not touched by any of that.
  EXPECT_FALSE(lib->IsInterrupt(reused));
  EXPECT_FALSE(lib->IsInterpolationMode(reused));
  EXPECT_TRUE(lib->Update(reused, 50));
  EXPECT_EQ(Live(*lib.lib, reused), 5);
}

}  // namespace
