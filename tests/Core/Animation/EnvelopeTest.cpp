#include "Core/Animation/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using animation::Envelope;
using animation::Key;

Key MakeKey(float time, float value, std::uint32_t shape = animation::ShapeLinear,
            std::initializer_list<float> params = {}) {
  Key key;
  key.time = time;
  key.value = value;
  key.shape = shape;
  int i = 0;
  for (float p : params) key.p[i++] = p;
  return key;
}

Envelope Make(std::vector<Key> keys, std::uint32_t pre = animation::BehaviourConstant,
              std::uint32_t post = animation::BehaviourConstant) {
  Envelope envelope;
  envelope.keys = std::move(keys);
  envelope.pre = pre;
  envelope.post = post;
  return envelope;
}

TEST(EnvelopeTest, NoKeyIsZeroAndOneKeyIsConstantWhateverTheBehaviour) {
  for (std::uint32_t behaviour : {0u, 1u, 2u, 3u, 4u, 5u, 9u}) {
    for (float t : {-10.0f, 0.0f, 0.5f, 100.0f}) {
      EXPECT_EQ(Make({}, behaviour, behaviour).Evaluate(t), 0.0f);
      EXPECT_EQ(Make({MakeKey(1.0f, 7.0f)}, behaviour, behaviour).Evaluate(t), 7.0f);
    }
  }
}

// Two linear keys: 2 at t = 1 and 6 at t = 3, so the range is 2 long and the slope 2.
TEST(EnvelopeTest, BehavioursBeforeAndAfterTheKeys) {
  struct Case {
    const char* what;
    std::uint32_t pre, post;
    float t, expected;
  };
  const Case cases[] = {
      {"reset before", 0, 1, 0.0f, 0.0f},
      {"reset after", 1, 0, 4.0f, 0.0f},
      {"constant before", 1, 1, -5.0f, 2.0f},
      {"constant after", 1, 1, 9.0f, 6.0f},
      {"repeat before", 2, 1, 0.5f, 5.0f},   // 0.5 maps to 2.5
      {"repeat after", 1, 2, 4.0f, 4.0f},    // 4 maps to 2
      {"repeat two ranges on", 1, 2, 6.5f, 5.0f},
      {"offset repeat before", 4, 1, 0.5f, 1.0f},  // 5 minus one rise of 4
      {"offset repeat after", 1, 4, 4.0f, 8.0f},   // 4 plus one rise
      {"offset repeat twice after", 1, 4, 6.5f, 13.0f},
      // An odd cycle mirrors about half the range's length: 4 maps to 2, then to 2 - 2 = 0,
      // which lies before the first key and extends its segment to 0.
      {"oscillate after, odd cycle", 1, 3, 4.0f, 0.0f},
      {"oscillate after, even cycle", 1, 3, 6.0f, 4.0f},
      {"oscillate before, odd cycle", 3, 1, 0.5f, -1.0f},  // 2.5 -> -0.5
      {"linear before", 5, 1, 0.0f, 0.0f},
      {"linear after", 1, 5, 4.0f, 8.0f},
      // An unknown code leaves the time alone: the last segment goes on.
      {"unknown after", 1, 9, 4.0f, 8.0f},
      {"unknown before", 9, 1, 0.0f, 0.0f},
      {"at the first key", 0, 0, 1.0f, 2.0f},
      {"at the last key", 0, 0, 3.0f, 6.0f},
      {"inside", 0, 0, 2.5f, 5.0f},
  };
  for (const Case& c : cases) {
    const Envelope envelope = Make({MakeKey(1.0f, 2.0f), MakeKey(3.0f, 6.0f)}, c.pre, c.post);
    EXPECT_NEAR(envelope.Evaluate(c.t), c.expected, 1e-5f) << c.what;
  }
}

