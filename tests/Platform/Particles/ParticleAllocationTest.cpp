// Once an emitter's pools have grown, its frames allocate nothing: updates (interpolated,
// across loop wraps and bursts), lists and quads, moves that carry the particles, restarts;
// and neither do short effects made from a template and freed as they end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/AllocationCounter.h"
#include "tests/Platform/Particles/ParticleTestKit.h"

namespace {

TEST(ParticleAllocation, ASteadyFrameAllocatesNothing) {
  ptc_test::Lib lib;
  const int e = lib.Emitter(ptc_test::OneEmitter(
      "interval='300' loop='1' step='10' shape='circle' width='20'",
      "rate='3000 500' burst='200' life='600 300' speed='50 20' spread='180' gravity='40' spin='0:90 1:-90' "
      "size='0:4 1:9' colour='0:ffffff 1:ff8000' alpha='0:1 1:0' cap='4000'"));
  lib->SetInterpolationMode(e, true);
  lib->SetLoopMode(e, 2);
  lib->SetPositionMode(e, 1);
  lib->ToInterval1(e);
  const auto frame = [&](int i) {
    lib->SetPosition(e, {float(i % 50), 10});
    lib->Update(e, 16.7);
    ptc::RenderedList list;
    ptc::ParticleVertices v;
    float sum = 0;
    for (int n = lib->FirstRenderedList(e, list); n > 0; n = lib->NextRenderedList(list))
      while (lib->NextParticleVertices(list, v)) sum += v.corners[2].x;
    return sum;
  };
  for (int i = 0; i < 300; ++i) frame(i);  // the pools reach their largest
  const std::uint64_t before = bench::AllocationCount();
  float sum = 0;
  for (int i = 0; i < 300; ++i) {
    if (i == 150) lib->ToInterval1(e);  // clears, keeps the pools
    sum += frame(i);
  }
  EXPECT_EQ(bench::AllocationCount() - before, 0u);
  EXPECT_NE(sum, 0.0f);
}

TEST(ParticleAllocation, EffectsMadeAndFreedEveryFrameAllocateNothingOnceWarm) {
  ptc_test::Lib lib;
  const int source = lib.Emitter(ptc_test::OneEmitter(
      "interval='200' step='10' shape='circle' width='10'", "burst='40' rate='300' life='150 50' speed='80 20'"));
  std::vector<int> playing;
  playing.reserve(64);
  int live = 0;
  const auto frame = [&](int i) {
    // A hit every other frame, each effect freed once it has ended.
    if (i % 2 == 0) {
      const int e = lib->DuplicateEmitter(source);
      lib->SetInterpolationMode(e, true);
      lib->SetPosition(e, {float(i % 90), 20});
      playing.push_back(e);
    }
    for (std::size_t k = 0; k < playing.size();) {
      if (lib->Update(playing[k], 16.7)) {
        ptc::RenderedList list;
        live += lib->FirstRenderedList(playing[k], list) > 0;
        ++k;
      } else {
        lib->Free(playing[k]);
        playing[k] = playing.back();
        playing.pop_back();
      }
    }
  };
  for (int i = 0; i < 300; ++i) frame(i);
  const std::uint64_t before = bench::AllocationCount();
  live = 0;
  for (int i = 300; i < 600; ++i) frame(i);
  EXPECT_EQ(bench::AllocationCount() - before, 0u);
  EXPECT_GT(live, 0);
  EXPECT_LT(playing.size(), 40u);
}

// A new emitter is sized when it is made: its first bursts and its rate over whole cycles
// allocate nothing more.
TEST(ParticleAllocation, ANewEmitterAllocatesOnlyWhenItIsMade) {
  ptc_test::Lib lib;
  const int source = lib.Emitter(ptc_test::OneEmitter(
      "interval='200' loop='1' step='10' shape='circle' width='10'",
      "burst='40 10' rate='300 100' life='250 50' speed='80 20'"));
  lib->SetLoopMode(source, 2);
  const int e = lib->DuplicateEmitter(source);
  lib->SetLoopMode(e, 2);
  const std::uint64_t before = bench::AllocationCount();
  int most = 0;
  for (int i = 0; i < 120; ++i) {
    lib->Update(e, 16.7);
    ptc::RenderedList list;
    int count = 0;
    for (int n = lib->FirstRenderedList(e, list); n > 0; n = lib->NextRenderedList(list)) count += n;
    most = std::max(most, count);
  }
  EXPECT_EQ(bench::AllocationCount() - before, 0u);
  EXPECT_GT(most, 50);
}

}  // namespace
