#pragma once

#include <cstdint>
#include <string>

#include "Core/Base/NoCopy.h"
#include "Core/Base/Result.h"

namespace base {
class Stream;
}

namespace render {

// Largest width or height of an image the loader takes; what lies beyond is no picture
// this game shows, and would only make the texture's memory a file's choice.
inline constexpr std::uint32_t kMaxImageSize = 8192;

// A decoded image on its way into a texture. Load reads what the texture needs to be
// made (size, format, levels); CopyToSurface then writes the pixels into the texture's
// locked level 0 and builds the alpha mask in the same pass, and CopyLevel fills each further
// level in turn. The stream passed to Load must live until the copies are done.
class ImageData : public base::NoCopy {
 public:
  // Pixel layouts of the surface.
  enum Kind : int {
    KindArgb = 0,  // u32 A8R8G8B8, blue in the low byte
    KindDxt1 = 1,
    KindDxt3 = 2,
    KindDxt5 = 3,
  };

  virtual ~ImageData() = default;
  // `extension` is lower-case with its dot (".png").
  virtual QSResultEnum Load(base::Stream& stream, const std::wstring& extension) = 0;
  // Writes GetSurfaceRows() rows of GetRowBytes() bytes, `pitch` bytes apart, from
  // `destination`; sets the mask bits (zeroed by the caller, MaskBytes(width, height)
  // bytes) of the pixels that count for hit tests. A pitch narrower than a row fails.
  virtual QSResultEnum CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) = 0;
  // Level 1, 2, ... up to GetMipLevels() - 1, each after the one before it and after level 0:
  // GetSurfaceRows(level) rows of GetRowBytes(level) bytes, `pitch` bytes apart. Images of
  // one level have none to give.
  virtual QSResultEnum CopyLevel(std::uint32_t level, std::uint32_t pitch, std::uint8_t* destination);

  std::uint32_t GetWidth() const { return mWidth; }
  std::uint32_t GetHeight() const { return mHeight; }
  std::uint32_t GetBytesPerPixel() const { return mBytesPerPixel; }
  std::uint32_t GetMipLevels() const { return mMipLevels; }
  Kind GetKind() const { return mKind; }
  // A level's size: halved per level, never below 1 (an empty image stays empty).
  std::uint32_t GetLevelWidth(std::uint32_t level) const { return LevelSize(mWidth, level); }
  std::uint32_t GetLevelHeight(std::uint32_t level) const { return LevelSize(mHeight, level); }
  // Rows of a level's surface: pixel rows, or rows of 4 × 4 blocks for DXT.
  std::uint32_t GetSurfaceRows(std::uint32_t level = 0) const;
  // Bytes of one surface row of a level.
  std::uint32_t GetRowBytes(std::uint32_t level = 0) const;

  static std::uint32_t LevelSize(std::uint32_t size, std::uint32_t level) {
    if (size == 0) return 0;
    return level >= 32 || (size >> level) == 0 ? 1u : size >> level;
  }

  // Bytes of a mask of width × height bits.
  static std::uint64_t MaskBytes(std::uint32_t width, std::uint32_t height) {
    return (std::uint64_t{width} * height + 7) / 8;
  }

 protected:
  ImageData() = default;

  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  std::uint32_t mBytesPerPixel = 4;
  std::uint32_t mMipLevels = 1;
  Kind mKind = KindArgb;
};

}  // namespace render
