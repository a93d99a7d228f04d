#pragma once

#include <cstdint>
#include <vector>

namespace animation {

// Shapes of the segment that ends at a key.
enum KeyShape : std::uint32_t {
  ShapeTCB = 0,
  ShapeHermite = 1,
  ShapeBezier = 2,
  ShapeLinear = 3,
  ShapeStepped = 4,
  ShapeBezier2D = 5,
};

// What an envelope does before its first key and after its last.
enum Behaviour : std::uint32_t {
  BehaviourReset = 0,
  BehaviourConstant = 1,
  BehaviourRepeat = 2,
  BehaviourOscillate = 3,
  BehaviourOffsetRepeat = 4,
  BehaviourLinear = 5,
};

struct Key {
  float value = 0.0f;
  float time = 0.0f;
  std::uint32_t shape = ShapeTCB;
  // TCB: tension, continuity, bias. Hermite and Bezier: incoming and outgoing tangents.
  // 2D Bezier: incoming time and value offsets, outgoing time and value offsets.
  float p[6] = {};
};
static_assert(sizeof(Key) == 36, "a key is read as one 36-byte record");

// A channel's value over time: keys in time order with the LightWave envelope scheme.
struct Envelope {
  std::vector<Key> keys;
  std::uint32_t pre = BehaviourConstant;
  std::uint32_t post = BehaviourConstant;

  float Evaluate(float time) const;
};

// Most halvings the 2D Bezier's search for its curve parameter makes.
inline constexpr int kMaxBezierHalvings = 64;

}  // namespace animation
