#pragma once

#include "Core/Render/ImageData.h"

namespace render {

// A DirectDraw Surface file: DXT1, DXT3, DXT5 or uncompressed A8R8G8B8. The texture gets
// level 0 only (further levels are skipped); the pixels go to the device unchanged and the
// alpha mask is decoded from them.
class ImageDataDDS final : public ImageData {
 public:
  // Header sizes and the pixel-format bits the reader checks.
  static constexpr std::uint32_t kHeaderSize = 124;
  static constexpr std::uint32_t kPixelFormatSize = 32;
  static constexpr std::uint32_t kFourCcFlag = 0x4;
  static constexpr std::uint32_t kRgbFlag = 0x40;

  QSResultEnum Load(base::Stream& stream, const std::wstring& extension) override;
  QSResultEnum CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) override;

 private:
  base::Stream* mStream = nullptr;
  std::uint32_t mPayloadSize = 0;
};

}  // namespace render
