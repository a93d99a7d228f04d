#pragma once
// The Photoshop document reader: a document (format version 1) becomes a Context with its
// header values, palette, image resources, layer records with decoded 0xAARRGGBB pixels,
// patterns and merged image. Every operation returns a status: 0, or a negative code. The
// whole file is mapped into memory and parsed through bounded readers; nothing it contains
// (sizes, counts, offsets) is trusted.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace psd {

// Leaves new elements uninitialised: pixel buffers are written whole by the composition, so
// a zero fill first would only cost a pass over memory.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// 0xAARRGGBB pixels, rows top to bottom. Equal to a plain list of the same values.
using Pixels = std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>>;
inline bool operator==(const Pixels& a, const std::vector<std::uint32_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Statuses.
enum : int {
  kOk = 0,
  kNoOutput = -1,         // no out pointer, or a null context to free
  kCannotOpen = -2,       // no path, or the file cannot be opened
  kOutOfMemory = -4,
  kShortData = -5,        // empty file, or fewer bytes than a block needs (an over-read)
  kTooLarge = -6,         // a dimension above kMaxDimension
  kBadDepth = -18,        // depth other than 1, 8 or 16
  kBadColorMode = -19,    // colour mode of the header or a pattern
  kBadCompression = -20,
  kTooFewBlendingRanges = -56,
  kZlibError = -101,
  kBadFileSignature = -200,  // not "8BPS"
  kBadFileVersion = -201,    // not 1
  kBadResource = -400,       // an image resource without "8BIM"
  kBadThumbnail = -401,      // the JPEG thumbnail cannot be decoded
  kBadBlendSignature = -500,  // a layer record or effect record without "8BIM" before its blend key
  kBadTaggedBlock = -528,     // a tagged block without "8BIM"
  kBadSectionDivider = -529,  // a section divider without "8BIM"
  // -503 .. -527, -530, -531: adjustment, fill, effect and pattern blocks (PsdBlocks.h)
};

// Widths and heights beyond this are refused: no real document has them, and they would
// ask for gigabytes.
inline constexpr std::uint32_t kMaxDimension = 30000;

enum ColorMode : std::uint16_t {
  kBitmap = 0,
  kGrayscale = 1,
  kIndexed = 2,
  kRgb = 3,
  kCmyk = 4,
  kMultichannel = 7,
  kDuotone = 8,
  kLab = 9,
};

// Layer record types.
enum LayerType : std::int32_t { kImageLayer = 0, kGroupEnd = 1, kGroupStart = 2 };

// Load modes; the system uses kLoadAll.
enum LoadMode : int {
  kLoadAll = 0,
  kLoadHeader = 1,
  kLoadNoThumbnail = 2,
  kLoadAlphaChannels = 3,
  kLoadThumbnail = 4,
  kLoadResources1058 = 5,
};

struct ChannelInfo {
  std::int16_t id = 0;  // 0.. colour, -1 transparency, -2 user mask
  std::uint32_t length = 0;  // including the 2-byte compression code
  bool blendingRestricted = false;
};

struct AlphaChannelInfo {
  std::string name;
  std::u16string unicodeName;
  std::uint32_t identifier = 0;
  std::vector<std::uint8_t> pixels;  // width × height
};

// Adjustment, fill, type and effects data of a layer (nothing reads more than the kind).
struct LayerItem {
  std::int32_t kind = 0;
};

struct LayerRecord {
  std::int32_t type = kImageLayer;
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::uint32_t width = 0, height = 0;
  std::vector<ChannelInfo> channels;
  std::int32_t blendMode = 0;
  std::uint8_t opacity = 255;
  std::uint8_t clipping = 0;
  std::uint8_t transparencyProtected = 0, visible = 1, obsolete = 0, pixelDataIrrelevant = 0;
  std::int32_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
  std::uint32_t maskWidth = 0, maskHeight = 0;
  std::uint8_t maskDefaultColor = 255;
  std::uint8_t maskPositionRelative = 0, maskDisabled = 1, invertMask = 0;
  std::vector<std::uint8_t> maskPixels;
  std::array<std::uint16_t, 4> greyBlendingRanges{};
  std::array<std::vector<std::uint16_t>, 4> channelRanges;  // source black/white, destination black/white
  std::string name;  // the short-string name, as stored (up to 255 bytes)
  Pixels pixels;  // width × height
  std::vector<LayerItem> items;  // at most kMaxLayerItems
  std::uint8_t adjustment = 0;
  std::uint8_t fillOpacity = 255;
  std::u16string unicodeName;
  std::uint32_t nameSourceId = 0, layerId = 0, layerVersion = 0;
  std::uint8_t blendClippedElements = 1, blendInteriorElements = 0, knockout = 0;
  std::uint8_t transparencyProtection = 0, compositeProtection = 0, positionProtection = 0;
  std::uint32_t sheetColor = 0;
  std::int32_t referenceX = 0, referenceY = 0;
  std::uint8_t transparencyShapes = 1, layerMaskHidesEffects = 0, vectorMaskHidesEffects = 0;
  std::int32_t sectionType = 0;
  std::int32_t sectionBlendMode = 23;  // pass through
  std::int32_t enclosingGroup = -1;    // index of the group-start record, -1 for none
};

inline constexpr std::size_t kMaxLayerItems = 20;

struct Pattern {
  std::uint16_t imageMode = 0;
  std::uint16_t height = 0, width = 0;
  std::u16string name;
  std::string identifier;
  std::vector<std::uint32_t> palette;
  Pixels pixels;
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
};

struct Context {
  int loadMode = kLoadAll;
  // header
  std::uint32_t width = 0, height = 0;
  std::uint16_t channelCount = 0;
  std::uint16_t depth = 0;  // 1, 8 or 16
  std::uint16_t colorMode = 0;
  std::uint16_t colorChannelCount = 0;
  // colour-mode data
  std::vector<std::uint32_t> palette;
  // resources
  std::string caption;
  bool hasResolution = false;
  float horizontalResolution = 0, verticalResolution = 0;
  std::uint16_t horizontalUnit = 0, widthUnit = 0, verticalUnit = 0, heightUnit = 0;
  bool hasDisplayInfo = false;
  std::uint32_t displayColor = 0;
  std::uint16_t displayOpacity = 0;
  std::uint8_t displayKind = 0;
  bool hasAlphaInfo = false;
  std::uint16_t alphaChannelCount = 0;
  std::vector<AlphaChannelInfo> alphaChannels;
  std::uint16_t targetLayer = 0;
  std::vector<std::uint16_t> layerGroups;
  bool hasThumbnail = false;
  std::uint32_t thumbnailFormat = 0, thumbnailWidth = 0, thumbnailHeight = 0;
  std::vector<std::uint32_t> thumbnail;  // decoded pixels
  bool hasVersionInfo = false;
  std::uint32_t version = 0, fileVersion = 0;
  std::uint8_t hasRealMergedData = 0;
  std::u16string writerName, readerName;
  std::uint16_t rightsFlag = 0;
  std::int32_t globalAngle = 0, globalAltitude = 0;
  std::uint16_t effectsVisible = 0;
  bool hasIndexedColorCount = false;
  std::uint16_t indexedColorCount = 0;
  bool hasTransparentIndex = false;
  std::uint16_t transparentIndex = 0;
  // patterns
  std::vector<Pattern> patterns;
  // layers, bottom first
  std::vector<LayerRecord> layers;
  std::uint32_t maskOverlayColor = 0;
  std::uint16_t maskOpacity = 0;
  std::uint8_t maskKind = 0;
  // merged image
  Pixels merged;
};

// Loads the document at `path` (UTF-8) with kLoadAll.
int LoadImage(std::unique_ptr<Context>& context, const std::string& path);
// On failure everything is freed and `context` is null.
int LoadImageEx(const std::string& path, std::unique_ptr<Context>& context, int mode);
// The same from bytes in memory.
int LoadImageFromMemory(std::span<const std::uint8_t> bytes, std::unique_ptr<Context>& context, int mode);
// Frees the context; kNoOutput for a null one.
int FreeImage(std::unique_ptr<Context>& context);

}  // namespace psd
