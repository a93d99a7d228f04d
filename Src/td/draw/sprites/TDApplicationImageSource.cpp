/*
 * Hands every image request to the application: createImage to the application itself, and
 * describing, loading and render targets to its renderer. A missing renderer or any status other
 * than QS_OK gives null, and loadImages then does nothing.
 */
#include "Src/td/draw/sprites/TDApplicationImageSource.h"

#include "Core/Render/Render.h"
#include "Framework/App/GameApplication.h"

std::unique_ptr<render::Image> TDApplicationImageSource::createImage(const std::wstring& name,
                                                                     file::ImageContainer* folder) {
  return mApplication->CreateImage(name, folder);
}

std::unique_ptr<render::Image> TDApplicationImageSource::describeImage(const std::wstring& name,
                                                                       file::ImageContainer& folder) {
  // The renderer is fetched again on each call, not kept, so a source always uses whatever
  // renderer the application has at that moment.
  render::Render* renderer = mApplication->GetRender();
  std::unique_ptr<render::Image> image;
  // A missing renderer and a failed description both give null, so a caller cannot tell the two
  // apart.
  if (!renderer || renderer->DescribeImage(name, folder, image) != QS_OK) return nullptr;
  return image;
}

void TDApplicationImageSource::loadImages(std::span<render::Image* const> images) {
  // Without a renderer the images are left as they were and nothing is reported.
  if (render::Render* renderer = mApplication->GetRender()) renderer->LoadImages(images);
}

std::unique_ptr<render::RenderTarget> TDApplicationImageSource::createRenderTarget(std::uint32_t width,
                                                                                  std::uint32_t height) {
  render::Render* renderer = mApplication->GetRender();
  std::unique_ptr<render::RenderTarget> target;
  if (!renderer || renderer->CreateRenderTarget(width, height, target, true) != QS_OK) return nullptr;
  return target;
}
