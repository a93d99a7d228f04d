/*
 * Load checks a DDS file's magic, header sizes, image size and pixel format, counts the mip levels
 * whose bytes the payload holds whole, and keeps the stream for the copies. CopyToSurface reads
 * level 0 and CopyLevel each later level in order, with mNextLevel keeping the reads in the
 * stream's front-to-back order. Stored 32-bit pixels are reordered to A8R8G8B8 unless they already
 * are. DXT blocks are copied as they are, or decoded one row of blocks at a time when the surface
 * is A8R8G8B8. Level 0 also sets a hit-test bit for each pixel whose alpha is above kMaskAlpha.
 */
#include "Core/Render/ImageDataDDS.h"

#include <algorithm>
#include <cstring>

#include "Core/Base/LogStatement.h"
#include "Core/Base/Stream.h"
#include "Platform/Gpu/Dxt.h"

namespace render {

namespace {

// The four bytes 'DDS ' that open the file; the offsets below count from after them.
constexpr std::uint32_t kMagicSize = 4;
// Offsets in the header that follows the magic.
constexpr std::size_t kSizeAt = 0;
constexpr std::size_t kHeightAt = 8;
constexpr std::size_t kWidthAt = 12;
constexpr std::size_t kMipCountAt = 24;
// The pixel-format block; its own size field must equal kPixelFormatSize, and the flags, code, bit
// count and masks lie inside it.
constexpr std::size_t kPixelFormatAt = 72;
constexpr std::size_t kFlagsAt = 76;
constexpr std::size_t kFourCcAt = 80;
constexpr std::size_t kBitCountAt = 84;
constexpr std::size_t kMasksAt = 88;  // red, green, blue, alpha
// Marks an absent alpha channel in the channel table; stored bytes are numbered 0 to 3, so it
// never clashes with one.
constexpr std::uint8_t kNoAlpha = 4;
// Alpha above this counts for hit tests.
constexpr std::uint8_t kMaskAlpha = 10;

// Logs the reason and returns QS_FAIL, so callers can return it directly.
QSResultEnum RefuseDds(const wchar_t* why) {
  QS_LOG(L"DDS image refused: %s\n") << why;
  return QS_FAIL;
}

// Only called for a stored DXT kind; anything other than DXT1 and DXT3 is taken as DXT5.
gpu::Format BlockFormat(ImageData::Kind kind) {
  switch (kind) {
    case ImageData::KindDxt1: return gpu::Format::Dxt1;
    case ImageData::KindDxt3: return gpu::Format::Dxt3;
    default: return gpu::Format::Dxt5;
  }
}

std::uint32_t BlockBytes(ImageData::Kind kind) { return kind == ImageData::KindDxt1 ? 8 : 16; }

// The byte that a channel mask covers, or -1 unless it is one whole byte.
int MaskByte(std::uint32_t mask) {
  // Example: 0x00FF0000 equals 0xFF << 16 and gives byte 2; 0x00FFFF00 matches no shift and gives
  // -1.
  for (int byte = 0; byte < 4; ++byte) {
    if (mask == 0xFFu << (8 * byte)) return byte;
  }
  return -1;
}

// Alpha, red, green and blue bytes of the masks (red, green, blue, alpha as the file lists
// them); false unless each is a whole byte of its own (alpha may be absent).
bool ChannelBytes(const std::uint8_t* masks, std::array<std::uint8_t, 4>& out) {
  // The file lists the masks red, green, blue, alpha at offsets 0, 4, 8, 12; the output is in
  // alpha, red, green, blue order.
  const std::uint32_t alphaMask = base::LoadU32Le(masks + 12);
  const int bytes[4] = {alphaMask == 0 ? kNoAlpha : MaskByte(alphaMask), MaskByte(base::LoadU32Le(masks)),
                        MaskByte(base::LoadU32Le(masks + 4)), MaskByte(base::LoadU32Le(masks + 8))};
  for (int i = 0; i < 4; ++i) {
    // A zero or partial colour mask fails here, and a byte claimed by an earlier channel fails the
    // inner check, so the four entries are distinct.
    if (bytes[i] < 0) return false;
    for (int j = 0; j < i; ++j) {
      if (bytes[i] == bytes[j]) return false;
    }
    out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bytes[i]);
  }
  return true;
}

void SetMaskBit(std::uint8_t* alphaMask, std::uint64_t bit, std::uint8_t alpha) {
  // Counts bits from the low bit of each byte and only ever sets them, so it relies on the caller
  // having zeroed the mask.
  alphaMask[bit >> 3] |= static_cast<std::uint8_t>((alpha > kMaskAlpha) << (bit & 7));
}

}  // namespace

