#pragma once
// The scene of the sprite benchmarks, shared by the engine's and the plain SDL_Renderer
// program so that both draw the same pixels: a 512 x 384 target cleared to dark blue, and N
// alpha-blended copies of one round, soft-edged 32 x 32 sprite at fixed places.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bench::sprites {

constexpr std::uint32_t kWidth = 512;
constexpr std::uint32_t kHeight = 384;
constexpr std::uint32_t kSprite = 32;
// The clear colour as 0..1 channels and as bytes.
constexpr float kClear[3] = {0.1f, 0.1f, 0.2f};

// Texel (x, y) of the sprite as A8R8G8B8.
inline std::uint32_t Texel(std::uint32_t x, std::uint32_t y) {
  const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
  const float alpha = std::clamp(16.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
  return static_cast<std::uint32_t>(alpha * 200.0f) << 24 | (x * 8) << 16 | (y * 8) << 8 | 0x80u;
}

// The top-left corner of sprite i.
inline std::uint32_t PlaceX(std::uint32_t i) { return i * 37 % (kWidth - kSprite); }
inline std::uint32_t PlaceY(std::uint32_t i) { return i * 53 % (kHeight - kSprite); }

}  // namespace bench::sprites
