#pragma once
// Where the game's pictures come from. The game application makes them through its
// renderer; a headless run (tests, benchmarks, the simulation without a window) makes
// size-only images from the layer descriptions, so sprite metadata is the same either way.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Core/Render/Image.h"
#include "Core/Render/RenderTarget.h"

namespace file {
class ImageContainer;
}

class TDImageSource {
 public:
  virtual ~TDImageSource() = default;
  // A new image of the texture `name`, looked up inside `folder` when one is given; null
  // when it cannot be made.
  virtual std::unique_ptr<render::Image> createImage(const std::wstring& name, file::ImageContainer* folder) = 0;
  // An image of the layer `name` of `folder` whose pixels may wait for loadImages (the
  // folder must live until then); its size is known at once. Made whole by default.
  virtual std::unique_ptr<render::Image> describeImage(const std::wstring& name, file::ImageContainer& folder) {
    return createImage(name, &folder);
  }
  // Reads the pixels of those images that wait for them.
  virtual void loadImages(std::span<render::Image* const> images) { (void)images; }
  // A new render target of that size; null where nothing is drawn (headless runs).
  virtual std::unique_ptr<render::RenderTarget> createRenderTarget(std::uint32_t width, std::uint32_t height) {
    (void)width;
    (void)height;
    return nullptr;
  }
};

// Sizes from the folder's entry (its rectangle); outside a folder, a file found with the
// texture extensions gives a 0 x 0 image. Null when neither exists.
class TDHeadlessImageSource : public TDImageSource {
 public:
  std::unique_ptr<render::Image> createImage(const std::wstring& name, file::ImageContainer* folder) override;
};

// The source every game object uses, kept by TDResources: the headless one until the
// application installs its own (and again after it uninstalls it with null). The installed
// source must outlive its use.
void setImageSource(TDImageSource* source);
TDImageSource& imageSource();
// imageSource().createImage(name, folder).
std::unique_ptr<render::Image> createImage(const std::wstring& name, file::ImageContainer* folder = nullptr);
