#pragma once
// An image over a managed texture made from raw pixels (u32 ARGB, row by row from the top), as
// a level's images are; null where the renderer cannot make it.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Render/Image.h"
#include "Core/Render/ImageDataRaw.h"
#include "Core/Render/Render.h"

namespace test {

inline std::unique_ptr<render::Image> RawImage(render::Render& render, std::uint32_t width, std::uint32_t height,
                                               const std::vector<std::uint32_t>& pixels) {
  std::unique_ptr<render::Texture> texture;
  if (render.CreateTexture(texture) != QS_OK) return nullptr;
  base::ImageInfo info(L"raw", {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}, 255, 0,
                       true, true);
  render::ImageDataRaw data(info);
  base::MemoryStream stream(pixels.data(), static_cast<std::uint32_t>(pixels.size() * 4));
  if (data.Load(stream, L"") != QS_OK || texture->CreateFromImage(data) != QS_OK) return nullptr;
  return std::make_unique<render::Image>(std::move(texture));
}

}  // namespace test
