/*
 * Records a draw over vertices a caller has already placed: Draw checks the payload, works out the
 * primitive count, runs the vertex pipeline, binds shader, projection and buffers, applies the
 * state and records an indexed or plain draw with the renderer.
 */
#include "Core/Render/DrawCustomParam.h"

#include "Core/Render/Graphics.h"
#include "Core/Render/Render.h"
#include "Core/Render/Shaders/Shader.h"

namespace render {

// Partial primitives are dropped: 7 vertices make 2 in a triangle list and 5 in a strip; a strip
// of one vertex gives -1.
std::int64_t DrawCustomParam::PrimitivesOf(int type, std::int64_t n) {
  switch (type) {
    case PrimitivePointList: return n;
    case PrimitiveLineList: return n / 2;
    case PrimitiveLineStrip: return n - 1;
    case PrimitiveTriangleList: return n / 3;
    case PrimitiveTriangleStrip:
    case PrimitiveTriangleFan: return n - 2;
    default: return 0;
  }
}

QSResultEnum DrawCustomParam::Draw(DrawParam& param) {
  if (!mRender || !mContext || !vertices || !format || !shader || !shader->GetImpl()) return QS_FAIL;
  // A set primitiveCount wins; otherwise the index count is used when indexed, else the vertex
  // count.
  const std::int64_t count =
      primitiveCount != 0 ? primitiveCount : PrimitivesOf(type, indexBuffer ? indexCount : vertexCount);
  // Too few vertices for one primitive: nothing to record.
  if (count <= 0) return QS_OK;

  RunVertexPipeline(param, vertices, *format, vertexCount);
  SetShaderImpl(shader->GetImpl());
  GiveProjection(shader);
  SetVertexBuffer(vertexBuffer);
  const auto primitives = static_cast<std::uint32_t>(count);
  if (indexBuffer) {
    // The index buffer is set before ApplyState so the applied state includes it.
    SetIndexBuffer(indexBuffer);
    ApplyState();
    return mRender->RecordDrawIndexed(type, startIndex, primitives, startVertex, vertexCount);
  }
  ApplyState();
  return mRender->RecordDraw(type, startVertex, primitives);
}

}  // namespace render
