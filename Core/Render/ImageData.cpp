/*
 * Sizes each mip level's surface by kind, and gives a CopyLevel that fails for images of one
 * level.
 */
#include "Core/Render/ImageData.h"

namespace render {

QSResultEnum ImageData::CopyLevel(std::uint32_t, std::uint32_t, std::uint8_t*) { return QS_FAIL; }

std::uint32_t ImageData::GetSurfaceRows(std::uint32_t level) const {
  const std::uint32_t height = GetLevelHeight(level);
  return mKind == KindArgb ? height : (height + 3) / 4;
}

std::uint32_t ImageData::GetRowBytes(std::uint32_t level) const {
  const std::uint32_t width = GetLevelWidth(level);
  switch (mKind) {
    // A DXT1 block of 4 × 4 pixels is 8 bytes, so width 10 gives 3 blocks and 24 bytes.
    case KindDxt1: return (width + 3) / 4 * 8;
    case KindDxt3:
    case KindDxt5: return (width + 3) / 4 * 16;
    default: return width * 4;
  }
}

}  // namespace render
