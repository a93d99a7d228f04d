#pragma once

#include <cstdint>

namespace math {

// A hashed pseudo-random value in [0, 1] (1 itself for hashes within 128 of 2^32).
// A non-zero seed gives the same value every time; seed 0 means "the remembered seed + 1",
// which walks a sequence. Either way the seed used becomes the remembered seed, so
// Random(5) then Random(0) gives the value of seed 6. The remembered seed starts at 0.
float Random(std::uint32_t seed);

// The remembered seed; setting it makes the following Random(0) calls repeatable.
std::uint32_t GetRandomSeed();
void SetRandomSeed(std::uint32_t seed);

}  // namespace math
