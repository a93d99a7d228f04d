#pragma once
// A frame of QuadrantBoard that fills a window of `width` x `height` (no bars): each
// quadrant's middle and the picture's corners show their quadrant's colour, and the mouse
// there finds that quadrant in design space.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/Framework/App/AppTestSupport.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"

namespace apptest {

inline void ExpectQuadrants(framework::GameApplication& app, const std::vector<std::uint32_t>& pixels, int width,
                            int height) {
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  struct Sample {
    int x, y, quadrant;
  };
  const int w = width, h = height;
  for (const Sample& s : {Sample{w / 4, h / 4, 0}, Sample{3 * w / 4, h / 4, 1}, Sample{w / 4, 3 * h / 4, 2},
                          Sample{3 * w / 4, 3 * h / 4, 3}, Sample{0, 0, 0}, Sample{w - 1, 0, 1}, Sample{0, h - 1, 2},
                          Sample{w - 1, h - 1, 3}}) {
    const std::uint32_t got = pixels[static_cast<std::size_t>(s.y) * static_cast<std::size_t>(w) + s.x] | 0xFF000000u;
    EXPECT_LE(gputest::ChannelDistance(got, QuadrantBoard::kColours[s.quadrant]), 2)
        << s.x << "," << s.y << " " << gputest::Hex(got);
    math::Vector2 design;
    app.ScreenToGame(design, {s.x + 0.5f, s.y + 0.5f});
    EXPECT_EQ(static_cast<int>(design.x) / 512 + 2 * (static_cast<int>(design.y) / 384), s.quadrant)
        << s.x << "," << s.y << " maps to " << design.x << "," << design.y;
  }
}

}  // namespace apptest
