#pragma once

namespace math {

// Four floats; the particle draw uses it as an RGBA colour.
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  // this = a * b, component by component (tinting one colour by another).
  void SetProduct(const Vector4& a, const Vector4& b) {
    x = a.x * b.x;
    y = a.y * b.y;
    z = a.z * b.z;
    w = a.w * b.w;
  }
};

}  // namespace math
