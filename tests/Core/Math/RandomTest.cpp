#include <gtest/gtest.h>

#include <vector>

#include "Core/Math/Random.h"

namespace {

using math::Random;

// Values worked out from the hash by hand (outside this code), written as exact floats so
// that any change of the generator shows.
TEST(RandomTest, PinnedValues) {
  struct Case {
    std::uint32_t seed;
    float value;
  };
  const std::vector<Case> cases = {
      {1, 0x1.058db2p-3f},          // h = 0x20b1b623
      {2, 0x1.c72af6p-2f},          // h = 0x71cabd6f
      {3, 0x1.9ed502p-5f},          // h = 0x0cf6a810
      {12345, 0x1.6b832p-4f},       // h = 0x16b8320b
      {12346, 0x1.8c074ap-4f},      // h = 0x18c074a3
      {12347, 0x1.c35282p-1f},      // h = 0xe1a940ce
      {0xFFFFFFFFu, 0x1.88cf92p-1f},  // h = 0xc467c93f
      // The largest hashes: within 128 of 2^32 rounds up to exactly 1, below that it does not.
      {359033008, 1.0f},           // h = 0xffffff80, a tie, rounded to even
      {26244664, 1.0f},            // h = 0xffffffa2
      {122875880, 0x1.fffffep-1f},  // h = 0xffffff7f
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Random(c.seed), c.value) << "seed " << c.seed;
    EXPECT_EQ(math::GetRandomSeed(), c.seed);
  }
}

TEST(RandomTest, SeedZeroWalksFromTheRememberedSeed) {
  // Two walks: from the start state (first call uses seed 1) and on from a given seed.
  math::SetRandomSeed(0);
  EXPECT_EQ(Random(0), 0x1.058db2p-3f);
  EXPECT_EQ(Random(0), 0x1.c72af6p-2f);
  EXPECT_EQ(Random(0), 0x1.9ed502p-5f);
  EXPECT_EQ(math::GetRandomSeed(), 3u);

  EXPECT_EQ(Random(12345), 0x1.6b832p-4f);
  EXPECT_EQ(Random(0), 0x1.8c074ap-4f);
  EXPECT_EQ(Random(0), 0x1.c35282p-1f);
  EXPECT_EQ(math::GetRandomSeed(), 12347u);

  // Random(5) then Random(0) is seed 6; a given seed is repeatable and still remembered.
  const float six = Random(6);
  Random(5);
  EXPECT_EQ(Random(0), six);
  EXPECT_EQ(Random(5), Random(5));
  EXPECT_EQ(math::GetRandomSeed(), 5u);

  // The walk wraps: after 0xFFFFFFFF comes seed 0 itself, then 1.
  math::SetRandomSeed(0xFFFFFFFFu);
  EXPECT_EQ(Random(0), 0x1.2892aap-5f);  // h = 0x09449553
  EXPECT_EQ(math::GetRandomSeed(), 0u);
  EXPECT_EQ(Random(0), 0x1.058db2p-3f);
}

}  // namespace
