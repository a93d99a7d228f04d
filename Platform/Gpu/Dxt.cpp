/*
 * Decodes S3TC blocks into 32-bit pixels with alpha in the top byte and red, green and blue below
 * it. DecodeDxt walks the blocks row by row and builds each block's colour palette. For DXT3 and
 * DXT5 it takes alpha from DecodeDxtAlpha, whose 8-byte alpha half comes before the 8-byte colour
 * half. DXT1 alpha comes from the palette itself, and pixels past width or height are skipped.
 */
#include "Platform/Gpu/Dxt.h"

namespace gpu {

namespace {

struct Rgb {
  std::uint32_t r, g, b;
};

Rgb Expand565(std::uint16_t c) {
  const std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  // Copying the top bits into the low ones spreads 5- and 6-bit values over 0..255: r = 31 gives
  // 248 | 7 = 255, and r = 16 gives 128 | 4 = 132.
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

std::uint32_t Pack(std::uint32_t a, const Rgb& c) { return (a << 24) | (c.r << 16) | (c.g << 8) | c.b; }

// The four colours of a colour block; DXT1 with colour0 <= colour1 has three and
// transparent black, while DXT3 and DXT5 always use four.
void Palette(const std::uint8_t* block, bool dxt1, std::uint32_t out[4]) {
  const std::uint16_t c0 = static_cast<std::uint16_t>(block[0] | (block[1] << 8));
  const std::uint16_t c1 = static_cast<std::uint16_t>(block[2] | (block[3] << 8));
  const Rgb a = Expand565(c0), b = Expand565(c1);
  out[0] = Pack(255, a);
  out[1] = Pack(255, b);
  if (!dxt1 || c0 > c1) {
    out[2] = Pack(255, {(2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3});
    out[3] = Pack(255, {(a.r + 2 * b.r) / 3, (a.g + 2 * b.g) / 3, (a.b + 2 * b.b) / 3});
  } else {
    out[2] = Pack(255, {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2});
    out[3] = 0;
  }
}

void AlphaPalette(std::uint32_t a0, std::uint32_t a1, std::uint32_t out[8]) {
  out[0] = a0;
  out[1] = a1;
  if (a0 > a1) {
    // For a0 = 210 and a1 = 70 the six steps run from (6 × 210 + 70) / 7 = 190 down to (210 + 6 ×
    // 70) / 7 = 90.
    for (std::uint32_t i = 1; i <= 6; ++i) out[1 + i] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (std::uint32_t i = 1; i <= 4; ++i) out[1 + i] = ((5 - i) * a0 + i * a1) / 5;
    // With a0 <= a1 only four steps lie between the ends, and indices 6 and 7 are fixed at 0 and
    // 255.
    out[6] = 0;
    out[7] = 255;
  }
}

}  // namespace

void DecodeDxtAlpha(Format format, const std::uint8_t* block, std::uint8_t alpha[16]) {
  if (format == Format::Dxt3) {
    for (std::uint32_t n = 0; n < 16; ++n) {
      // Each byte holds two 4-bit alphas, low nibble first; multiplying by 17 maps 0..15 onto
      // 0..255, so 15 becomes 255.
      alpha[n] = static_cast<std::uint8_t>(((block[n / 2] >> (4 * (n % 2))) & 15u) * 17);
    }
  } else if (format == Format::Dxt5) {
    std::uint32_t values[8];
    AlphaPalette(block[0], block[1], values);
    std::uint64_t bits = 0;
    // The sixteen 3-bit indices fill bytes 2..7 as one little-endian 48-bit number, and pixel n
    // takes bits 3n to 3n + 2.
    for (int k = 0; k < 6; ++k) bits |= std::uint64_t{block[2 + k]} << (8 * k);
    for (std::uint32_t n = 0; n < 16; ++n) alpha[n] = static_cast<std::uint8_t>(values[(bits >> (3 * n)) & 7u]);
  } else {
    // Only a three-colour block (colour0 <= colour1) has a transparent index, 3.
    const std::uint32_t c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
    for (std::uint32_t n = 0; n < 16; ++n) {
      const bool transparent = c0 <= c1 && ((block[4 + n / 4] >> (2 * (n % 4))) & 3u) == 3u;
      alpha[n] = transparent ? 0 : 255;
    }
  }
}

void DecodeDxt(Format format, const std::uint8_t* blocks, std::uint32_t width,
               std::uint32_t height, std::uint32_t* out) {
  const bool dxt1 = format == Format::Dxt1;
  const std::uint32_t blockBytes = dxt1 ? 8 : 16;
  const std::uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
  for (std::uint32_t by = 0; by < blocksHigh; ++by) {
    for (std::uint32_t bx = 0; bx < blocksWide; ++bx) {
      const std::uint8_t* block = blocks + (std::size_t{by} * blocksWide + bx) * blockBytes;
      const std::uint8_t* colour = dxt1 ? block : block + 8;
      std::uint32_t palette[4];
      Palette(colour, dxt1, palette);
      std::uint8_t alpha[16];
      if (!dxt1) DecodeDxtAlpha(format, block, alpha);
      for (std::uint32_t j = 0; j < 4; ++j) {
        const std::uint32_t y = by * 4 + j;
        if (y >= height) break;
        for (std::uint32_t i = 0; i < 4; ++i) {
          const std::uint32_t x = bx * 4 + i;
          if (x >= width) break;
          // Colour bytes 4..7 hold one row each: four 2-bit indices, with column 0 in the lowest
          // bits.
          std::uint32_t pixel = palette[(colour[4 + j] >> (2 * i)) & 3u];
          // DXT1 keeps the palette's alpha, which is 255 or the transparent 0; the other formats
          // replace it with the block's own alpha.
          if (!dxt1) pixel = (pixel & 0x00FFFFFFu) | (std::uint32_t{alpha[j * 4 + i]} << 24);
          out[std::size_t{y} * width + x] = pixel;
        }
      }
    }
  }
}

}  // namespace gpu
