#pragma once
// Decodes S3TC blocks (DXT1, DXT3, DXT5) into A8R8G8B8 pixels, for drivers without
// compressed textures.

#include <cstdint>

#include "Platform/Gpu/Types.h"

namespace gpu {

// blocks: ((width + 3) / 4) × ((height + 3) / 4) blocks, row by row; out: width × height
// pixels, top row first. Pixels of partial blocks past the edge are dropped.
void DecodeDxt(Format format, const std::uint8_t* blocks, std::uint32_t width,
               std::uint32_t height, std::uint32_t* out);

}  // namespace gpu
