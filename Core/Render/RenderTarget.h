#pragma once

#include <memory>

#include "Core/Math/Matrix4.h"
#include "Core/Render/Image.h"

namespace render {

// An image over a render-target texture it owns, with the projection of drawing into it.
class RenderTarget : public Image {
 public:
  explicit RenderTarget(std::unique_ptr<Texture> texture) : Image(std::move(texture)) {}

  const math::Matrix4& GetProjection() const { return mProjection; }
  math::Matrix4& GetProjection() { return mProjection; }

 private:
  math::Matrix4 mProjection;
};

}  // namespace render
