#pragma once
// Writes Photoshop documents for tests: describe the document (size, mode, depth, resources,
// layers with their channel planes, compressions) and get its bytes. Planes are given as
// stored: rows top to bottom, ⌈width / 8⌉ bytes a row at depth 1, one byte a sample at depth
// 8, two (big-endian) at depth 16. Every field that a reader checks can be set to a wrong
// value, and the byte helpers at the end patch or cut a written document.
//
//   test::PsdDocument doc{.width = 2, .height = 1};
//   doc.layers.push_back(test::PsdLayer::Argb("a", 0, 0, 2, 1, {0xFF102030, 0x80405060}, test::kPsdRle));
//   std::vector<std::uint8_t> bytes = test::WritePsd(doc);

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test {

using PsdBytes = std::vector<std::uint8_t>;

enum PsdCompression : std::uint16_t { kPsdRaw = 0, kPsdRle = 1, kPsdZip = 2, kPsdZipPredicted = 3 };

// A tagged block of a layer record or of the layer and mask section.
struct PsdBlock {
  std::string key{};  // four characters
  PsdBytes data{};
  std::string signature = "8BIM";
};

struct PsdChannel {
  std::int16_t id = 0;  // 0.. colours, -1 transparency, -2 user mask
  PsdBytes plane{};  // decoded samples
  std::optional<std::uint16_t> compression{};  // the layer's when unset
  // Written after the compression code instead of the encoded plane.
  std::optional<PsdBytes> encoded{};
};

struct PsdMask {
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::uint8_t defaultColor = 0;
  std::uint8_t flags = 0;
};

struct PsdLayer {
  std::string name{};
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<PsdChannel> channels{};
  std::uint16_t compression = kPsdRaw;
  std::string blendKey = "norm";
  std::uint8_t opacity = 255;
  std::uint8_t clipping = 0;
  std::uint8_t flags = 0;
  std::optional<std::u16string> unicodeName{};  // a "luni" block
  std::optional<std::uint32_t> sectionType{};    // an "lsct" block: 1, 2 group start, 3 group end
  std::optional<PsdMask> mask{};                 // 20-byte mask data; its plane goes in a -2 channel
  std::vector<PsdBlock> blocks{};                // further tagged blocks, after luni and lsct
  // Faults and variants.
  std::string recordSignature = "8BIM";
  std::optional<PsdBytes> maskData{};        // the mask data as written, instead of `mask`
  std::optional<PsdBytes> blendingRanges{};  // the ranges as written; default grey + one per channel

  // A layer from 0xAARRGGBB pixels: 8-bit channels -1, 0, 1, 2 in that order.
  static PsdLayer Argb(std::string name, std::int32_t left, std::int32_t top, std::uint32_t width,
                       std::uint32_t height, std::span<const std::uint32_t> pixels, std::uint16_t compression = kPsdRaw);
  // Group markers, as an editor writes them (bottom to top: end, contents, start).
  static PsdLayer GroupStart(std::string name, std::uint32_t type = 1);
  static PsdLayer GroupEnd();
};

struct PsdResource {
  std::uint16_t id = 0;
  PsdBytes data{};
  std::string name{};
  std::string signature = "8BIM";
};

struct PsdDocument {
  std::uint32_t width = 0, height = 0;
  std::uint16_t channels = 3;
  std::uint16_t depth = 8;
  std::uint16_t mode = 3;  // RGB
  PsdBytes colorModeData{};  // the palette of indexed documents: 256 reds, greens, blues
  std::vector<PsdResource> resources{};
  std::vector<PsdLayer> layers{};  // bottom first; none: an empty layer section
  bool negativeLayerCount = false;  // the count written negative, as for a merged alpha
  bool layersInLr16 = false;        // the layers in an "Lr16" block after an empty layer info
  std::vector<PsdBlock> sectionBlocks{};  // after the global layer mask
  // The merged image's planes in file order; `channels` planes of zeros when empty.
  std::vector<PsdBytes> merged{};
  std::uint16_t mergedCompression = kPsdRaw;
  // Faults.
  std::string signature = "8BPS";
  std::uint16_t version = 1;
};

// Where the written sections and records start, for patching.
struct PsdLayout {
  std::size_t colorModeData = 0, resources = 0, layerAndMask = 0, layerInfo = 0, imageData = 0;
  std::vector<std::size_t> records;      // each layer record's first byte (its top)
  std::vector<std::size_t> channelData{};  // each layer's first channel data byte
};

PsdBytes WritePsd(const PsdDocument& document, PsdLayout* layout = nullptr);

// Encodings as the writer stores them.
PsdBytes PackBits(std::span<const std::uint8_t> row);
PsdBytes Deflate(std::span<const std::uint8_t> bytes);
// Samples of 16 bits, big-endian.
PsdBytes Plane16(std::span<const std::uint16_t> samples);
// RGB planes of 0xAARRGGBB pixels for the merged image: alpha first when `alpha`.
std::vector<PsdBytes> MergedArgb(std::span<const std::uint32_t> pixels, bool alpha);

// Resources.
PsdResource AlphaNamesResource(const std::vector<std::string>& names);            // 1006
PsdResource UnicodeAlphaNamesResource(const std::vector<std::u16string>& names);  // 1045
PsdResource AlphaIdentifiersResource(const std::vector<std::uint32_t>& ids);      // 1053
PsdResource U16Resource(std::uint16_t id, std::uint16_t value);                   // 1046, 1047, ...
// A JPEG thumbnail (1036) of 0xAARRGGBB pixels, compressed with libjpeg.
PsdResource JpegThumbnailResource(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> pixels);
// A thumbnail resource whose JPEG bytes are given as they are.
PsdResource ThumbnailResource(std::uint32_t width, std::uint32_t height, const PsdBytes& jpeg);

// Byte helpers for corrupt variants.
void PatchU8(PsdBytes& bytes, std::size_t offset, std::uint8_t value);
void PatchU16(PsdBytes& bytes, std::size_t offset, std::uint16_t value);
void PatchU32(PsdBytes& bytes, std::size_t offset, std::uint32_t value);
PsdBytes Truncated(const PsdBytes& bytes, std::size_t length);
// Big-endian appenders, for hand-made block data.
void PutU8(PsdBytes& out, std::uint8_t value);
void PutU16(PsdBytes& out, std::uint16_t value);
void PutU32(PsdBytes& out, std::uint32_t value);
void PutBytes(PsdBytes& out, std::string_view text);

// Header fields at fixed offsets.
inline constexpr std::size_t kPsdVersionOffset = 4, kPsdChannelsOffset = 12, kPsdHeightOffset = 14,
                             kPsdWidthOffset = 18, kPsdDepthOffset = 22, kPsdModeOffset = 24;

}  // namespace test
