#include "Core/Render/Texture.h"

#include <algorithm>

#include "Core/Base/LogStatement.h"
#include "Core/Render/ImageData.h"
#include "Core/Render/Render.h"

namespace render {

namespace {

// Every pixel of a level of A8R8G8B8 rows has alpha 255.
bool EveryPixelOpaque(const std::uint8_t* bits, std::uint32_t pitch, std::uint32_t width, std::uint32_t height) {
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = bits + std::size_t{pitch} * y;
    for (std::uint32_t x = 0; x < width; ++x) {
      if (row[std::size_t{x} * 4 + 3] != 0xFF) return false;
    }
  }
  return true;
}

}  // namespace

Texture::Texture(Render* render) : DeviceObject(render) {
  if (render) render->AddTexture(this);
}

Texture::~Texture() {
  if (Render* render = GetRender()) render->RemoveTexture(this);
}

bool Texture::IsPixelOpaque(int x, int y) const {
  if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= mWidth || static_cast<std::uint32_t>(y) >= mHeight) {
    return false;
  }
  const std::uint64_t bit = std::uint64_t{mWidth} * static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(x);
  if (bit / 8 >= mMask.size()) return false;
  return (mMask[bit / 8] >> (bit % 8)) & 1u;
}

QSResultEnum Texture::CopyImage(ImageData& image, std::uint8_t* bits, std::uint32_t pitch, std::uint32_t rows) {
  mMask.clear();
  mFullyOpaque = false;
  mLevels = 1;
  if (!bits || pitch < image.GetRowBytes() || rows < image.GetSurfaceRows()) {
    QS_LOG(L"a texture's locked level cannot take its image\n");
    return QS_FAIL;
  }
  mWidth = image.GetWidth();
  mHeight = image.GetHeight();
  mMask.assign(ImageData::MaskBytes(mWidth, mHeight), 0);
  const QSResultEnum result = image.CopyToSurface(pitch, bits, mMask.data());
  if (result != QS_OK) {
    mMask.clear();
    return result;
  }
  mLevels = std::max(image.GetMipLevels(), 1u);
  mFullyOpaque = image.GetKind() == ImageData::KindArgb && image.GetBytesPerPixel() == 4 &&
                 EveryPixelOpaque(bits, pitch, mWidth, mHeight);
  return result;
}

QSResultEnum Texture::CopyImageLevel(ImageData& image, std::uint32_t level, std::uint8_t* bits, std::uint32_t pitch,
                                     std::uint32_t rows) {
  if (!bits || level == 0 || level >= image.GetMipLevels() || pitch < image.GetRowBytes(level) ||
      rows < image.GetSurfaceRows(level)) {
    QS_LOG(L"a texture's locked level %d cannot take its image\n") << level;
    return QS_FAIL;
  }
  const QSResultEnum result = image.CopyLevel(level, pitch, bits);
  // A shrunk draw samples the smaller levels: their alpha counts as much as level 0's (a
  // file's levels need not be its level 0 scaled down). Mipmapped textures keep the hint
  // when every level is opaque, which costs a third of level 0's look once.
  if (result == QS_OK && mFullyOpaque)
    mFullyOpaque = EveryPixelOpaque(bits, pitch, image.GetLevelWidth(level), image.GetLevelHeight(level));
  return result;
}

}  // namespace render
