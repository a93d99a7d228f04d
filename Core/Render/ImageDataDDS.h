#pragma once

#include <array>
#include <vector>

#include "Core/Render/ImageData.h"

namespace render {

// A DirectDraw Surface file: DXT1, DXT3, DXT5 or uncompressed 32-bit pixels, with the mip
// levels the file holds. DXT blocks and A8R8G8B8 pixels go to the device unchanged and the
// alpha mask is decoded from them. DXT images whose width or height is no multiple of 4 are
// decoded to A8R8G8B8, since a device takes no DXT texture of such a size; other 32-bit
// layouts of whole-byte channels become A8R8G8B8, alpha 255 where the file has none.
class ImageDataDDS final : public ImageData {
 public:
  // Header sizes and the pixel-format bits the reader checks.
  static constexpr std::uint32_t kHeaderSize = 124;
  static constexpr std::uint32_t kPixelFormatSize = 32;
  static constexpr std::uint32_t kFourCcFlag = 0x4;
  static constexpr std::uint32_t kRgbFlag = 0x40;

  QSResultEnum Load(base::Stream& stream, const std::wstring& extension) override;
  QSResultEnum CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) override;
  QSResultEnum CopyLevel(std::uint32_t level, std::uint32_t pitch, std::uint8_t* destination) override;

  // The layout of the file's pixels, which the surface's kind may differ from.
  Kind GetStoredKind() const { return mStored; }

 private:
  // Bytes the file holds for a level.
  std::uint64_t StoredLevelBytes(std::uint32_t level) const;
  // Reads the next level from the stream into the surface; the mask only for level 0.
  QSResultEnum ReadLevel(std::uint32_t level, std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask);
  QSResultEnum ReadBlocks(std::uint32_t level, std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask);
  QSResultEnum ReadPixels(std::uint32_t level, std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask);

  base::Stream* mStream = nullptr;
  std::uint32_t mPayloadSize = 0;
  Kind mStored = KindArgb;
  std::uint32_t mNextLevel = 0;
  // 32-bit pixels: the byte of each of alpha, red, green, blue in a stored pixel; alpha 4
  // when the file has none. {3, 2, 1, 0} is A8R8G8B8, copied as it is.
  std::array<std::uint8_t, 4> mChannelBytes = {3, 2, 1, 0};
  std::vector<std::uint8_t> mBlockRow;   // one stored row of blocks on its way to be decoded
  std::vector<std::uint32_t> mDecoded;   // its pixels
};

}  // namespace render
