/*
 * Evaluates a channel's value at a time from its keys. Evaluate first applies the pre or post
 * behaviour to a time outside the key range, either returning at once or mapping the time back
 * into the range with a value offset, then finds the segment around the time and interpolates by
 * the shape stored on the segment's end key. Outgoing and Incoming give the tangents at the
 * segment's two ends for the Hermite-style shapes, using neighbouring keys when there are any;
 * Bezier2D solves the time curve for its parameter before evaluating the value curve.
 */
#include "Core/Animation/Envelope.h"

#include <cmath>

namespace animation {
namespace {

// Tangent leaving `s` towards `e`; `p` is the key before `s`, if any.
float Outgoing(const Key& s, const Key& e, const Key* p) {
  // d is the segment's rise; the cases turn it or the stored handles into a tangent for the
  // Hermite basis in Evaluate.
  const float d = e.value - s.value;
  switch (s.shape) {
    case ShapeTCB: {
      const float te = s.p[0], co = s.p[1], bi = s.p[2];
      const float a = (1.0f - te) * (1.0f - co) * (1.0f - bi) * d;
      if (!p) return a;
      // With a previous key, r rescales a tangent spread over two segments to this one: keys at 0,
      // 2 and 6 give r = (6 - 2) / (6 - 0) = 2/3.
      const float r = (e.time - s.time) / (e.time - p->time);
      return r * ((1.0f - te) * (1.0f + co) * (1.0f + bi) * (s.value - p->value) + a);
    }
    case ShapeHermite:
    case ShapeBezier:
      // The stored outgoing tangent, as is at the first key, else scaled by the same ratio as TCB.
      return p ? s.p[1] * ((e.time - s.time) / (e.time - p->time)) : s.p[1];
    case ShapeLinear:
      // With a previous key, the rise over both segments scaled to this one, so a linear key still
      // feeds a smooth tangent to a curved neighbour.
      return p ? (e.time - s.time) / (e.time - p->time) * (s.value - p->value + d) : d;
    case ShapeBezier2D: {
      const float span = e.time - s.time;
      // A time offset of magnitude 0.00001 or less is treated as +0.00001, so the division never
      // blows up.
      return std::fabs(s.p[2]) > 0.00001f ? span * s.p[3] / s.p[2] : span * s.p[3] * 100000.0f;
    }
    default:
      return 0.0f;
  }
}

// Tangent arriving at `e` from `s`; `n` is the key after `e`, if any.
float Incoming(const Key& s, const Key& e, const Key* n) {
  const float d = e.value - s.value;
  switch (e.shape) {
    case ShapeTCB: {
      const float te = e.p[0], co = e.p[1], bi = e.p[2];
      const float a = (1.0f - te) * (1.0f - co) * (1.0f + bi) * d;
      if (!n) return a;
      const float r = (e.time - s.time) / (n->time - s.time);
      return r * ((1.0f - te) * (1.0f + co) * (1.0f - bi) * (n->value - e.value) + a);
    }
    case ShapeHermite:
    case ShapeBezier:
      return n ? e.p[0] * ((e.time - s.time) / (n->time - s.time)) : e.p[0];
    case ShapeLinear:
      return n ? (e.time - s.time) / (n->time - s.time) * (n->value - e.value + d) : d;
    case ShapeBezier2D: {
      const float span = e.time - s.time;
      return std::fabs(e.p[0]) > 0.00001f ? span * e.p[1] / e.p[0] : span * e.p[1] * 100000.0f;
    }
    default:
      return 0.0f;
  }
}

// One coordinate of a cubic Bezier at parameter s in power form: control points 0, 1, 2, 3 give c
// = 3, b = 0, a = 0, so s = 0.5 yields 1.5.
float Cubic(float x0, float x1, float x2, float x3, float s) {
  const float c = 3.0f * (x1 - x0);
  const float b = 3.0f * (x2 - x1) - c;
  const float a = x3 - x0 - c - b;
  return ((a * s + b) * s + c) * s + x0;
}

// A start key of another shape gives a time handle of a third of the segment and a value handle of
// a third of p[1].
float Bezier2D(const Key& s, const Key& e, float time) {
  const float t0 = s.time;
  const float t1 = s.time + (s.shape == ShapeBezier2D ? s.p[2] : (e.time - s.time) / 3.0f);
  const float t2 = e.time + e.p[0];
  const float t3 = e.time;
  // Bisection on u, treating the time curve as rising with u: an overshoot lowers the upper bound.
  float lo = 0.0f, hi = 1.0f, u = 0.5f;
  // Bounded: a curve that never comes within the tolerance (or NaN) still ends.
  for (int halvings = 0; halvings < kMaxBezierHalvings; ++halvings) {
    const float at = Cubic(t0, t1, t2, t3, u);
    // The negated comparison also stops the search on a NaN difference.
    if (!(std::fabs(time - at) > 0.0001f)) break;
    if (at > time) {
      hi = u;
    } else {
      lo = u;
    }
    u = 0.5f * (lo + hi);
  }
  const float v1 = s.value + (s.shape == ShapeBezier2D ? s.p[3] : s.p[1] / 3.0f);
  const float v2 = e.value + e.p[1];
  return Cubic(s.value, v1, v2, e.value, u);
}

}  // namespace

float Envelope::Evaluate(float time) const {
  const std::size_t count = keys.size();
  // No keys give 0 everywhere; one key gives its value, behaviours ignored.
  if (count == 0) return 0.0f;
  if (count == 1) return keys[0].value;

  const Key& first = keys.front();
  const Key& last = keys.back();
  const float t0 = first.time;
  const float t1 = last.time;
  float t = time;
  float offset = 0.0f;

  // The time mapped into the key range and the number of key-range lengths between them.
  // The cycle number stays a float: a huge or NaN quotient converts to no integer.
  const float length = t1 - t0;
  // Example: keys from 0 to 10 and time 25 give mapped = 25 - 10 * floor(2.5) = 5 and cycles = 2;
  // time -3 gives mapped = 7 and cycles = -1.
  float mapped = t0;
  float cycles = 0.0f;
  if (length != 0.0f) {
    mapped = t - length * std::floor((t - t0) / length);
    // mapped - t is a whole number of lengths up to rounding; adding a half toward its sign before
    // trunc rounds it to the nearest whole.
    const float half = mapped > t ? 0.5f : -0.5f;
    cycles = -std::trunc((mapped - t) / length + half);
  }
  // fmod keeps the sign, so -1 counts as odd like 1.
  const auto odd = [](float n) { return std::fmod(n, 2.0f) != 0.0f; };

  if (t < t0) {
    switch (pre) {
      case BehaviourReset:
        return 0.0f;
      case BehaviourConstant:
        return first.value;
      case BehaviourRepeat:
        t = mapped;
        break;
      case BehaviourOscillate:
        t = mapped;
        // Mirrors about half the range's length, not about its middle: kept as the data
        // was authored against.
        if (odd(cycles)) t = (t1 - t0) - t;
        break;
      case BehaviourOffsetRepeat:
        t = mapped;
        // Each range the time moved by adds the range's rise: a rise of 4 with cycles = -1 gives
        // offset -4.
        offset = cycles * (last.value - first.value);
        break;
      // Extends the first segment's end-point tangent as a straight line; dividing by the segment
      // length turns it into a slope per unit time.
      case BehaviourLinear: {
        const Key& second = keys[1];
        const float span = second.time - t0;
        if (span == 0.0f) return first.value;
        return first.value + (t - t0) * Outgoing(first, second, nullptr) / span;
      }
      // An unknown behaviour leaves the time as it is, so the first segment's curve is extended
      // backwards.
      default:
        break;
    }
  } else if (t > t1) {
    switch (post) {
      case BehaviourReset:
        return 0.0f;
      case BehaviourConstant:
        return last.value;
      case BehaviourRepeat:
        t = mapped;
        break;
      case BehaviourOscillate:
        t = mapped;
        if (odd(cycles)) t = (t1 - t0) - t;
        break;
      case BehaviourOffsetRepeat:
        t = mapped;
        offset = cycles * (last.value - first.value);
        break;
      case BehaviourLinear: {
        const Key& before = keys[count - 2];
        const float span = t1 - before.time;
        if (span == 0.0f) return last.value;
        return last.value + (t - t1) * Incoming(before, last, nullptr) / span;
      }
      // Likewise the last segment's curve is extended forwards.
      default:
        break;
    }
  }

  // end stops at the first key after the first that is not more than 0.0002 before t: keys at 0, 5
  // and 10 with t = 7 give end = 2, segment 5 to 10, prev key 0, no next.
  std::size_t end = 1;
  while (end < count && keys[end].time + 0.0002f < t) ++end;
  const Key* prev = nullptr;
  const Key* next = nullptr;
  if (end == count) {
    end = count - 1;  // past the last key: the last segment, without neighbours
  } else {
    if (end >= 2) prev = &keys[end - 2];
    if (end + 1 < count) next = &keys[end + 1];
  }
  const Key& s = keys[end - 1];
  const Key& e = keys[end];

  // Exact key times return the key's value without evaluating the shape.
  if (t == s.time) return s.value + offset;
  if (t == e.time) return e.value + offset;
  const float span = e.time - s.time;
  // A segment of no length (keys out of order or at one time) has nothing to interpolate.
  if (span == 0.0f) return s.value + offset;
  const float u = (t - s.time) / span;

  // The end key's shape describes the segment arriving at it.
  switch (e.shape) {
    case ShapeTCB:
    case ShapeHermite:
    case ShapeBezier: {
      const float u2 = u * u;
      const float u3 = u2 * u;
      // Cubic Hermite basis for start value, end value, outgoing and incoming tangent; at u = 0.5
      // they are 0.5, 0.5, 0.125 and -0.125.
      const float h2 = 3.0f * u2 - 2.0f * u3;
      const float h1 = 1.0f - h2;
      const float h4 = u3 - u2;
      const float h3 = u3 - 2.0f * u2 + u;
      return h1 * s.value + h2 * e.value + h3 * Outgoing(s, e, prev) + h4 * Incoming(s, e, next) + offset;
    }
    case ShapeLinear:
      return s.value + u * (e.value - s.value) + offset;
    case ShapeStepped:
      return s.value + offset;
    case ShapeBezier2D:
      return Bezier2D(s, e, t) + offset;
    default:
      return offset;
  }
}

}  // namespace animation
