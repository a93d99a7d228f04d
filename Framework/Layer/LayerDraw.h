#pragma once
// The drawing state shared by the content layers: the graphics context's colour, tint,
// shader, blend mode and vertex transform are saved, set from the layer, and restored.

#include <cstdint>

#include "Core/Base/Result.h"
#include "Core/Render/Color.h"
#include "Core/Render/DrawParam.h"

namespace render {
class Graphics;
class ShaderTextured;
}

namespace layer {

class Layer;
class Transform;

class DrawScope {
 public:
  // Sets the context from the layer: its world transform, tint or multiply shader, colour
  // with the draw alpha, additive or alpha blending.
  DrawScope(render::Graphics& graphics, Layer& layer, float drawAlpha, bool additive);
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;
  ~DrawScope();

  // Restores the context; returns the first error met while setting or restoring it.
  QSResultEnum Finish();

 private:
  render::Graphics& mGraphics;
  render::Color mColor;
  float mTint;
  int mShaderMode;
  render::ShaderTextured* mShader;
  int mBlend;
  Transform* mTransform;
  QSResultEnum mResult = QS_OK;
  bool mDone = false;
};

// A payload drawn in place through this, rather than through a pending parameter, gives its
// result back and lends its fields instead of copying them.
class InPlaceDraw final : public render::DrawParam {
 public:
  void TransformVertices(void*, const render::VertexFormat&, std::uint32_t) override {}
};

}  // namespace layer
