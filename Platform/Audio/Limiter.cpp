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

// A sample that is not finite (a decoder's NaN or infinity) is dropped before it is measured:
// one would hold the envelope at infinity and the output silent for good. The envelope never
// falls below full scale, where the gain is 1 anyway: in silence it would decay into
// subnormal numbers, slow to multiply. The clamp is left for rounding.
void Limiter::Process(const float* in, float* out, std::uint32_t frames) {
  for (std::uint32_t f = 0; f < frames; ++f) {
    float samples[kOutputChannels];
    float peak = 1.0f;
    for (std::uint32_t c = 0; c < kOutputChannels; ++c) {
      const float s = in[std::size_t{f} * kOutputChannels + c];
      samples[c] = std::isfinite(s) ? s : 0.0f;
      peak = std::max(peak, std::fabs(samples[c]));
    }
    mEnvelope = std::max(peak, mEnvelope * kRelease);
    if (mEnvelope > 1.0f) ++mLimitedFrames;
    const float gain = 1.0f / mEnvelope;
    for (std::uint32_t c = 0; c < kOutputChannels; ++c)
      out[std::size_t{f} * kOutputChannels + c] = std::clamp(samples[c] * gain, -1.0f, 1.0f);
  }
}

}  // namespace audio
