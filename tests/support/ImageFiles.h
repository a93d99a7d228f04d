#pragma once
// Image files made by the tests and benchmarks, as bytes. Pixels are u32 ARGB (blue in the
// low byte), row by row from the top.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// zlib's deflate of `raw`, as PNG image data holds it.
std::string Deflate(const std::string& raw);
// A PNG chunk: length, the four-letter type, data and the checksum over type and data.
std::string PngChunk(std::string_view type, const std::string& data);
// An 8-bit RGBA PNG.
std::string PngFile(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height);
// A 32-bit BMP, its rows stored bottom-up (the usual way) or top-down. DevIL reads the
// format without alpha.
std::string BmpFile(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height,
                    bool bottomUp = true);

// A 32-bit BGRA TGA with 8 alpha bits, its rows stored bottom-up (the format's default) or
// top-down.
std::string TgaFile(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height,
                    bool bottomUp = true);

// An 8-bit BMP of colour indices (4-bit with run-length compression 2) whose colour table holds
// the palette's colours (alpha dropped) and says how many in biClrUsed. `pixelData` is stored as
// it is: rows bottom-up and padded to 4 bytes, or the run-length ops of compression 1 or 2.
std::string IndexedBmpFile(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& palette,
                           const std::string& pixelData, int compression = 0);

// A colour-mapped TGA (type 1, or 9 with run-length packets), rows top-down: a map of the
// palette's colours at `mapBits` (15, 16, 24 or 32) an entry, said to start at entry `first`, and
// `pixelData` stored as it is (one index a pixel, or the packets).
std::string MappedTgaFile(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& palette,
                          const std::string& pixelData, bool runLength = false, int first = 0, int mapBits = 24);

// An 8-bit PNG of colour indices (one byte a pixel, rows top-down) with the palette's colours,
// and their alphas in a tRNS chunk when any is not opaque.
std::string PalettePngFile(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& palette,
                           const std::string& indices);

// A JPEG of the pixels' colours (alpha is dropped), at the quality given, baseline or
// progressive, its colour at half the resolution both ways (4:2:0, libjpeg's default).
std::string JpegFile(std::span<const std::uint32_t> pixels, std::uint32_t width, std::uint32_t height,
                     bool progressive = false, int quality = 95);
// A JPEG of one colour at quality 95, without a picture's worth of pixels to hold; its colour
// at 4:2:0 or at full resolution (4:4:4).
std::string SolidJpegFile(std::uint32_t colour, std::uint32_t width, std::uint32_t height, bool progressive,
                          bool fullChroma);

// A GIF89a of one frame over the whole screen: the indices into a global colour table of the
// palette's RGB colours (2 to 256 of them, padded to a power of two), LZW-coded as literals.
std::string GifFile(const std::vector<std::uint8_t>& indices, std::uint32_t width, std::uint32_t height,
                    const std::vector<std::uint32_t>& palette);

// Offsets into a DDS file (magic included) that tests change.
inline constexpr std::size_t kDdsHeaderSizeAt = 4;
inline constexpr std::size_t kDdsHeightAt = 12;
inline constexpr std::size_t kDdsWidthAt = 16;
inline constexpr std::size_t kDdsMipCountAt = 28;
inline constexpr std::size_t kDdsPixelFormatSizeAt = 76;
inline constexpr std::size_t kDdsFlagsAt = 80;
inline constexpr std::size_t kDdsFourCcAt = 84;
inline constexpr std::size_t kDdsBitCountAt = 88;
inline constexpr std::size_t kDdsMasksAt = 92;
inline constexpr std::size_t kDdsPayloadAt = 128;

// A DDS file: "DXT1", "DXT3" or "DXT5" blocks, or with an empty code uncompressed 32-bit
// A8R8G8B8; the payload follows the header unchanged.
std::string DdsFile(std::uint32_t width, std::uint32_t height, std::string_view fourCc, const std::string& payload);
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value);

// Little-endian bytes of ARGB pixels, as an A8R8G8B8 payload or raw layer stores them.
std::string ArgbBytes(const std::vector<std::uint32_t>& pixels);

}  // namespace test
