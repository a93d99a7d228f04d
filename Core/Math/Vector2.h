#pragma once

namespace math {

// A point or a pair of factors in the plane: mouse and draw positions, scale pairs.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;
};

}  // namespace math