QSResultEnum ImageDataDDS::Load(base::Stream& stream, const std::wstring&) {
  // Cleared first so a failed Load leaves no stream for the copies; it is set again only once
  // every check has passed.
  mStream = nullptr;
  std::array<std::uint8_t, kMagicSize + kHeaderSize> bytes;
  if (stream.Read(bytes.data(), kMagicSize) != kMagicSize || bytes[0] != 'D' || bytes[1] != 'D' ||
      bytes[2] != 'S' || bytes[3] != ' ') {
    return RefuseDds(L"no DDS magic");
  }
  const std::uint8_t* header = bytes.data() + kMagicSize;
  if (stream.Read(bytes.data() + kMagicSize, kHeaderSize) != kHeaderSize) return RefuseDds(L"short header");
  // Both fixed sizes must match, or the offsets used below would not fit the file.
  if (base::LoadU32Le(header + kSizeAt) != kHeaderSize ||
      base::LoadU32Le(header + kPixelFormatAt) != kPixelFormatSize) {
    return RefuseDds(L"unknown header size");
  }
  const std::uint32_t width = base::LoadU32Le(header + kWidthAt);
  const std::uint32_t height = base::LoadU32Le(header + kHeightAt);
  // Zero and oversized dimensions are refused before any level size is computed from them.
  if (width == 0 || height == 0 || width > kMaxImageSize || height > kMaxImageSize) {
    QS_LOG(L"DDS image refused: size %d x %d\n") << width << height;
    return QS_FAIL;
  }

  const std::uint32_t flags = base::LoadU32Le(header + kFlagsAt);
  Kind stored = KindArgb;
  // DXT files never use this table; the RGB branch overwrites it.
  std::array<std::uint8_t, 4> channels = {3, 2, 1, 0};
  if (flags & kFourCcFlag) {
    const std::uint8_t* code = header + kFourCcAt;
    if (code[0] != 'D' || code[1] != 'X' || code[2] != 'T') return RefuseDds(L"unknown four-character code");
    switch (code[3]) {
      case '1': stored = KindDxt1; break;
      case '3': stored = KindDxt3; break;
      case '5': stored = KindDxt5; break;
      default: return RefuseDds(L"unknown four-character code");
    }
  } else {
    if (!(flags & kRgbFlag)) return RefuseDds(L"neither a four-character code nor RGB pixels");
    const std::uint32_t bitCount = base::LoadU32Le(header + kBitCountAt);
    if (bitCount != 32) {
      QS_LOG(L"DDS image refused: %d-bit pixels; only 32-bit ones are read\n") << bitCount;
      return QS_FAIL;
    }
    if (!ChannelBytes(header + kMasksAt, channels)) return RefuseDds(L"32-bit pixels whose channels are not whole bytes");
  }

  mWidth = width;
  mHeight = height;
  mStored = stored;
  mChannelBytes = channels;
  // A device makes DXT textures of whole blocks only.
  mKind = stored != KindArgb && (width % 4 == 0 && height % 4 == 0) ? stored : KindArgb;
  mBytesPerPixel = 4;
  mNextLevel = 0;
  const std::uint32_t size = stream.GetSize();
  // Bytes after magic and header; a file no longer than them gives 0, which fails the level count
  // below.
  mPayloadSize = size > kMagicSize + kHeaderSize ? size - (kMagicSize + kHeaderSize) : 0;

  // The levels the file declares, as far as the chain goes and the payload holds them
  // whole; level 0 must be there.
  std::uint32_t chain = 1;
  while ((std::max(width, height) >> chain) != 0) ++chain;
  const std::uint32_t declared = base::LoadU32Le(header + kMipCountAt);
  // Example: a 256 × 64 image has a chain of 9 levels, 256 down to 1; a declared 0 becomes 1 and a
  // declared 20 becomes 9.
  const std::uint32_t wanted = std::clamp(declared, 1u, chain);
  // A level is taken only when all its bytes fit in what remains, so a truncated file keeps its
  // leading whole levels.
  std::uint64_t remaining = mPayloadSize;
  std::uint32_t levels = 0;
  while (levels < wanted && StoredLevelBytes(levels) <= remaining) remaining -= StoredLevelBytes(levels++);
  if (levels == 0) return RefuseDds(L"payload shorter than its image");
  // Logged but accepted, including a declared count above the chain; a declared 0 logs nothing.
  if (levels < declared) {
    QS_LOG(L"DDS image: %d mip levels declared, the first %d taken\n") << declared << levels;
  }
  mMipLevels = levels;
  mStream = &stream;
  return QS_OK;
}

