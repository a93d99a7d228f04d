#pragma once

#include <cstdint>

#include "Core/Base/Result.h"

namespace render {

class Buffer;
class DrawParam;
class Graphics;
class Render;
class Shader;
class ShaderImpl;
struct RenderState;
struct VertexFormat;

// What a draw payload reaches of its graphics context: the renderer, the state block and
// the steps every draw shares.
class GraphicsFriend {
 public:
  GraphicsFriend() = default;
  explicit GraphicsFriend(Graphics* context) { Bind(context); }

  void Bind(Graphics* context);
  Graphics* GetContext() const { return mContext; }

 protected:
  // Each marks the state block changed when the value is new.
  void SetShaderImpl(ShaderImpl* shader);
  void SetVertexBuffer(Buffer* buffer);
  void SetIndexBuffer(Buffer* buffer);
  // Hands the state block to the renderer, forced when it changed.
  void ApplyState();
  // The context's layer transform, when it has one, on every position.
  void ApplyContextTransform(void* vertices, const VertexFormat& format, std::uint32_t count);
  // Pixel centres lie on integers: x and y move by half a pixel, z becomes 0.
  static void ApplyHalfPixel(void* vertices, const VertexFormat& format, std::uint32_t count);
  // The parameter's transform, the context transform, the half-pixel offset.
  void RunVertexPipeline(DrawParam& param, void* vertices, const VertexFormat& format, std::uint32_t count);
  void GiveProjection(Shader* shader);

  Graphics* mContext = nullptr;
  Render* mRender = nullptr;
  RenderState* mState = nullptr;
};

}  // namespace render
