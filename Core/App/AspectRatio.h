#pragma once

#include <cstdint>

namespace app {

// A width and a height reduced by their greatest common divisor.
struct AspectRatio {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // (0, 0) stores 0, 0; a single zero side stores (0, 1) or (1, 0).
  void Set(std::uint32_t w, std::uint32_t h);
};

}  // namespace app
