// The image resources section and the JPEG thumbnail.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/File/Psd/PsdDecode.h"
#include "Core/File/Psd/PsdInternal.h"

namespace psd {
namespace {

// Resource ids this reader recognises. ReadResource handles each of them and ignores every other
// id, and Keeps filters by these ids according to the load mode.
enum ResourceId : std::uint16_t {
  kResolutionInfo = 1005,
  kAlphaNames = 1006,
  kDisplayInfo = 1007,
  kCaption = 1008,
  kTargetLayer = 1024,
  kLayerGroups = 1026,
  kThumbnailOld = 1033,
  kRightsFlag = 1034,
  kThumbnail = 1036,
  kGlobalAngle = 1037,
  kEffectsVisible = 1042,
  kUnicodeAlphaNames = 1045,
  kIndexedColorCount = 1046,
  kTransparentIndex = 1047,
  kGlobalAltitude = 1049,
  kAlphaIdentifiers = 1053,
  kVersionInfo = 1057,
};

// Both the global angle and the global altitude start at this value before a non-empty section is
// read, so a document without their resources reports 30 for each.
constexpr std::int32_t kDefaultGlobalLight = 30;
// When the thumbnail format field equals this value, ReadThumbnail returns before decoding and
// leaves hasThumbnail as it was.
constexpr std::uint32_t kJpegFormat = 0;  // "raw": the thumbnail is skipped
// Keeps the alpha-channel count within the uint16_t that EnsureAlphaChannels stores it in.
constexpr std::size_t kMaxAlphaChannels = 0xFFFF;
// A thumbnail is small; these bound what a hostile one can make libjpeg allocate and loop.
constexpr unsigned long kMaxThumbnailPixels = 2048ul * 2048ul;
// OnJpegProgress raises a libjpeg error once the decoder has gone past this many scans, which
// stops a progressive stream with endless scans.
constexpr int kMaxJpegScans = 1000;

// --- JPEG decoding. libjpeg reports errors by longjmp out of its calls, so everything
// between setjmp and the library lives in plain C data: no object with a destructor may be
// in a frame that the jump crosses.

struct JpegError {
  // OnJpegError casts info->err back to JpegError, so the manager must stay the first member of
  // this struct.
  jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
};

struct JpegImage {
  // Freed by DecodeJpeg when it fails. On success the caller takes ownership and must release it
  // with std::free.
  unsigned char* samples;  // malloc'd, output_width × output_height × components
  unsigned width, height, components;
  bool adobe;
};

// libjpeg's error_exit must not return, so it jumps back to the setjmp in DecodeJpeg. That jump
// skips the rest of the current libjpeg call.
extern "C" void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Drops warnings and trace messages instead of printing them.
extern "C" void OnJpegMessage(j_common_ptr) {}
// libjpeg calls this periodically while it decodes. Going past the scan limit is handled as a
// fatal error.
extern "C" void OnJpegProgress(j_common_ptr info) {
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
    OnJpegError(info);
}

// Decodes a JPEG held in memory into interleaved 8-bit samples. It returns kOk, kBadThumbnail for
// a stream that is corrupt, oversized or in an unsupported layout, or kOutOfMemory.
int DecodeJpeg(const unsigned char* data, unsigned long size, JpegImage* image) {
  jpeg_decompress_struct info;
  JpegError error;
  jpeg_progress_mgr progress;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = OnJpegMessage;
  progress.progress_monitor = OnJpegProgress;
  image->samples = nullptr;
  // setjmp returns nonzero only when OnJpegError jumps here. image->samples is still null if the
  // jump came before the malloc, so the free covers both cases.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::free(image->samples);
    image->samples = nullptr;
    return kBadThumbnail;
  }
  jpeg_create_decompress(&info);
  info.progress = &progress;
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  // Checks the size from the header before jpeg_start_decompress, so an oversized image is refused
  // before libjpeg allocates buffers for it.
  if (static_cast<unsigned long>(info.image_width) * info.image_height > kMaxThumbnailPixels) {
    jpeg_destroy_decompress(&info);
    return kBadThumbnail;
  }
  // Four-component streams are kept as CMYK, so the conversion loop in DecodeJpegThumbnail
  // receives four samples per pixel.
  if (info.num_components == 4) info.out_color_space = JCS_CMYK;
  jpeg_start_decompress(&info);
  const unsigned width = info.output_width, height = info.output_height, components = info.output_components;
  // Rechecks the output dimensions after start_decompress. It accepts only the 1, 3 and 4
  // components that DecodeJpegThumbnail converts.
  if ((components != 1 && components != 3 && components != 4) ||
      static_cast<unsigned long>(width) * height > kMaxThumbnailPixels) {
    jpeg_destroy_decompress(&info);
    return kBadThumbnail;
  }
  const std::size_t stride = static_cast<std::size_t>(width) * components;
  image->samples = static_cast<unsigned char*>(std::malloc(stride * height + 1));
  if (!image->samples) {
    jpeg_destroy_decompress(&info);
    return kOutOfMemory;
  }
  // Reads one scanline per call. Each row pointer is computed from output_scanline, so the rows
  // land top to bottom, stride bytes apart.
  while (info.output_scanline < height) {
    JSAMPROW row = image->samples + static_cast<std::size_t>(info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  image->width = width;
  image->height = height;
  image->components = components;
  // The Adobe flag is copied before jpeg_destroy_decompress releases the decoder state.
  image->adobe = info.saw_Adobe_marker;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return kOk;
}

// Resizes the alpha-channel records to the largest count any of their resources gives.
void EnsureAlphaChannels(Context& context, std::size_t count) {
  // Example: with channelCount 5 and two alpha names, alphaChannelCount becomes 2 and
  // colorChannelCount becomes 3. If the alpha count exceeds channelCount, colorChannelCount is
  // floored at 0. The vector only grows, so a resource with fewer entries keeps the larger count
  // set earlier.
  count = std::min(count, kMaxAlphaChannels);
  if (count > context.alphaChannels.size()) context.alphaChannels.resize(count);
  context.hasAlphaInfo = true;
  context.alphaChannelCount = static_cast<std::uint16_t>(context.alphaChannels.size());
  context.colorChannelCount =
      context.channelCount > context.alphaChannelCount ? context.channelCount - context.alphaChannelCount : 0;
}

// A flag stored as one byte by some writers and as two by others.
std::uint16_t ReadFlag(ByteReader& data) { return data.Remaining() >= 2 ? data.ReadU16() : data.ReadU8(); }

// Reads the 28-byte thumbnail header: format, width and height, then 16 skipped bytes. The rest of
// the resource is the compressed image. A decoding failure is returned, and ReadImageResources
// then stops reading the section with that status.
int ReadThumbnail(Context& context, ByteReader& data) {
  context.thumbnailFormat = data.ReadU32();
  context.thumbnailWidth = data.ReadU32();
  context.thumbnailHeight = data.ReadU32();
  data.Skip(4 + 4 + 4 + 2 + 2);  // row bytes, total size, compressed size, bits per pixel, planes
  if (data.Overrun()) return kShortData;
  if (context.thumbnailFormat == kJpegFormat) return kOk;
  // On success this overwrites thumbnailWidth and thumbnailHeight with the decoded size. On
  // failure those fields keep the header's values.
  const int status = DecodeJpegThumbnail(data.Bytes(data.Remaining()), context.thumbnail, context.thumbnailWidth,
                                         context.thumbnailHeight);
  context.hasThumbnail = status == kOk;
  return status;
}

int ReadResource(Context& context, std::uint16_t id, ByteReader& data) {
  switch (id) {
    case kResolutionInfo:
      context.hasResolution = true;
      // The resolution is 16.16 fixed point. For example, 0x00480000 / 65536 gives 72.0.
      context.horizontalResolution = static_cast<float>(data.ReadU32() / 65536.0);
      context.horizontalUnit = data.ReadU16();
      context.widthUnit = data.ReadU16();
      context.verticalResolution = static_cast<float>(data.ReadU32() / 65536.0);
      context.verticalUnit = data.ReadU16();
      context.heightUnit = data.ReadU16();
      break;
    // Pascal strings are read until the resource ends, and each fills the name of the alpha
    // channel at the same position. Names past the clamped count are dropped.
    case kAlphaNames: {
      std::vector<std::string> names;
      while (!data.AtEnd()) names.push_back(ReadPascalString(data));
      EnsureAlphaChannels(context, names.size());
      for (std::size_t i = 0; i < names.size() && i < context.alphaChannels.size(); ++i)
        context.alphaChannels[i].name = std::move(names[i]);
      break;
    }
    case kDisplayInfo:
      context.hasDisplayInfo = true;
      context.displayColor = ReadColor(data);
      context.displayOpacity = data.ReadU16();
      context.displayKind = data.ReadU8();
      break;
    case kCaption: context.caption = ReadPascalString(data); break;
    case kTargetLayer: context.targetLayer = data.ReadU16(); break;
    case kLayerGroups:
      // One uint16_t per two bytes. A trailing odd byte is not read.
      context.layerGroups.resize(data.Size() / 2);
      for (std::uint16_t& group : context.layerGroups) group = data.ReadU16();
      break;
    case kThumbnailOld:
    case kThumbnail: return ReadThumbnail(context, data);
    case kRightsFlag: context.rightsFlag = ReadFlag(data); break;
    case kGlobalAngle: context.globalAngle = data.ReadI32(); break;
    case kEffectsVisible: context.effectsVisible = ReadFlag(data); break;
    case kUnicodeAlphaNames: {
      std::vector<std::u16string> names;
      while (data.Remaining() >= 4) names.push_back(ReadUnicodeString(data));
      EnsureAlphaChannels(context, names.size());
      for (std::size_t i = 0; i < names.size() && i < context.alphaChannels.size(); ++i)
        context.alphaChannels[i].unicodeName = std::move(names[i]);
      break;
    }
    case kIndexedColorCount:
      context.hasIndexedColorCount = true;
      context.indexedColorCount = data.ReadU16();
      break;
    case kTransparentIndex:
      context.hasTransparentIndex = true;
      context.transparentIndex = data.ReadU16();
      break;
    case kGlobalAltitude: context.globalAltitude = data.ReadI32(); break;
    case kAlphaIdentifiers: {
      // One uint32_t identifier per four bytes. Any remainder is ignored.
      const std::size_t count = data.Size() / 4;
      EnsureAlphaChannels(context, count);
      for (std::size_t i = 0; i < count && i < context.alphaChannels.size(); ++i)
        context.alphaChannels[i].identifier = data.ReadU32();
      break;
    }
    case kVersionInfo:
      context.hasVersionInfo = true;
      context.version = data.ReadU32();
      context.hasRealMergedData = data.ReadU8();
      context.writerName = ReadUnicodeString(data);
      context.readerName = ReadUnicodeString(data);
      context.fileVersion = data.ReadU32();
      break;
    // Unknown ids are accepted and their data is ignored.
    default: break;
  }
  return kOk;
}

// Which resources a load mode keeps; the others are skipped by length.
bool Keeps(int mode, std::uint16_t id) {
  switch (mode) {
    // Mode table: either everything except the thumbnails, only the three alpha-channel resources,
    // only the thumbnails, or nothing at all. Any other mode keeps every resource.
    case kLoadNoThumbnail: return id != kThumbnailOld && id != kThumbnail;
    case kLoadAlphaChannels: return id == kAlphaNames || id == kUnicodeAlphaNames || id == kAlphaIdentifiers;
    case kLoadThumbnail: return id == kThumbnailOld || id == kThumbnail;
    case kLoadResources1058: return false;  // only 1058 and 1059, which nothing reads
    default: return true;
  }
}

}  // namespace

// On failure, pixels, width and height are left untouched. On success, pixels holds width × height
// opaque 0xAARRGGBB values, rows top to bottom.
int DecodeJpegThumbnail(std::span<const std::uint8_t> jpeg, std::vector<std::uint32_t>& pixels, std::uint32_t& width,
                        std::uint32_t& height) {
  JpegImage image{};
  const int status = DecodeJpeg(jpeg.data(), static_cast<unsigned long>(jpeg.size()), &image);
  if (status != kOk) return status;
  // Owned from here on: the C part is done.
  std::unique_ptr<unsigned char, decltype(&std::free)> samples(image.samples, &std::free);
  width = image.width;
  height = image.height;
  pixels.resize(static_cast<std::size_t>(width) * height);
  const unsigned char* in = samples.get();
  for (std::uint32_t& pixel : pixels) {
    std::uint32_t r, g, b;
    if (image.components == 1) {
      r = g = b = in[0];
    } else if (image.components == 3) {
      r = in[0], g = in[1], b = in[2];
    } else {
      // CMYK: with Adobe's marker the samples are stored inverted.
      const std::uint32_t c = in[0], m = in[1], y = in[2], k = in[3];
      if (image.adobe) {
        // With the Adobe marker a sample of 255 means no ink. For example, c = k = 255 gives r =
        // 255 (white), while in the other branch c = k = 0 gives r = 255.
        r = c * k / 255, g = m * k / 255, b = y * k / 255;
      } else {
        r = (255 - c) * (255 - k) / 255, g = (255 - m) * (255 - k) / 255, b = (255 - y) * (255 - k) / 255;
      }
    }
    // Alpha is always 0xFF because a JPEG carries no transparency.
    pixel = 0xFF000000u | r << 16 | g << 8 | b;
    in += image.components;
  }
  return kOk;
}

// Walks the length-prefixed section of 8BIM blocks. Each block is an id, a name, a size and its
// data, and each one read goes through ReadResource. A length of zero or less means an empty
// section: it returns kOk without setting the global-light defaults.
int ReadImageResources(Context& context, ByteReader& reader) {
  const std::int32_t length = reader.ReadI32();
  if (reader.Overrun()) return kShortData;
  if (length <= 0) return kOk;
  ByteReader section = reader.Sub(static_cast<std::uint32_t>(length));
  if (reader.Overrun()) return kShortData;
  context.globalAngle = context.globalAltitude = kDefaultGlobalLight;
  while (!section.AtEnd()) {
    // A missing signature ends the walk with kBadResource, since the following block boundaries
    // can no longer be found.
    if (section.ReadKey() != Key("8BIM")) return kBadResource;
    const std::uint16_t id = section.ReadU16();
    // The resource name is read and discarded.
    ReadPascalString(section, 2);
    const std::uint32_t size = section.ReadU32();
    ByteReader data = section.Sub(size);
    if (section.Overrun()) return kShortData;
    // Data is padded to even; the last resource may go without its padding byte.
    if (size % 2 && !section.AtEnd()) section.Skip(1);
    if (!Keeps(context.loadMode, id)) continue;
    const int status = ReadResource(context, id, data);
    if (status != kOk) return status;
    // A resource whose fields run past its own data gives kShortData, even when ReadResource
    // returned kOk.
    if (data.Overrun()) return kShortData;
  }
  return kOk;
}

}  // namespace psd
