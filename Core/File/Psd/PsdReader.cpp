// Entry points, the file header, the colour-mode data and the merged image.
#include "Core/File/Psd/PsdReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/Psd/PsdDecode.h"
#include "Core/File/Psd/PsdInternal.h"
#include "Platform/System/MappedFile.h"

namespace psd {
namespace {

// Twenty-six bytes is the sum of the fields read below: a 4-byte key, a 2-byte version, 6 skipped
// bytes, 2-byte channels, 4-byte height, 4-byte width, 2-byte depth and 2-byte mode.
constexpr std::size_t kHeaderSize = 26;
// The smallest size the scratch buffer grows to, so that small first requests are not followed by
// repeated regrowth.
constexpr std::size_t kMinScratchBytes = 12288;
// The merged image keeps the planes a composition can use: an alpha and four colours.
constexpr std::size_t kComposedPlanes = 5;

// Accepts modes 0 to 4 and 7 to 9, the same set a pattern accepts; 5, 6 and anything above 9 get
// kBadColorMode.
bool IsSupportedMode(std::uint16_t mode) { return mode <= kCmyk || (mode >= kMultichannel && mode <= kLab); }

// One byte per pixel of an extra channel: the first byte of each sample, bits spread to 0/255.
void CopyAlphaPlane(const std::uint8_t* plane, std::uint32_t width, std::uint32_t height, std::uint16_t depth,
                    std::size_t rowBytes, std::vector<std::uint8_t>& pixels) {
  pixels.resize(static_cast<std::size_t>(width) * height);
  std::uint8_t* out = pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = plane + y * rowBytes;
    for (std::uint32_t x = 0; x < width; ++x) {
      // At depth 1, bit x sits in byte x/8, most significant bit first; for x = 10 the test is
      // row[1] & 0x20. At depth 16, x = 3 reads row[6].
      if (depth == 1)
        *out++ = row[x >> 3] & (0x80u >> (x & 7)) ? 0xFF : 0;
      else
        *out++ = row[x * (depth / 8)];
    }
  }
}

// The single layer of a document saved without a layer section.
void AddFlatLayer(Context& context) {
  // The bounds cover the whole canvas; top and left stay at their default 0.
  LayerRecord& record = context.layers.emplace_back();
  record.bottom = static_cast<std::int32_t>(context.height);
  record.right = static_cast<std::int32_t>(context.width);
  record.width = context.width;
  record.height = context.height;
  // The same planes the merged pixels took their alpha from.
  std::int16_t id = AlphaPlaneFirst(context.colorMode, context.colorChannelCount) ? -1 : 0;
  // With the alpha plane first and 4 channels the ids run -1, 0, 1, 2; otherwise they run 0 to
  // n-1. Each channel has length 0.
  for (std::uint16_t i = 0; i < context.colorChannelCount; ++i) record.channels.push_back({id++, 0, false});
  // Open ranges: everything blends.
  record.greyBlendingRanges = {0, 0xFFFF, 0, 0xFFFF};
  // Entries 0 and 2 (black points) get 0 and entries 1 and 3 (white points) get 0xFFFF, one value
  // per colour channel.
  for (std::size_t i = 0; i < record.channelRanges.size(); ++i)
    record.channelRanges[i].assign(context.colorChannelCount, i % 2 ? 0xFFFF : 0);
  // kLoadNoThumbnail moves the merged pixels into the layer so they are held once; other modes
  // keep a copy in the context as well.
  if (context.loadMode == kLoadNoThumbnail)
    record.pixels = std::move(context.merged);
  else
    record.pixels = context.merged;
}

// Each step reads on from where the previous one stopped in the same reader, so this order is
// required; kLoadHeader stops once the header is read.
int Load(Context& context, std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  int status = ReadHeader(context, reader);
  if (status != kOk || context.loadMode == kLoadHeader) return status;
  if ((status = ReadColorModeData(context, reader)) != kOk) return status;
  if ((status = ReadImageResources(context, reader)) != kOk) return status;
  if ((status = ReadLayerAndMaskInfo(context, reader)) != kOk) return status;
  return ReadImageData(context, reader);
}

}  // namespace

std::span<std::uint8_t> Scratch::Planes(std::size_t bytes) {
  // The buffer grows to the largest of the request, twice the current size and the minimum. For
  // example, empty then 100 gives 12288, and a request for 20000 then gives 24576. Growing
  // invalidates spans returned earlier, so callers take one span per decode.
  if (bytes > mPlanes.size() || mPlanes.empty()) mPlanes.resize(std::max({bytes, 2 * mPlanes.size(), kMinScratchBytes}));
  return {mPlanes.data(), bytes};
}