std::uint64_t ImageDataDDS::StoredLevelBytes(std::uint32_t level) const {
  const std::uint64_t width = GetLevelWidth(level), height = GetLevelHeight(level);
  // Uses the stored kind, not the surface's: a 6 × 6 DXT1 level holds 2 × 2 blocks of 8 bytes, 32
  // bytes, even when decoded.
  if (mStored == KindArgb) return width * height * 4;
  return (width + 3) / 4 * ((height + 3) / 4) * BlockBytes(mStored);
}

QSResultEnum ImageDataDDS::CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) {
  // Level 0 is readable only before any other read since Load, as the stream moves past it.
  if (mNextLevel != 0) return QS_FAIL;
  return ReadLevel(0, pitch, destination, alphaMask);
}

QSResultEnum ImageDataDDS::CopyLevel(std::uint32_t level, std::uint32_t pitch, std::uint8_t* destination) {
  // The stream holds the levels one after another.
  if (level == 0 || level != mNextLevel || level >= mMipLevels) return QS_FAIL;
  return ReadLevel(level, pitch, destination, nullptr);
}

QSResultEnum ImageDataDDS::ReadLevel(std::uint32_t level, std::uint32_t pitch, std::uint8_t* destination,
                                     std::uint8_t* alphaMask) {
  // The row checked is the surface's, which is width × 4 for a DXT file decoded to A8R8G8B8.
  if (!mStream || pitch < GetRowBytes(level)) return QS_FAIL;
  const QSResultEnum result = mStored == KindArgb ? ReadPixels(level, pitch, destination, alphaMask)
                                                  : ReadBlocks(level, pitch, destination, alphaMask);
  // A failed read leaves mNextLevel at this level, so no later level is accepted.
  if (result == QS_OK) mNextLevel = level + 1;
  return result;
}

