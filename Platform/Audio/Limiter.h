#pragma once
// The mixer's peak limiter over interleaved stereo frames.

#include <cstdint>

namespace audio {

// Voices add up: a busy moment can go past full scale. The limiter takes a frame down to it at
// once and lets go over its release instead of clipping the waveform; a mix within full scale
// passes untouched. Samples that are not finite play as silence.
class Limiter {
 public:
  // Limits `frames` stereo frames of `in` into `out` (within [-1, 1]); they may be the same.
  void Process(const float* in, float* out, std::uint32_t frames);

  // The peak the gain follows (gain = 1 / envelope); never below 1.
  float Envelope() const { return mEnvelope; }
  // Frames whose gain was lowered.
  std::uint64_t LimitedFrames() const { return mLimitedFrames; }

 private:
  float mEnvelope = 1.0f;
  std::uint64_t mLimitedFrames = 0;
};

}  // namespace audio
