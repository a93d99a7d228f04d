#pragma once

#include <cstdint>

#include "Core/Render/DeviceObject.h"

namespace render {

// A device texture. It lists itself with its renderer for as long as it lives; what it
// holds on the device is the back end's.
class Texture : public DeviceObject {
 public:
  explicit Texture(Render* render);
  virtual ~Texture();

  std::uint32_t GetWidth() const { return mWidth; }
  std::uint32_t GetHeight() const { return mHeight; }

 protected:
  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
};

}  // namespace render
