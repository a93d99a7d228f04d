/*
 * Moves the x and y of vertex positions for the draw parameters. A translation adds an offset; a
 * 2D transform either goes through its full matrix or applies translation, scale and post-offset
 * as separate steps, skipping each step that does nothing.
 */
#include "Core/Render/DrawParam.h"

#include <cmath>

#include "Core/Render/VertexPositions.h"

namespace render {

namespace {

// Each component is compared with the Vector3 tolerance, so tiny offsets count as none.
bool NearZero(const math::Vector2& v) {
  return std::fabs(v.x) <= math::Vector3::kTolerance && std::fabs(v.y) <= math::Vector3::kTolerance;
}

}  // namespace

void TranslatePositions(void* vertices, const VertexFormat& format, std::uint32_t count, float dx, float dy) {
  ForEachPosition(vertices, format, count, [dx, dy](math::Vector3& p) {
    p.x += dx;
    p.y += dy;
  });
}

void TransformPositions(void* vertices, const VertexFormat& format, std::uint32_t count,
                        math::Transform2D& transform) {
  // A rotated or composed transform goes through its matrix; the steps below cover only
  // translation, scale and post-offset.
  if (transform.HasRotation() || transform.IsComposed()) {
    const math::Matrix3& matrix = transform.GetMatrix();
    ForEachPosition(vertices, format, count, [&matrix](math::Vector3& p) {
      const math::Vector2 moved = matrix.TransformPoint({p.x, p.y});
      p.x = moved.x;
      p.y = moved.y;
    });
    return;
  }
  const math::Vector2 translation = transform.GetTranslation();
  const math::Vector2 post = transform.GetPostOffset();
  const math::Vector2 scale = transform.GetScale();
  // The order is translate, scale, then offset: translation (10, 0), scale (2, 2) and post-offset
  // (1, 1) move (3, 4) to (27, 9).
  const bool translate = !NearZero(translation), scaled = transform.HasScale(), offset = !NearZero(post);
  ForEachPosition(vertices, format, count, [&](math::Vector3& p) {
    if (translate) {
      p.x += translation.x;
      p.y += translation.y;
    }
    if (scaled) {
      p.x *= scale.x;
      p.y *= scale.y;
    }
    if (offset) {
      p.x += post.x;
      p.y += post.y;
    }
  });
}

}  // namespace render
