/*
 * Treats an entry of a layered image as raw little-endian ARGB pixels. Load checks the rectangle
 * against the stream and keeps only a pointer to the stream. CopyToSurface then reads each row
 * straight into the surface, so the stream must stay alive and unread in between.
 */
#include "Core/Render/ImageDataRaw.h"

#include "Core/Base/LogStatement.h"
#include "Core/Base/Stream.h"

namespace render {

QSResultEnum ImageDataRaw::Load(base::Stream& stream, const std::wstring&) {
  // Cleared first so that after a failed Load, CopyToSurface fails instead of reading.
  mStream = nullptr;
  const std::int32_t width = mInfo.rect.width, height = mInfo.rect.height;
  // Computed in 64 bits. For example, 100 × 50 needs 4 × 100 × 50 = 20000 bytes from the stream.
  if (width <= 0 || height <= 0 || static_cast<std::uint32_t>(width) > kMaxImageSize ||
      static_cast<std::uint32_t>(height) > kMaxImageSize ||
      std::uint64_t{4} * static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) > stream.GetSize()) {
    QS_LOG(L"raw image %s refused: %d x %d pixels in %d bytes\n") << mInfo.name << width << height << stream.GetSize();
    return QS_FAIL;
  }
  mWidth = static_cast<std::uint32_t>(width);
  mHeight = static_cast<std::uint32_t>(height);
  mBytesPerPixel = 4;
  mKind = KindArgb;
  mStream = &stream;
  return QS_OK;
}

QSResultEnum ImageDataRaw::CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) {
  const std::uint32_t rowBytes = mWidth * 4;
  if (!mStream || pitch < rowBytes) return QS_FAIL;
  std::uint64_t bit = 0;
  for (std::uint32_t y = 0; y < mHeight; ++y) {
    // Little-endian ARGB is the device's byte order already.
    std::uint8_t* line = destination + std::size_t{y} * pitch;
    // Rows read before a short read stay on the surface.
    if (mStream->Read(line, rowBytes) != rowBytes) {
      QS_LOG(L"raw image %s ends early\n") << mInfo.name;
      return QS_FAIL;
    }
    for (std::uint32_t x = 0; x < mWidth; ++x, ++bit) {
      // Same mask rule as the PNG reader: one bit per pixel, set when alpha is above 9.
      alphaMask[bit >> 3] |= static_cast<std::uint8_t>((line[4 * x + 3] > 9) << (bit & 7));
    }
  }
  return QS_OK;
}

}  // namespace render
