#include "Platform/Audio/Limiter.h"

#include <algorithm>
#include <cmath>

#include "Platform/Audio/Types.h"

namespace audio {
namespace {

// The envelope falls by this factor a frame: a 100 ms time constant, slow enough that the gain
// does not follow the waveform (which would distort it as a clip does).
const float kRelease = static_cast<float>(std::exp(-1.0 / (0.1 * kOutputRate)));

}  // namespace

// The clamp is left for what no gain tames (NaN is dropped).
void Limiter::Process(const float* in, float* out, std::uint32_t frames) {
  for (std::uint32_t f = 0; f < frames; ++f) {
    const float* frame = in + std::size_t{f} * kOutputChannels;
    float peak = 0.0f;
    for (std::uint32_t c = 0; c < kOutputChannels; ++c) peak = std::max(peak, std::fabs(frame[c]));
    mEnvelope = std::max(peak, mEnvelope * kRelease);
    const float gain = mEnvelope > 1.0f ? 1.0f / mEnvelope : 1.0f;
    if (gain < 1.0f) ++mLimitedFrames;
    for (std::uint32_t c = 0; c < kOutputChannels; ++c) {
      const float v = frame[c] * gain;
      out[std::size_t{f} * kOutputChannels + c] = v == v ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
  }
}

}  // namespace audio
