#pragma once
// The load stages of the document reader, shared by its sources. Each stage reads from a
// reader positioned at its section and leaves it past the section.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Core/File/Psd/ByteReader.h"
#include "Core/File/Psd/PsdDecode.h"
#include "Core/File/Psd/PsdReader.h"

namespace psd {

// Planes shared by every layer of one load: each layer then owns only its pixels and mask.
class Scratch {
 public:
  // `bytes` bytes of planes; their contents are whatever the last user left.
  std::span<std::uint8_t> Planes(std::size_t bytes);

 private:
  std::vector<std::uint8_t> mPlanes;
};

// A layer or channel without data may still claim a small area of zero pixels; beyond it
// the data has to be able to fill what the layer asks for.
inline constexpr std::uint64_t kUnbackedPlaneBytes = 4096;

int ReadHeader(Context& context, ByteReader& reader);
int ReadColorModeData(Context& context, ByteReader& reader);
int ReadImageResources(Context& context, ByteReader& reader);
int ReadLayerAndMaskInfo(Context& context, ByteReader& reader);
// One layer info (a length, then the records and their channel data); a non-empty list
// replaces the context's layers.
int ReadLayerRecords(Context& context, ByteReader& reader, Scratch& scratch);
// One layer's channel data from `reader`, decoded and composed into record.pixels.
int ReadLayerChannels(Context& context, LayerRecord& record, ByteReader& reader, Scratch& scratch);
int ReadImageData(Context& context, ByteReader& reader);

// The usable palette of the context for indexed pixels.
IndexedColors ContextIndexedColors(const Context& context);

// Decodes a JPEG into 0xAARRGGBB pixels sized by the decoder's own output dimensions.
// kBadThumbnail when libjpeg refuses the data or the image is implausibly large.
int DecodeJpegThumbnail(std::span<const std::uint8_t> jpeg, std::vector<std::uint32_t>& pixels, std::uint32_t& width,
                        std::uint32_t& height);

}  // namespace psd
