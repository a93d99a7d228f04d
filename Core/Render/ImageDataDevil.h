#pragma once

#include "Core/Render/ImageData.h"

namespace render {

// BMP, PNG and TGA through DevIL, behind the picture gate; GIF files pass the gate and are
// then refused (DevIL's decoder is unsafe on them), and so are pictures of colour indices with
// an index past their palette. The decoded image lives in DevIL from Load
// until it is copied into a texture, or until this object goes when it never is.
class ImageDataDevil final : public ImageData {
 public:
  ImageDataDevil() = default;
  ~ImageDataDevil() override;

  QSResultEnum Load(base::Stream& stream, const std::wstring& extension) override;
  // Rows of an image stored bottom-up are turned upright.
  QSResultEnum CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) override;

  bool IsBottomUp() const { return mBottomUp; }

 private:
  void FreeImage();

  unsigned mImage = 0;  // DevIL's name of the image; 0 for none
  bool mBottomUp = false;
};

}  // namespace render
