#pragma once
// The vertex types of all 2D drawing. Colours are packed ARGB, blue in the low byte.

#include <cstdint>

namespace render {

// Images, text and particles.
struct SVertex2D {
  static constexpr int kFormatIndex = 0;
  float x, y, z, w;        // position in pixels; the vertex shader applies the projection
  std::uint32_t diffuse;   // colour
  std::uint32_t specular;  // green: tint weight, blue: its complement
  float u, v;
};

// Lines and filled rectangles.
struct SVertexGeom {
  static constexpr int kFormatIndex = 1;
  float x, y, z;
  std::uint32_t diffuse;
};

// Registered without cache capacity: nothing draws with it.
struct SVertexRT {
  static constexpr int kFormatIndex = 2;
  float x, y, z, w;
  float u, v;
};

static_assert(sizeof(SVertex2D) == 32 && sizeof(SVertexGeom) == 16 && sizeof(SVertexRT) == 24);

}  // namespace render