// The palette size is clipped to the stored colour count when there is one. For example, 256
// entries with a count of 200 gives 200. Without a transparent index, -1 is used.
IndexedColors ContextIndexedColors(const Context& context) {
  IndexedColors colors;
  colors.palette = context.palette;
  colors.count = static_cast<std::uint32_t>(context.palette.size());
  if (context.hasIndexedColorCount) colors.count = std::min<std::uint32_t>(colors.count, context.indexedColorCount);
  colors.transparent = context.hasTransparentIndex ? context.transparentIndex : -1;
  return colors;
}

int ReadHeader(Context& context, ByteReader& reader) {
  ByteReader header = reader.Sub(kHeaderSize);
  if (reader.Overrun()) return kShortData;
  if (header.ReadKey() != Key("8BPS")) return kBadFileSignature;
  if (header.ReadU16() != 1) return kBadFileVersion;
  header.Skip(6);
  context.channelCount = context.colorChannelCount = header.ReadU16();
  context.height = header.ReadU32();
  context.width = header.ReadU32();
  context.depth = header.ReadU16();
  context.colorMode = header.ReadU16();
  // Any other depth, 32 included, is refused before the mode and size checks.
  if (context.depth != 1 && context.depth != 8 && context.depth != 16) return kBadDepth;
  if (!IsSupportedMode(context.colorMode)) return kBadColorMode;
  if (context.width > kMaxDimension || context.height > kMaxDimension) return kTooLarge;
  return kOk;
}

int ReadColorModeData(Context& context, ByteReader& reader) {
  const std::int32_t length = reader.ReadI32();
  if (reader.Overrun()) return kShortData;
  // A zero or negative length means there is no colour-mode data and no palette.
  if (length <= 0) return kOk;
  ByteReader block = reader.Sub(static_cast<std::uint32_t>(length));
  if (reader.Overrun()) return kShortData;
  // Three planes: all reds, all greens, all blues; the rest (duotone data) is skipped.
  const std::size_t count = block.Size() / 3;
  const std::span<const std::uint8_t> bytes = block.Bytes(count * 3);
  context.palette.resize(count);
  // For a 768-byte block, count is 256: red i is at i, green i at 256 + i and blue i at 512 + i. A
  // remainder of one or two bytes is ignored.
  for (std::size_t i = 0; i < count; ++i)
    context.palette[i] = 0xFF000000u | static_cast<std::uint32_t>(bytes[i]) << 16 |
                         static_cast<std::uint32_t>(bytes[count + i]) << 8 | bytes[2 * count + i];
  return kOk;
}

