#pragma once

namespace math {

// A rectangle in float pixels: top-left corner and size (source and destination rectangles
// of drawing).
struct RectF {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

}  // namespace math
