// ReadPattern of PsdBlocks.h: one pattern of a "Patt" block.
#include "Core/File/Psd/PsdBlocks.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "Core/File/Psd/PsdDecode.h"

namespace psd {
namespace {

constexpr std::uint32_t kPatternVersion = 1;
constexpr std::size_t kPaletteEntries = 256;
// An array's length counts its depth, bounds, pixel depth and compression before the data.
constexpr std::uint32_t kArrayHeaderSize = 4 + 4 * 4 + 2 + 1;
// Arrays beyond the channels: the user mask and the sheet mask.
constexpr std::uint64_t kExtraArrays = 2;

bool IsPatternMode(std::uint32_t mode) { return mode <= kCmyk || (mode >= kMultichannel && mode <= kLab); }

std::vector<std::uint32_t> ReadPalette(ByteReader& reader) {
  std::vector<std::uint32_t> palette(kPaletteEntries);
  for (std::uint32_t& entry : palette) {
    const std::uint32_t r = reader.ReadU8(), g = reader.ReadU8(), b = reader.ReadU8();
    entry = 0xFF000000u | r << 16 | g << 8 | b;
  }
  return palette;
}

// The channel data (a virtual memory array list) decoded into planes of `depth`, one per
// written array, in file order.
int ReadPlanes(ByteReader& reader, Pattern& pattern, std::uint16_t depth, std::vector<std::vector<std::uint8_t>>& planes) {
  reader.Skip(4);  // version
  const std::uint32_t listLength = reader.ReadU32();
  if (listLength > reader.Remaining()) return kShortData;
  ByteReader list = reader.Sub(listLength);
  pattern.top = list.ReadI32();
  pattern.left = list.ReadI32();
  pattern.bottom = list.ReadI32();
  pattern.right = list.ReadI32();
  const std::uint64_t arrays = list.ReadU32() + kExtraArrays;
  const std::size_t rowBytes = static_cast<std::size_t>(RowBytes(pattern.width, depth));
  const std::uint64_t planeBytes = static_cast<std::uint64_t>(rowBytes) * pattern.height;
  // Each array takes at least its written flag, so the bytes bound the loop.
  for (std::uint64_t i = 0; i < arrays && list.Remaining() >= 4; ++i) {
    if (list.ReadU32() == 0) continue;  // not written
    const std::uint32_t length = list.ReadU32();
    if (length == 0) continue;
    if (length < kArrayHeaderSize || length > list.Remaining()) return kShortData;
    ByteReader array = list.Sub(length);
    array.Skip(4 + 4 * 4 + 2);  // depth, bounds, pixel depth
    const std::uint8_t compression = array.ReadU8();
    if (compression > kZipPredicted) return kBadCompression;
    if (planeBytes > MaxDecodedBytes(compression, array.Remaining())) return kShortData;
    std::vector<std::uint8_t>& plane = planes.emplace_back(static_cast<std::size_t>(planeBytes));
    const int status = DecodePlane(compression, array, plane, pattern.height, rowBytes, pattern.width, depth);
    if (status != kOk) return status;
  }
  return kOk;
}

}  // namespace

int ReadPattern(ByteReader& block, Context& context) {
  const std::uint32_t length = block.ReadU32();
  if (block.Overrun() || length > block.Remaining()) return kShortData;
  ByteReader reader = block.Sub(length);
  // The next pattern starts at a multiple of 4; the last one may lack its padding.
  const std::size_t padding = (4 - length % 4) % 4;
  block.Skip(padding < block.Remaining() ? padding : block.Remaining());

  if (reader.ReadU32() != kPatternVersion) return kBadPatternVersion;
  const std::uint32_t mode = reader.ReadU32();
  if (!IsPatternMode(mode)) return kBadColorMode;
  Pattern pattern;
  pattern.imageMode = static_cast<std::uint16_t>(mode);
  pattern.height = reader.ReadU16();
  pattern.width = reader.ReadU16();
  if (pattern.height > kMaxDimension || pattern.width > kMaxDimension) return kTooLarge;
  pattern.name = ReadUnicodeString(reader);
  pattern.identifier = ReadPascalString(reader);
  if (mode == kIndexed) pattern.palette = ReadPalette(reader);
  if (reader.Overrun()) return kShortData;

  std::vector<std::vector<std::uint8_t>> planes;
  const int status = ReadPlanes(reader, pattern, context.depth, planes);
  if (status != kOk) return status;
  if (reader.Overrun()) return kShortData;

  // Without any plane there is nothing to show, and nothing bounds a pixel buffer.
  const std::uint16_t depth = context.depth;
  if (!planes.empty() && CanCompose(pattern.imageMode, depth)) {
    std::vector<const std::uint8_t*> roles;
    for (const std::vector<std::uint8_t>& plane : planes) roles.push_back(plane.data());
    const std::size_t rowBytes = static_cast<std::size_t>(RowBytes(pattern.width, depth));
    const PlaneSet set = MergedPlaneSet(pattern.imageMode, roles, rowBytes);
    IndexedColors indexed;
    indexed.palette = pattern.palette;
    indexed.count = static_cast<std::uint32_t>(pattern.palette.size());
    pattern.pixels.resize(static_cast<std::size_t>(pattern.width) * pattern.height);
    ComposePixels(pattern.imageMode, depth, set, pattern.width, pattern.height, indexed, pattern.pixels);
  }
  context.patterns.push_back(std::move(pattern));
  return kOk;
}

}  // namespace psd
