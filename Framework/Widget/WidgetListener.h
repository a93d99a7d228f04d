#pragma once

#include <cstdint>

#include "Core/Base/Result.h"
#include "Core/Math/Vector3.h"
#include "Framework/Widget/MouseCapture.h"

namespace layer {
class Layer;
}
namespace render {
class Graphics;
}

namespace widget {

class FrameManager;

// Receives a widget's callbacks. Every operation returns QS_OK by default, except three of
// the captured-mouse operations:
// - OnCapturedMouseUp releases the capture and re-sends the last mouse position;
// - OnCapturedMouseMove hit-tests the move again over the captured widget's layer when the
//   widget is active;
// - OnCapturedMouseDrag does the same for the drag and, when nothing there handled it,
//   clears the frame's hovered widget.
// Captured points are in the capture layer's space (or its parent's, see MouseCapture).
class WidgetListener {
 public:
  WidgetListener() = default;
  WidgetListener(const WidgetListener&) = delete;
  WidgetListener& operator=(const WidgetListener&) = delete;
  virtual ~WidgetListener() = default;

  virtual QSResultEnum OnUpdate(float dt);
  virtual QSResultEnum OnPreDraw(render::Graphics* graphics, layer::Layer* layer);
  virtual QSResultEnum OnPostDraw(render::Graphics* graphics, layer::Layer* layer);
  virtual QSResultEnum OnAttach();
  virtual QSResultEnum OnDetach();
  virtual QSResultEnum OnShow(FrameManager* manager);
  virtual QSResultEnum OnHide();
  virtual QSResultEnum OnHover(bool hovered);
  virtual QSResultEnum OnChildHover(bool hovered);
  virtual QSResultEnum OnDisable(bool disabled);
  virtual QSResultEnum OnDisableAlternate(bool disabled);
  virtual QSResultEnum OnKeyDown(int key);
  virtual QSResultEnum OnKeyUp(int key);
  virtual QSResultEnum OnChar(wchar_t unit);
  virtual QSResultEnum OnCapturedMouseDown(const MouseCapture& capture, const math::Vector3& point, int button);
  virtual QSResultEnum OnCapturedMouseUp(const MouseCapture& capture, const math::Vector3& point, int button);
  virtual QSResultEnum OnCapturedMouseDoubleClick(const MouseCapture& capture, const math::Vector3& point,
                                                  int button);
  virtual QSResultEnum OnCapturedMouseMove(const MouseCapture& capture, const math::Vector3& point);
  virtual QSResultEnum OnCapturedMouseDrag(const MouseCapture& capture, const math::Vector3& point);
  virtual QSResultEnum OnCapturedMouseWheel(const MouseCapture& capture, const math::Vector3& point,
                                            std::int16_t delta);
};

}  // namespace widget
