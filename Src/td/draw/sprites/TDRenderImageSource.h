#pragma once
// Pictures and render targets straight from a renderer: for tools, tests and benchmarks that
// draw without a game application.

#include "Src/td/draw/sprites/TDImageSource.h"

namespace render {
class Render;
}

class TDRenderImageSource : public TDImageSource {
 public:
  // The renderer must outlive the source and everything it made.
  explicit TDRenderImageSource(render::Render& render) : mRender(&render) {}
  std::unique_ptr<render::Image> createImage(const std::wstring& name, file::ImageContainer* folder) override;
  std::unique_ptr<render::Image> describeImage(const std::wstring& name, file::ImageContainer& folder) override;
  void loadImages(std::span<render::Image* const> images) override;
  std::unique_ptr<render::RenderTarget> createRenderTarget(std::uint32_t width, std::uint32_t height) override;

 private:
  render::Render* mRender;
};
