/*
 * Hands each request straight to one renderer, held by pointer and taken by reference, so it is
 * never null. Any status other than QS_OK gives null.
 */
#include "Src/td/draw/sprites/TDRenderImageSource.h"

#include "Core/Render/Render.h"

std::unique_ptr<render::Image> TDRenderImageSource::createImage(const std::wstring& name,
                                                                file::ImageContainer* folder) {
  std::unique_ptr<render::Image> image;
  // On failure the partly filled `image` is dropped here and never reaches the caller.
  if (mRender->CreateImage(name, folder, image) != QS_OK) return nullptr;
  return image;
}

std::unique_ptr<render::Image> TDRenderImageSource::describeImage(const std::wstring& name,
                                                                  file::ImageContainer& folder) {
  std::unique_ptr<render::Image> image;
  if (mRender->DescribeImage(name, folder, image) != QS_OK) return nullptr;
  return image;
}

// No status comes back, so a failed load is not reported to the caller.
void TDRenderImageSource::loadImages(std::span<render::Image* const> images) { mRender->LoadImages(images); }

std::unique_ptr<render::RenderTarget> TDRenderImageSource::createRenderTarget(std::uint32_t width,
                                                                             std::uint32_t height) {
  std::unique_ptr<render::RenderTarget> target;
  // The same call and arguments as the application's source, so both sources make the same kind of
  // target.
  if (mRender->CreateRenderTarget(width, height, target, true) != QS_OK) return nullptr;
  return target;
}