// Keys 0 at t = 0 and 10 at t = 1; the shape of the second key decides the curve.
TEST(EnvelopeTest, ShapesOfASegment) {
  using namespace animation;
  struct Case {
    const char* what;
    Key start, end;
    float t, expected;
  };
  const Case cases[] = {
      {"linear", MakeKey(0, 0), MakeKey(1, 10), 0.5f, 5.0f},
      {"stepped", MakeKey(0, 0), MakeKey(1, 10, ShapeStepped), 0.9f, 0.0f},
      // Hermite basis at u = 0.5: 0.5 s + 0.5 e + 0.125 out - 0.125 in.
      {"TCB, tense start", MakeKey(0, 0, ShapeTCB, {1}), MakeKey(1, 10, ShapeTCB), 0.5f, 3.75f},
      {"TCB, plain", MakeKey(0, 0, ShapeTCB), MakeKey(1, 10, ShapeTCB), 0.25f, 2.5f},
      {"TCB, continuity and bias", MakeKey(0, 0, ShapeTCB, {0, 0.5f, 0.5f}), MakeKey(1, 10, ShapeTCB, {0, 0, -1}),
       0.5f, 5.0f + 0.125f * 2.5f},
      {"Hermite tangents", MakeKey(0, 0, ShapeHermite, {0, 4}), MakeKey(1, 10, ShapeHermite, {2}), 0.5f, 5.25f},
      {"Bezier tangents", MakeKey(0, 0, ShapeBezier, {0, 4}), MakeKey(1, 10, ShapeBezier, {2}), 0.5f, 5.25f},
      // Time control points 0, 1/3, 2/3, 1 (a straight line: s = t); values 0, 0, 10, 10.
      {"2D Bezier", MakeKey(0, 0, ShapeBezier2D, {0, 0, 1.0f / 3, 0}), MakeKey(1, 10, ShapeBezier2D, {-1.0f / 3, 0}),
       0.25f, 1.5625f},
      {"2D Bezier from a linear key", MakeKey(0, 0, ShapeLinear, {0, 0}), MakeKey(1, 10, ShapeBezier2D, {-1.0f / 3, 0}),
       0.5f, 5.0f},
      {"unknown shape", MakeKey(0, 0), MakeKey(1, 10, 9), 0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Make({c.start, c.end}).Evaluate(c.t), c.expected, 1e-4f) << c.what;
  }
}

TEST(EnvelopeTest, TCBTangentsUseTheNeighbourKeys) {
  using namespace animation;
  // 0, 10, 0 at t = 0, 1, 2: the neighbour flattens the tangent at the peak.
  const Envelope peak = Make({MakeKey(0, 0, ShapeTCB), MakeKey(1, 10, ShapeTCB), MakeKey(2, 0, ShapeTCB)});
  EXPECT_NEAR(peak.Evaluate(0.5f), 6.25f, 1e-5f);  // with the next key only
  EXPECT_NEAR(peak.Evaluate(1.5f), 6.25f, 1e-5f);  // with the previous key only
  // Without neighbours the same segment is symmetric.
  EXPECT_NEAR(Make({MakeKey(0, 0, ShapeTCB), MakeKey(1, 10, ShapeTCB)}).Evaluate(0.5f), 5.0f, 1e-5f);
  // A linear start key with its previous key and a TCB end key with its next one give
  // tangents of one rise each over evenly spaced keys: a straight line.
  const Envelope line = Make({MakeKey(0, 0), MakeKey(1, 10), MakeKey(2, 20, ShapeTCB), MakeKey(3, 30)});
  EXPECT_NEAR(line.Evaluate(1.25f), 12.5f, 1e-5f);
  EXPECT_NEAR(line.Evaluate(1.5f), 15.0f, 1e-5f);
}

TEST(EnvelopeTest, DegenerateSegmentsAndTimesEndWithAValue) {
  using namespace animation;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Envelope envelope;
    float t, expected;
  };
  const Case cases[] = {
      // Two keys at one time: the segment has no length and gives its start value.
      {"keys at one time", Make({MakeKey(1, 5), MakeKey(1, 9, ShapeTCB), MakeKey(2, 0)}), 1.0001f, 5.0f},
      {"last segment of no length", Make({MakeKey(0, 0), MakeKey(1, 3), MakeKey(1, 7)}, 1, 9), 5.0f, 3.0f},
      {"linear before a zero-length first segment", Make({MakeKey(1, 2), MakeKey(1, 4), MakeKey(3, 6)}, 5, 1), 0.0f,
       2.0f},
      {"linear after a zero-length last segment", Make({MakeKey(1, 2), MakeKey(3, 4), MakeKey(3, 6)}, 1, 5), 9.0f,
       6.0f},
      {"all keys at one time, repeat", Make({MakeKey(1, 2), MakeKey(1, 4)}, 2, 2), -3.0f, 2.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.envelope.Evaluate(c.t), c.expected, 1e-5f) << c.what;

  // Times and parameters no curve reaches still end (the search halves at most 64 times);
  // huge cycle counts stay floats.
  const Envelope folded = Make({MakeKey(0, 0, ShapeBezier2D, {0, 0, 5, 0}), MakeKey(1, 10, ShapeBezier2D, {-5, 0})});
  EXPECT_TRUE(std::isfinite(folded.Evaluate(0.3f)));
  const Envelope broken = Make({MakeKey(0, 0, ShapeBezier2D, {0, 0, nan, 0}), MakeKey(1, 10, ShapeBezier2D, {nan, 0})});
  (void)broken.Evaluate(0.5f);
  for (std::uint32_t behaviour : {2u, 3u, 4u}) {
    const Envelope cycling = Make({MakeKey(0, 0), MakeKey(1, 10)}, behaviour, behaviour);
    for (float t : {1e30f, -1e30f, nan, std::numeric_limits<float>::infinity()}) (void)cycling.Evaluate(t);
  }
}

}  // namespace
