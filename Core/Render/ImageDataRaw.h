#pragma once

#include "Core/Base/ImageInfo.h"
#include "Core/Render/ImageData.h"

namespace render {

// Raw pixels of a layered image: width × height little-endian u32 ARGB values, row by row,
// the size given by the entry's rectangle.
class ImageDataRaw final : public ImageData {
 public:
  explicit ImageDataRaw(const base::ImageInfo& info) : mInfo(info) {}

  // Fails when the rectangle is empty or larger than the stream holds.
  QSResultEnum Load(base::Stream& stream, const std::wstring& extension) override;
  QSResultEnum CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) override;

 private:
  base::ImageInfo mInfo;
  base::Stream* mStream = nullptr;
};

}  // namespace render
