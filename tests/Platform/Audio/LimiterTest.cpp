// The mixer's peak limiter fed directly, with what a broken decoder may hand it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Audio/Limiter.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A non-finite sample is silence: the frame around it plays on, limited by its own samples
// only, and the frames after it are at their level, as if it had never come.
TEST(LimiterTest, NonFiniteSamplesAreDroppedAndLeaveTheGainAlone) {
  struct Case {
    const char* label;
    float left, right;        // the broken frame
    float leftOut, rightOut;  // what it plays as
    bool limited;             // the frame is past full scale without the broken sample too
  };
  const std::vector<Case> cases = {
      {"+Inf", kInf, 0.5f, 0.0f, 0.5f, false},
      {"-Inf", 0.5f, -kInf, 0.5f, 0.0f, false},
      {"NaN", kNaN, 0.5f, 0.0f, 0.5f, false},
      {"both", kNaN, -kInf, 0.0f, 0.0f, false},
      {"beside a voice past full scale", kInf, 2.0f, 0.0f, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    audio::Limiter limiter;
    std::vector<float> in(2 * 100, 0.25f);
    in[2 * 10] = c.left;
    in[2 * 10 + 1] = c.right;
    std::vector<float> out(in.size(), -99.0f);
    limiter.Process(in.data(), out.data(), 100);
    EXPECT_EQ(out[2 * 10], c.leftOut);
    EXPECT_EQ(out[2 * 10 + 1], c.rightOut);
    EXPECT_TRUE(std::isfinite(limiter.Envelope()));
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i / 2 == 10) continue;
      if (c.limited && i / 2 > 10) {
        // Ducked after the loud frame, letting go over the release.
        ASSERT_GT(out[i], 0.12f) << i;
        ASSERT_LT(out[i], 0.25f) << i;
      } else {
        ASSERT_EQ(out[i], 0.25f) << i;
      }
    }
  }
}

// In silence the envelope settles at full scale (gain 1) instead of decaying into subnormal
// numbers, each of which costs a slow multiplication a frame from then on.
TEST(LimiterTest, TheEnvelopeStaysNormalThroughLongSilence) {
  audio::Limiter limiter;
  std::vector<float> block(2 * 1024, 0.0f);
  block[0] = 2.0f;  // a peak first, for the envelope to fall from
  for (int i = 0; i < 15 * 44100 / 1024; ++i) {  // 15 seconds
    limiter.Process(block.data(), block.data(), 1024);
    ASSERT_EQ(std::fpclassify(limiter.Envelope()), FP_NORMAL) << "after " << i << " blocks";
    std::fill(block.begin(), block.end(), 0.0f);
  }
  EXPECT_EQ(limiter.Envelope(), 1.0f);
  // A frame at full scale after the silence passes untouched.
  block[0] = 1.0f;
  block[1] = -0.5f;
  limiter.Process(block.data(), block.data(), 1);
  EXPECT_EQ(block[0], 1.0f);
  EXPECT_EQ(block[1], -0.5f);
}

}  // namespace
