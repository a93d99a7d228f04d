#include "Core/Render/ImageData.h"

namespace render {

std::uint32_t ImageData::GetSurfaceRows() const { return mKind == KindArgb ? mHeight : (mHeight + 3) / 4; }

std::uint32_t ImageData::GetRowBytes() const {
  switch (mKind) {
    case KindDxt1: return (mWidth + 3) / 4 * 8;
    case KindDxt3:
    case KindDxt5: return (mWidth + 3) / 4 * 16;
    default: return mWidth * 4;
  }
}

}  // namespace render
