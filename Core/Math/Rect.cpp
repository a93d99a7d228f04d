#include "Core/Math/Rect.h"

#include <algorithm>

namespace math {

Rect Rect::Union(const Rect& other) const {
  // Far edges in 64 bits: x + width may not fit in 32 (the result wraps, never overflows).
  const std::int64_t right = std::max<std::int64_t>(std::int64_t{x} + width, std::int64_t{other.x} + other.width);
  const std::int64_t bottom =
      std::max<std::int64_t>(std::int64_t{y} + height, std::int64_t{other.y} + other.height);
  Rect out;
  out.x = std::min(x, other.x);
  out.y = std::min(y, other.y);
  out.width = static_cast<std::int32_t>(right - out.x);
  out.height = static_cast<std::int32_t>(bottom - out.y);
  return out;
}

}  // namespace math
