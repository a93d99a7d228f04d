#pragma once

#include <cstdint>
#include <vector>

#include "Core/Base/Result.h"
#include "Core/Render/DeviceObject.h"

namespace render {

class ImageData;

// A device texture. It lists itself with its renderer for as long as it lives; what it
// holds on the device is the back end's. A texture made from an image keeps a one-bit
// alpha mask for hit tests.
class Texture : public DeviceObject {
 public:
  explicit Texture(Render* render);
  virtual ~Texture();

  // The image's levels in its format; copies the pixels in and builds the alpha mask.
  virtual QSResultEnum CreateFromImage(ImageData& image) = 0;
  // A 32-bit ARGB render target of one level.
  virtual QSResultEnum CreateRenderTarget(std::uint32_t width, std::uint32_t height) = 0;
  // A 32-bit ARGB texture the CPU writes through Lock.
  virtual QSResultEnum CreateDynamic(std::uint32_t width, std::uint32_t height) = 0;
  // The mask bit of the pixel; false outside the texture and for textures without a mask.
  virtual bool IsPixelOpaque(int x, int y) const;
  // Render targets and dynamic textures are given back after a device reset and let go
  // of while the device is lost.
  virtual QSResultEnum OnRestore() = 0;
  virtual QSResultEnum OnLost() = 0;
  virtual bool ReservedQuery() const { return true; }
  // Dynamic textures only: level 0, discarding what it held. `size` is pitch × height / 4
  // (in 32-bit pixels); `pitch` is in bytes.
  virtual QSResultEnum Lock(std::uint32_t& size, std::uint32_t& pitch, void*& bits) = 0;
  virtual QSResultEnum Unlock() = 0;
  virtual QSResultEnum ReservedOperation() { return QS_FAIL; }

  std::uint32_t GetWidth() const { return mWidth; }
  std::uint32_t GetHeight() const { return mHeight; }
  // Bit x + y × width, least significant bit first; empty when there is none.
  const std::vector<std::uint8_t>& GetMask() const { return mMask; }
  // Made from an image whose every pixel, on every level, has alpha 255 (only images of
  // A8R8G8B8 pixels are looked at); never for render targets and dynamic textures.
  bool IsFullyOpaque() const { return mFullyOpaque; }
  // Mipmap levels; render targets and dynamic textures have one.
  std::uint32_t GetLevelCount() const { return mLevels; }

 protected:
  // For back ends: takes the image's size, clears the mask to its size and has the image
  // copy its rows into the locked level 0 (`rows` rows of `pitch` bytes from `bits`),
  // building the mask in the same pass.
  QSResultEnum CopyImage(ImageData& image, std::uint8_t* bits, std::uint32_t pitch, std::uint32_t rows);
  // The same for a further level, after level 0 and the levels before it; no mask.
  QSResultEnum CopyImageLevel(ImageData& image, std::uint32_t level, std::uint8_t* bits, std::uint32_t pitch,
                              std::uint32_t rows);

  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  std::vector<std::uint8_t> mMask;
  bool mFullyOpaque = false;
  std::uint32_t mLevels = 1;
};

}  // namespace render
