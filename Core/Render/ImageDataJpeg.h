#pragma once

#include <vector>

#include "Core/Render/ImageData.h"

namespace render {

// JPEG through libjpeg, which reports damage instead of looping or guessing: a warning from
// it (data that ends early, a bad code) refuses the file rather than filling it with grey.
class ImageDataJpeg final : public ImageData {
 public:
  ImageDataJpeg() = default;

  // Decodes the whole picture; the stream is not needed afterwards.
  QSResultEnum Load(base::Stream& stream, const std::wstring& extension) override;
  // Every pixel is opaque.
  QSResultEnum CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) override;

 private:
  std::vector<std::uint8_t> mPixels;  // B, G, R, A (the device's ARGB in memory), rows top to bottom
};

}  // namespace render
