#pragma once
// Decoding shared by layer channels, the merged image and patterns: planes from raw,
// PackBits and zlib data; composition of planes into 0xAARRGGBB pixels by colour mode and
// depth; colour conversions; and the small value readers (colours, blend keys, strings).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Core/File/Psd/ByteReader.h"

namespace psd {

// Compression codes of channel data.
enum Compression : std::uint16_t { kRaw = 0, kPackBits = 1, kZip = 2, kZipPredicted = 3 };

// Bytes of one plane row: ⌈width / 8⌉ at depth 1, width × depth / 8 otherwise.
std::uint64_t RowBytes(std::uint32_t width, std::uint16_t depth);

// The most bytes `compression` can expand `dataBytes` of channel data into. Used to refuse
// a plane its data could never fill before allocating it.
std::uint64_t MaxDecodedBytes(std::uint16_t compression, std::uint64_t dataBytes);

// Decodes PackBits from `in` into `row`: stops at the end of either. Returns the bytes
// written. A header of 128 writes nothing; h < 128 copies h + 1 bytes; h > 128 repeats the
// next byte 257 − h times.
std::size_t UnpackBitsRow(std::span<const std::uint8_t> in, std::span<std::uint8_t> row);

// PackBits plane: one 16-bit byte count per row from `counts`, the rows' bytes from `data`.
// kShortData when a count reaches past `data`, a row decodes short, or `counts` is short.
int UnpackBitsPlane(ByteReader& counts, ByteReader& data, std::span<std::uint8_t> plane, std::uint32_t rows,
                    std::size_t rowBytes);

// zlib inflate into `target` until the stream ends or `target` is full; a stream that ends
// early leaves the rest of `target` zero. kZlibError on a broken stream.
int InflateChannel(std::span<const std::uint8_t> source, std::span<std::uint8_t> target);
// InflateChannel, then UndoPrediction.
int InflatePredicted(std::span<const std::uint8_t> source, std::span<std::uint8_t> target, std::uint32_t rowWidth,
                     std::uint16_t depth);
// Each sample after the first of a row adds the one before it: bytes at depth 8, big-endian
// 16-bit samples at depth 16 (rows of `rowWidth` samples). Depth 1 is left alone.
void UndoPrediction(std::span<std::uint8_t> plane, std::uint32_t rowWidth, std::uint16_t depth);

// One channel's data after its compression code, decoded into `plane` (rows × rowBytes,
// rows of rowWidth samples at `depth`). Consumes what it decodes from `data` (all of it for
// zlib). kBadCompression, kShortData (the data cannot fill the plane), kZlibError.
int DecodePlane(std::uint16_t compression, ByteReader& data, std::span<std::uint8_t> plane, std::uint32_t rows,
                std::size_t rowBytes, std::uint32_t rowWidth, std::uint16_t depth);

// Planes by role for ComposePixels; each points at rows of `rowBytes`. A null colour plane
// reads as 0; a null alpha plane as opaque.
struct PlaneSet {
  const std::uint8_t* alpha = nullptr;  // channel −1 (multichannel: the black plane)
  std::array<const std::uint8_t*, 4> color{};  // channels 0 to 3
  std::size_t rowBytes = 0;
};

// The palette of an indexed image: indices at or above `count`, and `transparent`, give
// 0x00FFFFFF. `count` never exceeds palette.size().
struct IndexedColors {
  std::span<const std::uint32_t> palette;
  std::uint32_t count = 0;
  std::int32_t transparent = -1;  // -1: none
};

// Whether ComposePixels has formulas for the combination; others compose to zero pixels.
bool CanCompose(std::uint16_t mode, std::uint16_t depth);

// width × height pixels into `pixels` (which must hold them), rows top to bottom. At depth
// 16 the first (most significant) byte of each sample counts.
void ComposePixels(std::uint16_t mode, std::uint16_t depth, const PlaneSet& planes, std::uint32_t width,
                   std::uint32_t height, const IndexedColors& indexed, std::span<std::uint32_t> pixels);

// Whether a flat image (the merged image, a pattern) stores an alpha plane before its
// colours: grey with 2, RGB with 4 and CMYK with 5 colour planes. The count alone can't
// tell, since a plain CMYK image has as many planes as RGB with alpha.
bool AlphaPlaneFirst(std::uint16_t mode, std::size_t colorPlanes);

// The roles of the merged image's planes, given in file order: the alpha first when
// AlphaPlaneFirst, then the colours; multichannel takes planes 0 to 2 as inks and plane 3
// as black; otherwise the colours in order, opaque. Patterns compose with the same rule.
PlaneSet MergedPlaneSet(std::uint16_t mode, std::span<const std::uint8_t* const> planes, std::size_t rowBytes);

// Colour conversions, all opaque 0xAARRGGBB. HSL: hue in degrees, saturation and lightness
// 0 to 1. CMYK: 0 to 1 each. Lab: L 0 to 100, a and b around 0.
std::uint32_t HslToArgb(double h, double s, double l);
std::uint32_t CmykToArgb(double c, double m, double y, double k);
std::uint32_t LabToArgb(double l, double a, double b);

// A colour space (16-bit) and four 16-bit components, the first byte of each kept: space 0
// RGB, 1 HSL, 2 CMYK, 7 Lab; others 0x00FFFFFF.
std::uint32_t ReadColor(ByteReader& reader);

// Blend-mode indices: 0 "norm" … 23 "pass".
inline constexpr std::int32_t kBlendPassThrough = 23;
// Four bytes, the blend key, as an index; 0 for an unknown key or a short read.
std::int32_t ReadBlendMode(ByteReader& reader);
std::int32_t BlendModeFromKey(std::uint32_t key);
// The index of a descriptor's blend-mode name ("Mltp", "linearBurn", …); 0 when unknown.
std::int32_t BlendModeFromDescriptorName(std::string_view name);

// A short string: a length byte and that many bytes; the bytes read, length byte included,
// are then padded to a multiple of `alignment` (1, 2 or 4).
std::string ReadPascalString(ByteReader& reader, std::size_t alignment = 1);
// A 32-bit unit count and that many big-endian UTF-16 units. A count beyond the reader
// overruns it and gives the units that were there.
std::u16string ReadUnicodeString(ByteReader& reader);

}  // namespace psd
