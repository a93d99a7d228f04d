#pragma once

#include <cstdint>

#include "Core/Math/Vector3.h"

namespace layer {
class Layer;
}

namespace widget {

class Widget;

// The mouse capture: while a widget holds it, mouse events go only to its listener's
// captured-event operations, with the point carried into the capture layer's space (or its
// parent's when pointInParentSpace is set).
struct MouseCapture {
  Widget* widget = nullptr;  // null: no capture
  layer::Layer* layer = nullptr;
  math::Vector3 point;  // where the press was, in the capture layer's space
  std::uint32_t pointInParentSpace = 1;
};

}  // namespace widget
