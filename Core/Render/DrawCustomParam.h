#pragma once

#include <cstdint>

#include "Core/Base/Result.h"
#include "Core/Render/DrawParam.h"
#include "Core/Render/GraphicsFriend.h"
#include "Core/Render/RenderState.h"

namespace render {

class Buffer;
class Shader;
struct VertexFormat;

// The payload of a draw over vertices (and indices) already written into the caches.
struct DrawCustomParam : GraphicsFriend {
  static constexpr unsigned kConversions = 0;

  DrawCustomParam() = default;
  explicit DrawCustomParam(Graphics* context) : GraphicsFriend(context) {}

  // Primitives of `type` that n vertices (or indices) make; 0 or less draws nothing.
  static std::int64_t PrimitivesOf(int type, std::int64_t n);

  QSResultEnum Draw(DrawParam& param);

  int type = PrimitiveTriangleList;
  void* vertices = nullptr;
  const VertexFormat* format = nullptr;  // one of the registered formats, which live for good
  std::uint32_t startVertex = 0;
  std::uint32_t vertexCount = 0;
  Buffer* vertexBuffer = nullptr;
  std::uint32_t startIndex = 0;
  std::uint32_t indexCount = 0;
  Buffer* indexBuffer = nullptr;  // null: not indexed
  Shader* shader = nullptr;
  int primitiveCount = 0;  // 0: derived from the counts
};

}  // namespace render
