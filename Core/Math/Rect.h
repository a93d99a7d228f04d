#pragma once

#include <cstdint>

namespace math {

// An integer rectangle: top-left corner and size (layer and window rectangles).
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  // The smallest rectangle holding both. An empty rectangle still counts with its corner,
  // so the union of (0, 0, 0, 0) and (10, 10, 5, 5) is (0, 0, 15, 15).
  Rect Union(const Rect& other) const;
};

}  // namespace math
