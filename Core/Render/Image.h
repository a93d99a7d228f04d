#pragma once

#include <cstdint>
#include <memory>

#include "Core/Base/Result.h"
#include "Core/Render/Texture.h"
#include "Core/Resource/ResourcePtr.h"

namespace resource {
class ResourceTexture;
}

namespace render {

struct VertexFormat;

// A drawable picture: a counted reference to a texture resource and the rectangle of the
// device texture it shows (the whole texture, or its place in an atlas). A size-only image
// (headless runs) has no texture; it and any image without a usable texture draw nothing
// and are never hit.
class Image {
 public:
  Image() = default;
  Image(std::uint32_t width, std::uint32_t height) : mWidth(width), mHeight(height) {}
  // An image that owns its device texture (render targets); its size is the texture's.
  explicit Image(std::unique_ptr<Texture> texture);
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image();

  // Takes a counted handle to a texture resource (releasing the previous one) and reads
  // its size and its place in the device texture at the end of its atlas chain.
  void SetTexture(const resource::ResourcePtr& texture);
  // Reads its texture again, once a texture that was waiting for its pixels has them.
  void Refresh();
  // Maps texture coordinate set `element` of `count` vertices into the atlas rectangle;
  // nothing for an image outside an atlas. QS_FAIL when the format lacks that set.
  QSResultEnum RemapUV(void* vertices, std::uint32_t count, int element, const VertexFormat& format) const;
  // Whether the image pixel at (x, y), pixel centres on integers, counts for hit tests.
  bool HitTest(float x, float y) const;

  std::uint32_t GetWidth() const { return mWidth; }
  std::uint32_t GetHeight() const { return mHeight; }
  // The texture the image is drawn from; null when it draws nothing.
  Texture* GetDeviceTexture() const { return mTexture; }
  resource::ResourceTexture* GetTextureResource() const;
  int GetAtlasOffsetX() const { return mAtlasX; }
  int GetAtlasOffsetY() const { return mAtlasY; }
  float GetScaleX() const { return mScaleX; }
  float GetScaleY() const { return mScaleY; }

 private:
  resource::ResourcePtr mResource;
  std::unique_ptr<Texture> mOwnedTexture;  // only for an image without a texture resource
  Texture* mTexture = nullptr;
  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  int mAtlasX = 0;
  int mAtlasY = 0;
  float mScaleX = 1.0f;
  float mScaleY = 1.0f;
};

}  // namespace render
