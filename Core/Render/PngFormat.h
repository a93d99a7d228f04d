#pragma once

#include <cstdint>

// What the PNG format allows of a header's colour type and bit depth, for the readers that
// check a file before anything decodes it.
namespace render {

// Samples per pixel of a colour type (a palette index is one); 0 for a type the format lacks.
constexpr std::uint32_t PngChannels(std::uint8_t colourType) {
  switch (colourType) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette index
    case 4: return 2;  // grey, alpha
    case 6: return 4;  // RGBA
    default: return 0;
  }
}

// Bit depths the format allows for each colour type.
constexpr bool PngDepthAllowed(std::uint8_t colourType, std::uint8_t depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

}  // namespace render
