#pragma once
// The scene of the sprite benchmarks, shared by the engine's and the plain SDL_Renderer
// program so that both draw the same pixels: a 512 x 384 target cleared to dark blue, and N
// alpha-blended copies of one round, soft-edged 32 x 32 sprite at fixed places.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// The wall time of a benchmark's frames: Start before a frame's work, Stop after it, Report
// gives the mean and best ms and the sprites per second.
class FrameTimes {
 public:
  void Start() { mStart = std::chrono::steady_clock::now(); }
  void Stop() {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mStart).count();
    mTotal += ms;
    mBest = std::min(mBest, ms);
    ++mFrames;
  }
  std::uint64_t Frames() const { return mFrames; }
  void Report(benchmark::State& state, std::uint32_t sprites) const {
    const double mean = mTotal / static_cast<double>(mFrames);
    state.counters["ms_mean"] = mean;
    state.counters["ms_best"] = mBest;
    state.counters["sprites_per_s"] = sprites / (mean / 1000.0);
  }

 private:
  std::chrono::steady_clock::time_point mStart;
  double mTotal = 0.0, mBest = 1e30;
  std::uint64_t mFrames = 0;
};

}  // namespace bench::sprites
