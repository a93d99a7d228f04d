#include "Core/Math/Random.h"

#include <bit>

namespace math {
namespace {

std::uint32_t gRememberedSeed = 0;

constexpr std::uint32_t kGolden = 0x9E3779B9u;

}  // namespace

float Random(std::uint32_t seed) {
  if (seed == 0) seed = gRememberedSeed + 1;  // wraps to 0 after 0xFFFFFFFF
  gRememberedSeed = seed;
  std::uint32_t h = (seed ^ 0x00BC602Fu) * kGolden;
  h ^= std::rotl(h, 6);
  h *= kGolden;
  h += (h >> 12) ^ (h << 5);
  // One rounding, from the 32-bit integer to float; scaling by 2^-32 is exact.
  return static_cast<float>(h) * 0x1p-32f;
}

std::uint32_t GetRandomSeed() { return gRememberedSeed; }

void SetRandomSeed(std::uint32_t seed) { gRememberedSeed = seed; }

}  // namespace math
