/*
 * Serialises a PsdDocument into bytes, in the file's section order: header, colour mode data,
 * image resources, the layer and mask section, then the merged image data, each length-prefixed
 * and big-endian. LayerInfo encodes every channel before writing a layer record, because the
 * records give each channel's encoded length. When a PsdLayout is passed, it also receives the
 * absolute offset of each section, layer record and layer's channel data, so tests can rewrite
 * bytes with the Patch helpers or cut files with Truncated. Channel planes are padded or cut to
 * the size the rectangle and depth imply, then stored raw, as PackBits, zlib-compressed or
 * zlib-compressed after delta prediction.
 */
#include "tests/support/PsdWriter.h"

#include <cstdio>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/support/ImageFiles.h"

namespace test {
namespace {

// 1-bit rows round up to whole bytes (width 10 gives 2). Other depths take width times bytes a
// sample (16-bit width 10 gives 20).
std::size_t RowBytesOf(std::uint32_t width, std::uint16_t depth) {
  return depth == 1 ? (width + 7) / 8 : static_cast<std::size_t>(width) * (depth / 8);
}

// The difference is taken in 64 bits so opposite extremes of int32 cannot overflow; an empty or
// inverted span gives 0.
std::uint32_t Extent(std::int32_t from, std::int32_t to) {
  return to > from ? static_cast<std::uint32_t>(static_cast<std::int64_t>(to) - from) : 0;
}

void PutI16(PsdBytes& out, std::int16_t value) { PutU16(out, static_cast<std::uint16_t>(value)); }
void PutI32(PsdBytes& out, std::int32_t value) { PutU32(out, static_cast<std::uint32_t>(value)); }
void Append(PsdBytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void PutKey(PsdBytes& out, const std::string& key) {
  // Pads a short key with spaces to four characters; a longer key is cut to its first four.
  std::string padded = key;
  padded.resize(4, ' ');
  PutBytes(out, padded);
}

// A length byte, at most 255 characters, then zeros until length byte plus text is a multiple of
// `alignment`. With alignment 4, "ab" takes 3 bytes plus 1 pad and "abc" takes 4 with none.
void PutPascal(PsdBytes& out, const std::string& text, std::size_t alignment) {
  const std::size_t length = std::min<std::size_t>(text.size(), 255);
  PutU8(out, static_cast<std::uint8_t>(length));
  PutBytes(out, std::string_view(text).substr(0, length));
  for (std::size_t used = 1 + length; used % alignment; ++used) PutU8(out, 0);
}

// A u32 count of UTF-16 units, then the units big-endian, with no terminator.
void PutUnicode(PsdBytes& out, const std::u16string& text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  for (char16_t unit : text) PutU16(out, unit);
}

// Undoes the reader's prediction: each sample after the first of a row becomes its
// difference from the one before.
PsdBytes Predicted(std::span<const std::uint8_t> plane, std::size_t rowBytes, std::uint16_t depth) {
  // Differences are read from the untouched `plane`, so the copy can be overwritten in any order.
  PsdBytes out(plane.begin(), plane.end());
  // Empty rows and 1-bit planes are returned as they are.
  if (rowBytes == 0 || depth == 1) return out;
  // Only whole rows are changed; a trailing partial row stays unchanged.
  for (std::size_t row = 0; row + rowBytes <= out.size(); row += rowBytes) {
    if (depth == 8) {
      // Each byte minus its left neighbour, mod 256: 10, 12, 9 gives 10, 2, 253.
      for (std::size_t x = rowBytes - 1; x > 0; --x) out[row + x] = static_cast<std::uint8_t>(plane[row + x] - plane[row + x - 1]);
    } else {
      // Depths other than 1 and 8 are taken as big-endian 16-bit samples, and the first sample of
      // each row is kept. Differences wrap mod 65536: 0x0100 then 0x00FF gives 0xFFFF.
      for (std::size_t x = rowBytes - 2; x >= 2; x -= 2) {
        const unsigned current = plane[row + x] << 8 | plane[row + x + 1];
        const unsigned previous = plane[row + x - 2] << 8 | plane[row + x - 1];
        const unsigned delta = (current - previous) & 0xFFFF;
        out[row + x] = static_cast<std::uint8_t>(delta >> 8);
        out[row + x + 1] = static_cast<std::uint8_t>(delta);
      }
    }
  }
  return out;
}

// The row counts and rows of PackBits planes, counts of all planes first.
void PutPackBitsPlanes(PsdBytes& out, const std::vector<const PsdBytes*>& planes, std::size_t rows, std::size_t rowBytes) {
  // Every row of every plane is packed first, plane by plane, because all the u16 row byte counts
  // come before any row data.
  std::vector<PsdBytes> packed;
  for (const PsdBytes* plane : planes)
    for (std::size_t y = 0; y < rows; ++y)
      packed.push_back(PackBits(std::span<const std::uint8_t>(*plane).subspan(y * rowBytes, rowBytes)));
  for (const PsdBytes& row : packed) PutU16(out, static_cast<std::uint16_t>(row.size()));
  for (const PsdBytes& row : packed) Append(out, row);
}

// A plane at the size the reader expects, zero-padded or cut.
PsdBytes Sized(const PsdBytes& plane, std::size_t size) {
  PsdBytes out(plane);
  out.resize(size, 0);
  return out;
}

// Writes a u16 compression tag and then the data. A channel's own `encoded` bytes are written as
// they are, whatever the compression says, and unknown compression values store the plane raw.
PsdBytes EncodeChannel(const PsdChannel& channel, std::uint16_t compression, std::size_t rows, std::size_t rowBytes,
                       std::uint16_t depth) {
  PsdBytes out;
  PutU16(out, compression);
  if (channel.encoded) {
    Append(out, *channel.encoded);
    return out;
  }
  const PsdBytes plane = Sized(channel.plane, rows * rowBytes);
  switch (compression) {
    case kPsdRle: PutPackBitsPlanes(out, {&plane}, rows, rowBytes); break;
    case kPsdZip: Append(out, Deflate(plane)); break;
    case kPsdZipPredicted: Append(out, Deflate(Predicted(plane, rowBytes, depth))); break;
    default: Append(out, plane); break;
  }
  return out;
}

// The length excludes the pad byte that keeps the data an even size.
void PutBlock(PsdBytes& out, const PsdBlock& block) {
  PutKey(out, block.signature);
  PutKey(out, block.key);
  PutU32(out, static_cast<std::uint32_t>(block.data.size()));
  Append(out, block.data);
  if (block.data.size() % 2) PutU8(out, 0);
}

// One layer info: count, records, channel data; without its length.
PsdBytes LayerInfo(const PsdDocument& doc, PsdLayout* layout, std::size_t base) {
  PsdBytes out;
  const auto count = static_cast<std::int16_t>(doc.layers.size());
  PutI16(out, doc.negativeLayerCount ? static_cast<std::int16_t>(-count) : count);
  std::vector<std::vector<PsdBytes>> encoded;
  for (const PsdLayer& layer : doc.layers) {
    // Records where this layer's record starts, before any of its bytes.
    if (layout) layout->records.push_back(base + out.size());
    const std::size_t width = Extent(layer.left, layer.right), height = Extent(layer.top, layer.bottom);
    std::vector<PsdBytes>& channels = encoded.emplace_back();
    for (const PsdChannel& channel : layer.channels) {
      // Channel -2 of a layer with a mask takes the mask rectangle's size; every other channel
      // takes the layer's.
      const bool isMask = channel.id == -2 && layer.mask;
      const std::size_t rows = isMask ? Extent(layer.mask->top, layer.mask->bottom) : height;
      const std::size_t rowBytes =
          isMask ? Extent(layer.mask->left, layer.mask->right) * (doc.depth / 8) : RowBytesOf(static_cast<std::uint32_t>(width), doc.depth);
      // A channel's own compression overrides the layer's. The encoded length listed in the record
      // includes the 2-byte tag.
      channels.push_back(EncodeChannel(channel, channel.compression.value_or(layer.compression), rows, rowBytes, doc.depth));
    }
    PutI32(out, layer.top);
    PutI32(out, layer.left);
    PutI32(out, layer.bottom);
    PutI32(out, layer.right);
    PutU16(out, static_cast<std::uint16_t>(layer.channels.size()));
    for (std::size_t i = 0; i < layer.channels.size(); ++i) {
      PutI16(out, layer.channels[i].id);
      PutU32(out, static_cast<std::uint32_t>(channels[i].size()));
    }
    PutKey(out, layer.recordSignature);
    PutKey(out, layer.blendKey);
    PutU8(out, layer.opacity);
    PutU8(out, layer.clipping);
    PutU8(out, layer.flags);
    // Filler byte.
    PutU8(out, 0);

    PsdBytes extra;
    // Raw mask bytes take precedence over the mask rectangle.
    if (layer.maskData) {
      PutU32(extra, static_cast<std::uint32_t>(layer.maskData->size()));
      Append(extra, *layer.maskData);
    } else if (layer.mask) {
      // 20 bytes: the 16-byte rectangle, default colour, flags and 2 padding bytes.
      PutU32(extra, 20);
      PutI32(extra, layer.mask->top);
      PutI32(extra, layer.mask->left);
      PutI32(extra, layer.mask->bottom);
      PutI32(extra, layer.mask->right);
      PutU8(extra, layer.mask->defaultColor);
      PutU8(extra, layer.mask->flags);
      PutU16(extra, 0);
    } else {
      PutU32(extra, 0);
    }
    if (layer.blendingRanges) {
      PutU32(extra, static_cast<std::uint32_t>(layer.blendingRanges->size()));
      Append(extra, *layer.blendingRanges);
    } else {
      PsdBytes ranges;
      // The default ranges give one pair per channel plus one more, each pair two u32 0x0000FFFF:
      // 4 channels give 5 pairs, or 40 bytes.
      for (std::size_t i = 0; i <= layer.channels.size(); ++i) {
        PutU32(ranges, 0x0000FFFF);
        PutU32(ranges, 0x0000FFFF);
      }
      PutU32(extra, static_cast<std::uint32_t>(ranges.size()));
      Append(extra, ranges);
    }
    PutPascal(extra, layer.name, 4);
    if (layer.unicodeName) {
      PsdBlock luni{.key = "luni"};
      PutUnicode(luni.data, *layer.unicodeName);
      PutBlock(extra, luni);
    }
    if (layer.sectionType) {
      PsdBlock lsct{.key = "lsct"};
      PutU32(lsct.data, *layer.sectionType);
      PutBytes(lsct.data, "8BIMnorm");
      PutBlock(extra, lsct);
    }
    for (const PsdBlock& block : layer.blocks) PutBlock(extra, block);
    // The extra data is built whole first so its length can be written before it.
    PutU32(out, static_cast<std::uint32_t>(extra.size()));
    Append(out, extra);
  }
  // Channel data follows all the records, layer by layer, each layer's channels in record order.
  for (const std::vector<PsdBytes>& channels : encoded) {
    if (layout) layout->channelData.push_back(base + out.size());
    for (const PsdBytes& channel : channels) Append(out, channel);
  }
  // Pads the layer info to an even size.
  if (out.size() % 2) PutU8(out, 0);
  return out;
}

}  // namespace

// The layer spans left + width and top + height. Channels -1, 0, 1 and 2 take the alpha, red,
// green and blue bytes of `pixels`, which must be row-major over the rectangle.
PsdLayer PsdLayer::Argb(std::string name, std::int32_t left, std::int32_t top, std::uint32_t width,
                        std::uint32_t height, std::span<const std::uint32_t> pixels, std::uint16_t compression) {
  PsdLayer layer;
  layer.name = std::move(name);
  layer.left = left;
  layer.top = top;
  layer.right = left + static_cast<std::int32_t>(width);
  layer.bottom = top + static_cast<std::int32_t>(height);
  layer.compression = compression;
  const int shifts[] = {24, 16, 8, 0};
  for (int i = 0; i < 4; ++i) {
    PsdChannel& channel = layer.channels.emplace_back();
    channel.id = static_cast<std::int16_t>(i - 1);
    for (std::uint32_t pixel : pixels) channel.plane.push_back(static_cast<std::uint8_t>(pixel >> shifts[i]));
  }
  return layer;
}

// Channels -1 to 2 have empty planes, which EncodeChannel pads with zeros to the layer's extent.
PsdLayer PsdLayer::GroupStart(std::string name, std::uint32_t type) {
  PsdLayer layer;
  layer.name = std::move(name);
  layer.sectionType = type;
  for (std::int16_t id = -1; id < 3; ++id) layer.channels.push_back({.id = id});
  return layer;
}

PsdLayer PsdLayer::GroupEnd() {
  PsdLayer layer = GroupStart("</Layer group>", 3);
  return layer;
}

PsdBytes WritePsd(const PsdDocument& doc, PsdLayout* layout) {
  PsdBytes out;
  PutKey(out, doc.signature);
  PutU16(out, doc.version);
  // Six reserved zero bytes.
  out.resize(out.size() + 6, 0);
  PutU16(out, doc.channels);
  PutU32(out, doc.height);
  PutU32(out, doc.width);
  PutU16(out, doc.depth);
  PutU16(out, doc.mode);

  // Each offset in `layout` points at the section's length field.
  if (layout) layout->colorModeData = out.size();
  PutU32(out, static_cast<std::uint32_t>(doc.colorModeData.size()));
  Append(out, doc.colorModeData);

  if (layout) layout->resources = out.size();
  PsdBytes resources;
  for (const PsdResource& resource : doc.resources) {
    PutKey(resources, resource.signature);
    PutU16(resources, resource.id);
    // Resource names are padded to an even size, including the length byte.
    PutPascal(resources, resource.name, 2);
    PutU32(resources, static_cast<std::uint32_t>(resource.data.size()));
    Append(resources, resource.data);
    if (resource.data.size() % 2) PutU8(resources, 0);
  }
  PutU32(out, static_cast<std::uint32_t>(resources.size()));
  Append(out, resources);

  if (layout) layout->layerAndMask = out.size();
  PsdBytes section;
  // With no layers the section is empty: only a zero length is written, and sectionBlocks are
  // skipped.
  if (!doc.layers.empty()) {
    // The first byte after the section's own length field.
    const std::size_t sectionBase = out.size() + 4;
    if (layout) layout->layerInfo = sectionBase;
    // Writes zero lengths for the layer info and the global mask, then puts the layer info inside
    // an Lr16 block. Its data starts 12 bytes into the block, after the block's signature, key and
    // length.
    if (doc.layersInLr16) {
      PutU32(section, 0);
      PutU32(section, 0);  // global layer mask
      PsdBlock lr16{.key = "Lr16", .data = LayerInfo(doc, layout, sectionBase + section.size() + 12)};
      PutBlock(section, lr16);
    } else {
      // Skips the layer info's own length field.
      const PsdBytes info = LayerInfo(doc, layout, sectionBase + 4);
      PutU32(section, static_cast<std::uint32_t>(info.size()));
      Append(section, info);
      PutU32(section, 0);  // global layer mask
    }
    for (const PsdBlock& block : doc.sectionBlocks) PutBlock(section, block);
  }
  PutU32(out, static_cast<std::uint32_t>(section.size()));
  Append(out, section);

  if (layout) layout->imageData = out.size();
  PutU16(out, doc.mergedCompression);
  const std::size_t rowBytes = RowBytesOf(doc.width, doc.depth);
  std::vector<PsdBytes> planes;
  for (std::size_t i = 0; i < doc.channels; ++i)
    planes.push_back(Sized(i < doc.merged.size() ? doc.merged[i] : PsdBytes{}, rowBytes * doc.height));
  PsdBytes all;
  for (const PsdBytes& plane : planes) Append(all, plane);
  switch (doc.mergedCompression) {
    case kPsdRle: {
      std::vector<const PsdBytes*> pointers;
      for (const PsdBytes& plane : planes) pointers.push_back(&plane);
      PutPackBitsPlanes(out, pointers, doc.height, rowBytes);
      break;
    }
    case kPsdZip: Append(out, Deflate(all)); break;
    // Prediction runs over the joined planes in rows of rowBytes, which works because each plane
    // holds whole rows.
    case kPsdZipPredicted: Append(out, Deflate(Predicted(all, rowBytes, doc.depth))); break;
    default: Append(out, all); break;
  }
  return out;
}

// Runs of 2 to 128 equal bytes become 257 - run followed by the byte. Other bytes go in literals
// of up to 128, written as count - 1 and then the bytes, and a literal stops before a pair of
// equal bytes. For example, 01 02 02 02 gives 00 01 FE 02.
PsdBytes PackBits(std::span<const std::uint8_t> row) {
  PsdBytes out;
  std::size_t i = 0;
  while (i < row.size()) {
    std::size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      PutU8(out, static_cast<std::uint8_t>(257 - run));
      PutU8(out, row[i]);
      i += run;
      continue;
    }
    std::size_t literal = 1;
    while (i + literal < row.size() && literal < 128 &&
           !(i + literal + 1 < row.size() && row[i + literal] == row[i + literal + 1]))
      ++literal;
    PutU8(out, static_cast<std::uint8_t>(literal - 1));
    Append(out, row.subspan(i, literal));
    i += literal;
  }
  return out;
}

// Uses the fastest level and throws std::runtime_error when zlib fails.
PsdBytes Deflate(std::span<const std::uint8_t> bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  PsdBytes out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("deflate failed");
  out.resize(size);
  return out;
}

// Samples are written big-endian.
PsdBytes Plane16(std::span<const std::uint16_t> samples) {
  PsdBytes out;
  for (std::uint16_t sample : samples) PutU16(out, sample);
  return out;
}

// Planes are A, R, G, B, or R, G, B when `alpha` is false.
std::vector<PsdBytes> MergedArgb(std::span<const std::uint32_t> pixels, bool alpha) {
  std::vector<PsdBytes> planes;
  for (int shift : {24, 16, 8, 0}) {
    if (shift == 24 && !alpha) continue;
    PsdBytes& plane = planes.emplace_back();
    for (std::uint32_t pixel : pixels) plane.push_back(static_cast<std::uint8_t>(pixel >> shift));
  }
  return planes;
}

PsdResource AlphaNamesResource(const std::vector<std::string>& names) {
  PsdResource resource{.id = 1006};
  // Names are written with no padding between them.
  for (const std::string& name : names) PutPascal(resource.data, name, 1);
  return resource;
}

PsdResource UnicodeAlphaNamesResource(const std::vector<std::u16string>& names) {
  PsdResource resource{.id = 1045};
  for (const std::u16string& name : names) PutUnicode(resource.data, name);
  return resource;
}

PsdResource AlphaIdentifiersResource(const std::vector<std::uint32_t>& ids) {
  PsdResource resource{.id = 1053};
  for (std::uint32_t id : ids) PutU32(resource.data, id);
  return resource;
}

PsdResource U16Resource(std::uint16_t id, std::uint16_t value) {
  PsdResource resource{.id = id};
  PutU16(resource.data, value);
  return resource;
}

PsdResource ThumbnailResource(std::uint32_t width, std::uint32_t height, const PsdBytes& jpeg) {
  PsdResource resource{.id = 1036};
  // Rows of 24-bit pixels rounded up to 4 bytes: width 10 gives 30 bytes, rounded to 32.
  const std::uint32_t rowBytes = (width * 24 + 31) / 32 * 4;
  PutU32(resource.data, 1);  // JPEG
  PutU32(resource.data, width);
  PutU32(resource.data, height);
  PutU32(resource.data, rowBytes);
  PutU32(resource.data, rowBytes * height);
  PutU32(resource.data, static_cast<std::uint32_t>(jpeg.size()));
  // 24 bits a pixel, one plane.
  PutU16(resource.data, 24);
  PutU16(resource.data, 1);
  Append(resource.data, jpeg);
  return resource;
}

PsdResource JpegThumbnailResource(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> pixels) {
  // Baseline JPEG at quality 100.
  const std::string jpeg = JpegFile(pixels, width, height, false, 100);
  return ThumbnailResource(width, height, PsdBytes(jpeg.begin(), jpeg.end()));
}

// Overwrites bytes big-endian; at() throws std::out_of_range past the end.
void PatchU8(PsdBytes& bytes, std::size_t offset, std::uint8_t value) { bytes.at(offset) = value; }
void PatchU16(PsdBytes& bytes, std::size_t offset, std::uint16_t value) {
  bytes.at(offset) = static_cast<std::uint8_t>(value >> 8);
  bytes.at(offset + 1) = static_cast<std::uint8_t>(value);
}
void PatchU32(PsdBytes& bytes, std::size_t offset, std::uint32_t value) {
  PatchU16(bytes, offset, static_cast<std::uint16_t>(value >> 16));
  PatchU16(bytes, offset + 2, static_cast<std::uint16_t>(value));
}
// A length past the end keeps all the bytes.
PsdBytes Truncated(const PsdBytes& bytes, std::size_t length) {
  return PsdBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(length, bytes.size())));
}

void PutU8(PsdBytes& out, std::uint8_t value) { out.push_back(value); }
// Big-endian, as PSD stores every integer.
void PutU16(PsdBytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
void PutU32(PsdBytes& out, std::uint32_t value) {
  PutU16(out, static_cast<std::uint16_t>(value >> 16));
  PutU16(out, static_cast<std::uint16_t>(value));
}
void PutBytes(PsdBytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace test
