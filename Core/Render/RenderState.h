#pragma once

namespace render {

class Buffer;
class ShaderImpl;
class Texture;

// Primitive types of every draw call and draw record.
enum PrimitiveType : int {
  PrimitivePointList = 0,
  PrimitiveLineList = 1,
  PrimitiveLineStrip = 2,
  PrimitiveTriangleList = 3,
  PrimitiveTriangleStrip = 4,
  PrimitiveTriangleFan = 5,
  PrimitiveNone = 6,  // no draw pending
};

enum BlendMode : int {
  BlendOpaque = 0,
  BlendAlpha = 1,
  BlendAdditive = 2,
};

// What a draw's pixels are known to be, so that a back end may reach the very same picture
// a cheaper way. A batch of draws keeps only what holds for all of them.
inline constexpr unsigned kHintTexelsOnPixels = 1;  // texel centres fall on pixel centres, 1:1
inline constexpr unsigned kHintOpaque = 2;          // every pixel it writes has alpha 1

struct ScissorRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ScissorRect&, const ScissorRect&) = default;
};

// What a drawing context asks of the device. Contexts own one and hand it to
// Render::SetState by pointer; the renderer keeps the same shape for what it has recorded.
struct RenderState {
  Texture* target = nullptr;  // null: the back buffer
  ShaderImpl* shader = nullptr;
  Buffer* vertexBuffer = nullptr;
  Buffer* indexBuffer = nullptr;
  int blend = BlendOpaque;
  bool scissorEnable = false;
  ScissorRect scissor;
  bool depthEnable = false;
  bool depthWrite = true;
};

}  // namespace render
