#pragma once

#include <cstdint>
#include <string>

#include "Core/Math/Rect.h"
#include "Core/Math/Vector2.h"

namespace base {

// Where an image of a layered image goes and how its pixels are found: a layer of a
// document, an exported layer file, or a rectangle of a shared atlas texture.
class ImageInfo {
 public:
  ImageInfo();
  // The atlas fields keep their defaults.
  ImageInfo(std::wstring name, const math::Rect& rect, std::int32_t opacity, std::int32_t index, bool image,
            bool raw);
  ImageInfo(const ImageInfo&) = default;
  ImageInfo& operator=(const ImageInfo&) = default;
  virtual ~ImageInfo();

  // For documents the enclosing group names and the layer name joined by '/'.
  std::wstring name;
  // Placement in document pixels.
  math::Rect rect;
  std::int32_t opacity = 255;  // 0 to 255
  // Position of the layer in its document or index file.
  std::int32_t index = 0;
  // There are pixels to show; marker layers of documents have none.
  bool image = true;
  // The pixels are raw 0xAARRGGBB values rather than an encoded image file.
  bool raw = false;
  // The pixels are a rectangle of the texture `atlasName`.
  bool atlas = false;
  std::wstring atlasName;
  // The rectangle in the atlas, in texture coordinates: top-left corner and size.
  math::Vector2 uvOffset{0.0f, 0.0f};
  math::Vector2 uvSize{1.0f, 1.0f};
};

}  // namespace base
