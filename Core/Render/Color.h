#pragma once

namespace render {

// A colour as four floats, 0..1 per channel.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

}  // namespace render
