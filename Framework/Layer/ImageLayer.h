#pragma once

#include <memory>

#include "Framework/Layer/Layer.h"

namespace render {
class Image;
}

namespace layer {

// Draws an image with its top-left corner at the origin; hit where its alpha mask is opaque.
class ImageLayer : public Layer {
 public:
  ImageLayer();
  explicit ImageLayer(render::Image* image, bool owns = false);
  ~ImageLayer() override;

  // Deletes the previous image when it was owned; with `owns` the layer deletes this one.
  void SetImage(render::Image* image, bool owns = false);
  void SetImage(std::unique_ptr<render::Image> image);
  render::Image* GetImage() const { return mImage; }
  bool OwnsImage() const { return mOwned != nullptr; }

  QSResultEnum Draw(render::Graphics* graphics) override;
  // (0, 0, 0) to (width, height, 0).
  void CalcLocalBounds() override;
  bool HitTestPoint(const math::Vector3& local) const override;

 private:
  render::Image* mImage = nullptr;
  std::unique_ptr<render::Image> mOwned;
};

}  // namespace layer
