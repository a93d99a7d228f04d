#pragma once

#include <cstdint>

namespace render {

// A drawable picture: its size in pixels and, once a device draws it, the texture (or the
// rectangle of an atlas texture) it shows. A headless image knows only its size.
class Image {
 public:
  Image() = default;
  Image(std::uint32_t width, std::uint32_t height) : mWidth(width), mHeight(height) {}

  std::uint32_t GetWidth() const { return mWidth; }
  std::uint32_t GetHeight() const { return mHeight; }

 private:
  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
};

}  // namespace render
