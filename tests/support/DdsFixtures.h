#pragma once
// The DDS files of tests/Core/Render/dds, written by ImageMagick from the game's pictures,
// and ImageMagick's own decode of each of their levels (<name>_level<n>.png) to hold what
// the engine makes of them against.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/Render/ImageData.h"

namespace test {

// The bytes of <name>.dds; empty when it cannot be read.
std::string DdsFixture(const std::string& name);
// ImageMagick's decode of a level as A8R8G8B8 rows from the top; false when there is none.
bool DdsFixtureLevel(const std::string& name, std::uint32_t level, std::vector<std::uint32_t>& pixels,
                     std::uint32_t& width, std::uint32_t& height);

// A level of a surface (A8R8G8B8 rows, or rows of DXT blocks) as A8R8G8B8 rows from the top.
std::vector<std::uint32_t> SurfacePixels(render::ImageData::Kind kind, const std::uint8_t* bytes, std::uint32_t pitch,
                                         std::uint32_t width, std::uint32_t height);
// Pixels that differ; every pixel when the sizes do.
std::size_t PixelsDiffering(const std::vector<std::uint32_t>& actual, const std::vector<std::uint32_t>& expected);

}  // namespace test
