#include "Core/Render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Base/LogStatement.h"
#include "Core/Render/Texture.h"
#include "Core/Render/VertexFormat.h"
#include "Core/Resource/ResourceTexture.h"

namespace render {

namespace {

// A value that a float-to-int conversion takes without overflow, with room to add to it.
bool FitsInt(double value) { return std::isfinite(value) && std::fabs(value) < 1.0e9; }

}  // namespace

Image::Image(std::unique_ptr<Texture> texture) : mOwnedTexture(std::move(texture)), mTexture(mOwnedTexture.get()) {
  if (mTexture) {
    mWidth = mTexture->GetWidth();
    mHeight = mTexture->GetHeight();
  }
}

Image::~Image() = default;

resource::ResourceTexture* Image::GetTextureResource() const {
  return mResource.As<resource::ResourceTexture>();
}

void Image::SetTexture(const resource::ResourcePtr& texture) {
  mResource = texture;
  mTexture = mOwnedTexture.get();
  mWidth = mHeight = 0;
  mAtlasX = mAtlasY = 0;
  mScaleX = mScaleY = 1.0f;
  const resource::ResourceTexture* entry = GetTextureResource();
  if (!entry) return;
  mTexture = nullptr;
  mWidth = static_cast<std::uint32_t>(std::max(entry->rect.width, 0));
  mHeight = static_cast<std::uint32_t>(std::max(entry->rect.height, 0));

  const resource::ResourceTexture* last = entry->GetAtlasEnd();
  Texture* device = last ? last->GetDeviceTexture() : nullptr;
  // Without a device texture of some size, or with an empty atlas rectangle, there is
  // nothing to draw nor to hit: the image keeps no texture.
  if (!device || device->GetWidth() == 0 || device->GetHeight() == 0) return;
  const double textureWidth = device->GetWidth(), textureHeight = device->GetHeight();
  const double offsetX = entry->uvOffset.x * textureWidth + 0.5, offsetY = entry->uvOffset.y * textureHeight + 0.5;
  const double spanX = textureWidth * entry->uvSize.x, spanY = textureHeight * entry->uvSize.y;
  if (!FitsInt(offsetX) || !FitsInt(offsetY) || !FitsInt(spanX) || !FitsInt(spanY) || spanX <= 0.0 || spanY <= 0.0) {
    QS_LOG(L"texture %s: its atlas rectangle has no size in the atlas\n") << entry->GetName();
    return;
  }
  mAtlasX = static_cast<int>(offsetX);
  mAtlasY = static_cast<int>(offsetY);
  mScaleX = static_cast<float>(mWidth / spanX);
  mScaleY = static_cast<float>(mHeight / spanY);
  mTexture = device;
}

void Image::Refresh() {
  if (!mResource) return;
  const resource::ResourcePtr texture = mResource;
  SetTexture(texture);
}

QSResultEnum Image::RemapUV(void* vertices, std::uint32_t count, int element, const VertexFormat& format) const {
  const resource::ResourceTexture* entry = GetTextureResource();
  if (!entry || !entry->atlas) return QS_OK;
  if (element < 0 || static_cast<std::size_t>(element) >= format.texCoords.size() ||
      format.texCoords[static_cast<std::size_t>(element)].components < 2) {
    return QS_FAIL;
  }
  std::uint8_t* at = static_cast<std::uint8_t*>(vertices) + format.texCoords[static_cast<std::size_t>(element)].offset;
  for (std::uint32_t i = 0; i < count; ++i, at += format.stride) {
    float uv[2];
    std::memcpy(uv, at, sizeof uv);
    uv[0] = uv[0] * entry->uvSize.x + entry->uvOffset.x;
    uv[1] = uv[1] * entry->uvSize.y + entry->uvOffset.y;
    std::memcpy(at, uv, sizeof uv);
  }
  return QS_OK;
}

bool Image::HitTest(float x, float y) const {
  if (!mTexture) return false;
  // Pixel centres lie on integers: the pixel of x is floor(x + 0.5).
  const float px = std::floor(x + 0.5f), py = std::floor(y + 0.5f);
  if (!(px >= 0.0f && px < static_cast<float>(mWidth) && py >= 0.0f && py < static_cast<float>(mHeight))) {
    return false;
  }
  if (!mResource) return mTexture->IsPixelOpaque(static_cast<int>(px), static_cast<int>(py));
  // The scale is image pixels per texture pixel; an atlas entry drawn at another size
  // maps back through its inverse.
  const int tx = mAtlasX + static_cast<int>((x + 0.5f) / mScaleX);
  const int ty = mAtlasY + static_cast<int>((y + 0.5f) / mScaleY);
  return mTexture->IsPixelOpaque(tx, ty);
}

}  // namespace render
