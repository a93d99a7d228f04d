#pragma once

namespace math {

// Moves value by step towards target; true once value is at target. A remaining distance
// below step snaps to target; a distance of exactly step moves by step and returns false,
// so the next call reports arrival. A zero, negative or NaN step never moves.
inline bool MoveTowards(float& value, float step, float target) {
  if (value == target) return true;
  const float distance = value < target ? target - value : value - target;
  if (distance < step) {
    value = target;
    return true;
  }
  if (!(step > 0.0f)) return false;  // a negative (or NaN) step would run away from target
  if (target > value) {
    value += step;
  } else if (target < value) {
    value -= step;
  }
  return false;
}

}  // namespace math
