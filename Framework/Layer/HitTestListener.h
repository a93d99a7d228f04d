#pragma once

#include <cstdint>

#include "Core/Base/Result.h"
#include "Core/Math/Vector3.h"

namespace layer {

class Layer;

// Hit-test states: what the walk does after a listener was called.
inline constexpr int kHitHandled = 0;     // stop: the event is handled
inline constexpr int kHitNotHandled = 1;  // go on testing the layers below the hit one
inline constexpr int kHitRedirect = 2;    // test the listener's own layer as the hit layer

// Event-mask bits: the bubbled events a listener wants from the layers below it.
inline constexpr std::uint32_t kMaskMouseDown = 0x01;
inline constexpr std::uint32_t kMaskMouseUp = 0x02;
inline constexpr std::uint32_t kMaskMouseDoubleClick = 0x04;
inline constexpr std::uint32_t kMaskMouseMove = 0x08;
inline constexpr std::uint32_t kMaskMouseDrag = 0x10;
inline constexpr std::uint32_t kMaskMouseWheel = 0x20;

// Receives mouse events hit-tested into a layer tree: the first six for hits on its own
// layer or on a listener-less layer below it, the OnChild* six for events bubbled up from a
// listener further down (only those its event mask asks for). Points are in the current
// layer's space. Double clicks arrive as presses; the double-click operations are never
// called by the hit test. The fields are set before each call; a handler may change the
// state. Every operation returns 0 by default.
class HitTestListener {
 public:
  HitTestListener() = default;
  HitTestListener(const HitTestListener&) = delete;
  HitTestListener& operator=(const HitTestListener&) = delete;
  virtual ~HitTestListener() = default;

  virtual QSResultEnum OnMouseDown(const math::Vector3& point, int button);
  virtual QSResultEnum OnMouseUp(const math::Vector3& point, int button);
  virtual QSResultEnum OnMouseDoubleClick(const math::Vector3& point, int button);
  virtual QSResultEnum OnMouseMove(const math::Vector3& point);
  virtual QSResultEnum OnMouseDrag(const math::Vector3& point);
  virtual QSResultEnum OnMouseWheel(const math::Vector3& point, std::int16_t delta);

  virtual QSResultEnum OnChildMouseDown(const math::Vector3& point, int button);
  virtual QSResultEnum OnChildMouseUp(const math::Vector3& point, int button);
  virtual QSResultEnum OnChildMouseDoubleClick(const math::Vector3& point, int button);
  virtual QSResultEnum OnChildMouseMove(const math::Vector3& point);
  virtual QSResultEnum OnChildMouseDrag(const math::Vector3& point);
  virtual QSResultEnum OnChildMouseWheel(const math::Vector3& point, std::int16_t delta);

  Layer* hitLayer = nullptr;      // deepest layer hit
  Layer* currentLayer = nullptr;  // layer whose listener is being called
  math::Vector3 currentPoint;     // the point in the current layer's space
  int state = kHitNotHandled;     // kHitHandled, kHitNotHandled or kHitRedirect
  bool handledBelow = false;      // bubbled calls: a listener further down handled it
  std::uint32_t eventMask = 0;    // kMask* bits of the bubbled events wanted
};

}  // namespace layer
