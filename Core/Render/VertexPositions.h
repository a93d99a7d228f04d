#pragma once
// Walks the positions of a vertex array of any registered format.

#include <cstdint>
#include <cstring>

#include "Core/Math/Vector3.h"
#include "Core/Render/VertexFormat.h"

namespace render {

// Calls f(position) for x, y and z of every vertex (a missing z reads as 0 and is not
// written back); the w of 4-component positions is left alone.
template <class F>
void ForEachPosition(void* vertices, const VertexFormat& format, std::uint32_t count, F&& f) {
  if (!vertices || format.position.components < 2) return;
  const std::size_t size = format.position.components >= 3 ? 3 * sizeof(float) : 2 * sizeof(float);
  std::uint8_t* at = static_cast<std::uint8_t*>(vertices) + format.position.offset;
  for (std::uint32_t i = 0; i < count; ++i, at += format.stride) {
    math::Vector3 p;
    std::memcpy(&p, at, size);
    f(p);
    std::memcpy(at, &p, size);
  }
}

}  // namespace render
