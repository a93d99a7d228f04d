#pragma once

#include <cstdint>

#include "Core/Math/Vector2.h"

namespace input {

// Maps window coordinates to design coordinates.
class CoordConverter {
 public:
  virtual ~CoordConverter() = default;
  // Writes the design point of the window point `in` to `out` and returns `out`.
  virtual math::Vector2& ScreenToGame(math::Vector2& out, const math::Vector2& in) = 0;
  // Writes `in` turned by the screen rotation (0..3 quarter turns) to `out`; returns `out`.
  virtual math::Vector2& RotatePoint(math::Vector2& out, const math::Vector2& in, std::uint32_t rotation) = 0;
};

}  // namespace input