int ReadImageData(Context& context, ByteReader& reader) {
  const int mode = context.loadMode;
  // These modes never need the merged image; with kLoadNoThumbnail the layers already hold pixels
  // when there are any.
  if (mode == kLoadThumbnail || mode == kLoadResources1058) return kOk;
  if (mode == kLoadNoThumbnail && !context.layers.empty()) return kOk;

  const std::uint16_t compression = reader.ReadU16();
  if (reader.Overrun()) return kShortData;
  if (compression > kZipPredicted) return kBadCompression;

  const std::uint32_t width = context.width, height = context.height;
  const std::size_t rowBytes = static_cast<std::size_t>(RowBytes(width, context.depth));
  const std::size_t planeBytes = rowBytes * height;
  const std::size_t channels = context.channelCount;
  if (planeBytes > 0) {
    // Every plane has to come from the data: refuse before allocating what it cannot fill.
    if (channels == 0) return kShortData;
    const std::uint64_t needed = static_cast<std::uint64_t>(planeBytes) * channels;
    // PackBits data starts with a table of 2-byte row sizes for each channel. For example, 3
    // channels of 100 rows take 600 bytes before any pixel data.
    const std::uint64_t table = compression == kPackBits ? static_cast<std::uint64_t>(channels) * height * 2 : 0;
    // MaxDecodedBytes bounds what the remaining bytes can expand to, so a forged size fails here
    // rather than at allocation.
    if (reader.Remaining() < table || MaxDecodedBytes(compression, reader.Remaining() - table) < needed)
      return kShortData;
  }

  const std::size_t colorPlanes = std::min<std::size_t>(context.colorChannelCount, channels);
  // Only the first colour planes, up to five, go to the composition; `planes` keeps null for any
  // colour plane beyond them.
  const std::size_t kept = std::min(colorPlanes, kComposedPlanes);
  std::vector<const std::uint8_t*> planes(colorPlanes, nullptr);
  Scratch scratch;
  std::span<std::uint8_t> all;  // zlib: every plane from one stream
  ByteReader counts;
  if (compression == kPackBits) {
    counts = reader.Sub(channels * height * 2);
  } else if (compression != kRaw) {
    // Both zip forms inflate all remaining data into one buffer that holds every plane back to
    // back, so plane p starts at planeBytes * p.
    all = scratch.Planes(planeBytes * channels);
    const std::span<const std::uint8_t> data = reader.Bytes(reader.Remaining());
    const int status = compression == kZip ? InflateChannel(data, all)
                                           : InflatePredicted(data, all, width, context.depth);
    if (status != kOk) return status;
  }
  // PackBits planes: the kept ones, then one slot reused by every other plane.
  std::span<std::uint8_t> decoded;
  if (compression == kPackBits) decoded = scratch.Planes(planeBytes * (kept + 1));

  for (std::size_t p = 0; p < channels; ++p) {
    const std::uint8_t* plane = nullptr;
    if (compression == kRaw) {
      // Raw planes point straight into the input bytes, with no copy.
      const std::span<const std::uint8_t> bytes = reader.Bytes(planeBytes);
      if (bytes.size() < planeBytes) return kShortData;
      plane = bytes.data();
    } else if (compression == kPackBits) {
      // Planes past the kept ones share slot `kept`. For example, with kept = 4, planes 4, 5 and 6
      // all decode into slot 4; each is copied out below before the next overwrites it.
      const std::span<std::uint8_t> target = decoded.subspan(planeBytes * std::min(p, kept), planeBytes);
      const int status = UnpackBitsPlane(counts, reader, target, height, rowBytes);
      if (status != kOk) return status;
      plane = target.data();
    } else {
      plane = all.data() + planeBytes * p;
    }
    if (p < kept) {
      planes[p] = plane;
    } else if (p >= colorPlanes && p - colorPlanes < context.alphaChannels.size()) {
      CopyAlphaPlane(plane, width, height, context.depth, rowBytes, context.alphaChannels[p - colorPlanes].pixels);
    }
  }

  // The pixel allocator leaves this storage uninitialised, so the composition has to write every
  // pixel.
  context.merged.resize(static_cast<std::size_t>(width) * height);  // composition writes every pixel
  ComposePixels(context.colorMode, context.depth, MergedPlaneSet(context.colorMode, planes, rowBytes), width, height,
                ContextIndexedColors(context), context.merged);

  // A flat layer is made only when the layer section gave no records.
  if (context.layers.empty() && (mode == kLoadAll || mode == kLoadNoThumbnail)) AddFlatLayer(context);
  return kOk;
}

int LoadImageFromMemory(std::span<const std::uint8_t> bytes, std::unique_ptr<Context>& context, int mode) {
  // The output is cleared first, so on any failure the caller holds null.
  context.reset();
  if (mode < kLoadAll || mode > kLoadResources1058) return kNoOutput;
  if (bytes.empty()) return kShortData;
  int status;
  auto loaded = std::make_unique<Context>();
  loaded->loadMode = mode;
  // An allocation failure anywhere in parsing becomes kOutOfMemory instead of escaping to the
  // caller.
  try {
    status = Load(*loaded, bytes);
  } catch (const std::bad_alloc&) {
    status = kOutOfMemory;
  }
  if (status != kOk) return status;
  // The context is handed over only after a fully successful load.
  context = std::move(loaded);
  return kOk;
}

int LoadImageEx(const std::string& path, std::unique_ptr<Context>& context, int mode) {
  context.reset();
  if (path.empty()) return kCannotOpen;
  // Read in place: the context keeps nothing of the bytes once the load is done.
  platform::MappedFile file;
  if (!file.Open(path)) {
    QS_LOG(L"%s(0): cannot open the document\n") << base::ToWide(path, base::Encoding(1));
    return kCannotOpen;
  }
  // The mapping stays open until this call returns, which is as long as the parse reads from it.
  const int status = LoadImageFromMemory(file.Bytes(), context, mode);
  if (status != kOk) QS_LOG(L"%s(0): not a readable document (status %d)\n") << base::ToWide(path, base::Encoding(1)) << status;
  return status;
}

int LoadImage(std::unique_ptr<Context>& context, const std::string& path) {
  return LoadImageEx(path, context, kLoadAll);
}

int FreeImage(std::unique_ptr<Context>& context) {
  // A null context gives kNoOutput; otherwise it is destroyed and the pointer is left null.
  if (!context) return kNoOutput;
  context.reset();
  return kOk;
}

}  // namespace psd
