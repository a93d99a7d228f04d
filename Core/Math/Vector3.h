#pragma once

#include <cmath>

namespace math {

// A point or direction in space: layer positions, hit points, box corners.
struct Vector3 {
  // Largest per-component difference that still counts as equal.
  static constexpr float kTolerance = 0.0002f;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vector3& operator+=(const Vector3& other) {
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
  }
  Vector3 operator+(const Vector3& other) const { return {x + other.x, y + other.y, z + other.z}; }
  Vector3 operator-(const Vector3& other) const { return {x - other.x, y - other.y, z - other.z}; }

  // Every component within kTolerance of the other's.
  bool IsEqual(const Vector3& other) const {
    return std::fabs(x - other.x) <= kTolerance && std::fabs(y - other.y) <= kTolerance &&
           std::fabs(z - other.z) <= kTolerance;
  }
  // Exactly !IsEqual, so the two can never disagree (NaN components compare unequal).
  bool operator!=(const Vector3& other) const { return !IsEqual(other); }
};

}  // namespace math
