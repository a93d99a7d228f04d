#pragma once
// Pictures as textures: the image source of a game with a window, over the application's
// renderer.

#include "Src/td/draw/sprites/TDImageSource.h"

namespace framework {
class GameApplication;
}

class TDApplicationImageSource : public TDImageSource {
 public:
  // The application must outlive the source and every image it made.
  explicit TDApplicationImageSource(framework::GameApplication& application) : mApplication(&application) {}
  std::unique_ptr<render::Image> createImage(const std::wstring& name, file::ImageContainer* folder) override;
  std::unique_ptr<render::Image> describeImage(const std::wstring& name, file::ImageContainer& folder) override;
  void loadImages(std::span<render::Image* const> images) override;
  std::unique_ptr<render::RenderTarget> createRenderTarget(std::uint32_t width, std::uint32_t height) override;

 private:
  framework::GameApplication* mApplication;
};
