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

// The 16 alpha values of one block, pixel n = row × 4 + column: for DXT1 0 where a
// three-colour block uses its transparent index and 255 elsewhere. Colours are not decoded.
void DecodeDxtAlpha(Format format, const std::uint8_t* block, std::uint8_t alpha[16]);

}  // namespace gpu
