// Once an emitter's pools have grown, its frames allocate nothing: updates (interpolated,
// across loop wraps and bursts), lists and quads, moves that carry the particles, restarts.
#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
