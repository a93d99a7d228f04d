#pragma once

#include <cstdint>

#include "Core/Math/Vector3.h"
#include "Framework/Layer/HitTestListener.h"

namespace layer {

class Layer;

// One listener call of a hit test.
struct HitTestParam {
  Layer* hitLayer = nullptr;
  math::Vector3 hitPoint;  // in the hit layer's space
  Layer* currentLayer = nullptr;
  math::Vector3 currentPoint;  // in the current layer's space
  HitTestListener* listener = nullptr;
  int state = kHitNotHandled;
  bool bubbled = false;  // call the OnChild* variant
  bool handledBelow = false;
};

// The event records. Buttons: 1 left, 2 middle, 3 right.
struct OnMouseDown {
  int button = 0;
};
struct OnMouseUp {
  int button = 0;
};
struct OnMouseMove {};
struct OnMouseDrag {};
// The wheel delta as the input gives it (multiples of 120, negative towards the user).
struct OnMouseWheel {
  std::int16_t delta = 0;
};

}  // namespace layer