QSResultEnum ImageDataDDS::ReadPixels(std::uint32_t level, std::uint32_t pitch, std::uint8_t* destination,
                                      std::uint8_t* alphaMask) {
  const std::uint32_t width = GetLevelWidth(level), height = GetLevelHeight(level);
  const std::uint32_t rowBytes = width * 4;
  const auto [a, r, g, b] = mChannelBytes;
  // Already A8R8G8B8: rows are copied with no per-pixel pass.
  const bool asStored = a == 3 && r == 2 && g == 1 && b == 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* line = destination + std::size_t{y} * pitch;
    if (mStream->Read(line, rowBytes) != rowBytes) return RefuseDds(L"payload ends early");
    if (!asStored) {
      for (std::uint8_t* pixel = line; pixel != line + rowBytes; pixel += 4) {
        // Gathers the channels from their stored bytes into B, G, R, A before writing back, since
        // the pixel is overwritten in place.
        const std::uint8_t argb[4] = {pixel[b], pixel[g], pixel[r], a == kNoAlpha ? std::uint8_t{255} : pixel[a]};
        std::memcpy(pixel, argb, 4);
      }
    }
    if (alphaMask) {
      // Pixel x of this row is bit x + y × width.
      const std::uint64_t first = std::uint64_t{y} * width;
      for (std::uint32_t x = 0; x < width; ++x) SetMaskBit(alphaMask, first + x, line[4 * x + 3]);
    }
  }
  return QS_OK;
}

QSResultEnum ImageDataDDS::ReadBlocks(std::uint32_t level, std::uint32_t pitch, std::uint8_t* destination,
                                      std::uint8_t* alphaMask) {
  const std::uint32_t width = GetLevelWidth(level), height = GetLevelHeight(level);
  const gpu::Format format = BlockFormat(mStored);
  const std::uint32_t blockBytes = BlockBytes(mStored);
  const std::uint32_t blockRowBytes = (width + 3) / 4 * blockBytes;
  const std::uint32_t blockRows = (height + 3) / 4;
  // Set for DXT files whose surface fell back to A8R8G8B8; the scratch buffers hold one row of
  // blocks and its decoded pixels.
  const bool decode = mKind == KindArgb;
  if (decode) {
    mBlockRow.resize(blockRowBytes);
    mDecoded.resize(std::size_t{width} * 4);
  }
  for (std::uint32_t row = 0; row < blockRows; ++row) {
    const std::uint32_t top = row * 4;
    if (!decode) {
      // Undecoded, each surface row takes one row of blocks straight from the stream.
      std::uint8_t* line = destination + std::size_t{row} * pitch;
      if (mStream->Read(line, blockRowBytes) != blockRowBytes) return RefuseDds(L"payload ends early");
      if (!alphaMask) continue;
      // Example: width 10 gives blocks 0, 1 and 2; the last covers pixels 8 and 9 only.
      for (std::uint32_t bx = 0; bx * 4 < width; ++bx) {
        std::uint8_t alpha[16];
        // The 16 alpha values come row by row, four per pixel row of the block.
        gpu::DecodeDxtAlpha(format, line + std::size_t{bx} * blockBytes, alpha);
        // Blocks past the right or bottom edge cover pixels that are not in the image.
        for (std::uint32_t j = 0; j < 4 && top + j < height; ++j) {
          for (std::uint32_t i = 0; i < 4 && bx * 4 + i < width; ++i) {
            SetMaskBit(alphaMask, std::uint64_t{top + j} * width + bx * 4 + i, alpha[j * 4 + i]);
          }
        }
      }
      continue;
    }
    if (mStream->Read(mBlockRow.data(), blockRowBytes) != blockRowBytes) return RefuseDds(L"payload ends early");
    // The last row of blocks may cover fewer than 4 image rows: height 10 gives 2 at top 8.
    const std::uint32_t rows = std::min(4u, height - top);
    gpu::DecodeDxt(format, mBlockRow.data(), width, rows, mDecoded.data());
    for (std::uint32_t j = 0; j < rows; ++j) {
      const std::uint32_t* pixels = mDecoded.data() + std::size_t{j} * width;
      // Only the image's width is copied, not the padded width of the blocks.
      std::memcpy(destination + std::size_t{top + j} * pitch, pixels, std::size_t{width} * 4);
      if (!alphaMask) continue;
      const std::uint64_t first = std::uint64_t{top + j} * width;
      for (std::uint32_t x = 0; x < width; ++x) {
        SetMaskBit(alphaMask, first + x, static_cast<std::uint8_t>(pixels[x] >> 24));
      }
    }
  }
  return QS_OK;
}

}  // namespace render
