#include "Core/Render/ImageDataDDS.h"

#include <array>

#include "Core/Base/LogStatement.h"
#include "Core/Base/Stream.h"
#include "Platform/Gpu/Dxt.h"

namespace render {

namespace {

constexpr std::uint32_t kMagicSize = 4;
// Offsets in the header that follows the magic.
constexpr std::size_t kSizeAt = 0;
constexpr std::size_t kHeightAt = 8;
constexpr std::size_t kWidthAt = 12;
constexpr std::size_t kPixelFormatAt = 72;
constexpr std::size_t kFlagsAt = 76;
constexpr std::size_t kFourCcAt = 80;
constexpr std::size_t kBitCountAt = 84;
constexpr std::size_t kMasksAt = 88;  // red, green, blue, alpha

QSResultEnum Refuse(const wchar_t* why) {
  QS_LOG(L"DDS image refused: %s\n") << why;
  return QS_FAIL;
}

gpu::Format BlockFormat(ImageData::Kind kind) {
  switch (kind) {
    case ImageData::KindDxt1: return gpu::Format::Dxt1;
    case ImageData::KindDxt3: return gpu::Format::Dxt3;
    default: return gpu::Format::Dxt5;
  }
}

}  // namespace

QSResultEnum ImageDataDDS::Load(base::Stream& stream, const std::wstring&) {
  mStream = nullptr;
  std::array<std::uint8_t, kMagicSize + kHeaderSize> bytes;
  if (stream.Read(bytes.data(), kMagicSize) != kMagicSize || bytes[0] != 'D' || bytes[1] != 'D' ||
      bytes[2] != 'S' || bytes[3] != ' ') {
    return Refuse(L"no DDS magic");
  }
  const std::uint8_t* header = bytes.data() + kMagicSize;
  if (stream.Read(bytes.data() + kMagicSize, kHeaderSize) != kHeaderSize) return Refuse(L"short header");
  if (base::LoadU32Le(header + kSizeAt) != kHeaderSize ||
      base::LoadU32Le(header + kPixelFormatAt) != kPixelFormatSize) {
    return Refuse(L"unknown header size");
  }
  const std::uint32_t width = base::LoadU32Le(header + kWidthAt);
  const std::uint32_t height = base::LoadU32Le(header + kHeightAt);
  if (width == 0 || height == 0 || width > kMaxImageSize || height > kMaxImageSize) {
    QS_LOG(L"DDS image refused: size %d x %d\n") << width << height;
    return QS_FAIL;
  }

  const std::uint32_t flags = base::LoadU32Le(header + kFlagsAt);
  Kind kind = KindArgb;
  if (flags & kFourCcFlag) {
    const std::uint8_t* code = header + kFourCcAt;
    if (code[0] != 'D' || code[1] != 'X' || code[2] != 'T') return Refuse(L"unknown four-character code");
    switch (code[3]) {
      case '1': kind = KindDxt1; break;
      case '3': kind = KindDxt3; break;
      case '5': kind = KindDxt5; break;
      default: return Refuse(L"unknown four-character code");
    }
  } else {
    // Uncompressed pixels go to the device as they are: only A8R8G8B8 can.
    const std::uint8_t* masks = header + kMasksAt;
    if (!(flags & kRgbFlag) || base::LoadU32Le(header + kBitCountAt) != 32 ||
        base::LoadU32Le(masks) != 0x00FF0000u || base::LoadU32Le(masks + 4) != 0x0000FF00u ||
        base::LoadU32Le(masks + 8) != 0x000000FFu || base::LoadU32Le(masks + 12) != 0xFF000000u) {
      return Refuse(L"pixel layout other than DXT1, DXT3, DXT5 or A8R8G8B8");
    }
  }

  mWidth = width;
  mHeight = height;
  mKind = kind;
  mBytesPerPixel = 4;
  mMipLevels = 1;
  // Level 0 must be whole before a texture is made for it.
  const std::uint32_t size = stream.GetSize();
  mPayloadSize = size > kMagicSize + kHeaderSize ? size - (kMagicSize + kHeaderSize) : 0;
  if (std::uint64_t{GetRowBytes()} * GetSurfaceRows() > mPayloadSize) return Refuse(L"payload shorter than its image");
  mStream = &stream;
  return QS_OK;
}

QSResultEnum ImageDataDDS::CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) {
  const std::uint32_t rowBytes = GetRowBytes();
  if (!mStream || pitch < rowBytes) return QS_FAIL;
  const std::uint32_t rows = GetSurfaceRows();
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::uint8_t* line = destination + std::size_t{row} * pitch;
    if (mStream->Read(line, rowBytes) != rowBytes) return Refuse(L"payload ends early");
    if (mKind == KindArgb) {
      // Pixel x of this row is bit x + row × width.
      std::uint64_t bit = std::uint64_t{row} * mWidth;
      for (std::uint32_t x = 0; x < mWidth; ++x, ++bit) {
        alphaMask[bit >> 3] |= static_cast<std::uint8_t>((line[4 * x + 3] > 10) << (bit & 7));
      }
      continue;
    }
    const gpu::Format format = BlockFormat(mKind);
    const std::uint32_t blockBytes = mKind == KindDxt1 ? 8 : 16;
    for (std::uint32_t bx = 0; bx * 4 < mWidth; ++bx) {
      std::uint8_t alpha[16];
      gpu::DecodeDxtAlpha(format, line + std::size_t{bx} * blockBytes, alpha);
      // Blocks past the right or bottom edge cover pixels that are not in the image.
      for (std::uint32_t j = 0; j < 4 && row * 4 + j < mHeight; ++j) {
        for (std::uint32_t i = 0; i < 4 && bx * 4 + i < mWidth; ++i) {
          const std::uint64_t bit = std::uint64_t{row * 4 + j} * mWidth + bx * 4 + i;
          alphaMask[bit >> 3] |= static_cast<std::uint8_t>((alpha[j * 4 + i] > 10) << (bit & 7));
        }
      }
    }
  }
  return QS_OK;
}

}  // namespace render
