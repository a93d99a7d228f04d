#pragma once

#include "Framework/Layer/HitTestListener.h"
#include "Framework/Widget/MouseCapture.h"

namespace widget {

class Widget;

// Turns the mouse events of a widget's layers into the widget's handlers. A press or double
// click gives the widget's frame the focus, a move or drag makes the widget the hovered one;
// then a disabled widget (own or inherited) stops there, the event still counting as
// handled. A press on a widget with capture on press starts a capture (PrepareCapture).
class WidgetHitTestListener : public layer::HitTestListener {
 public:
  explicit WidgetHitTestListener(Widget* widget = nullptr) : mWidget(widget) {}

  Widget* GetWidget() const { return mWidget; }
  void SetWidget(Widget* widget) { mWidget = widget; }

  QSResultEnum OnMouseDown(const math::Vector3& point, int button) override;
  QSResultEnum OnMouseUp(const math::Vector3& point, int button) override;
  QSResultEnum OnMouseDoubleClick(const math::Vector3& point, int button) override;
  QSResultEnum OnMouseMove(const math::Vector3& point) override;
  QSResultEnum OnMouseDrag(const math::Vector3& point) override;
  QSResultEnum OnMouseWheel(const math::Vector3& point, std::int16_t delta) override;

  virtual QSResultEnum HandleMouseDown(const math::Vector3& point, int button);
  virtual QSResultEnum HandleMouseUp(const math::Vector3& point, int button);
  virtual QSResultEnum HandleMouseDoubleClick(const math::Vector3& point, int button);
  virtual QSResultEnum HandleMouseMove(const math::Vector3& point);
  virtual QSResultEnum HandleMouseDrag(const math::Vector3& point);
  virtual QSResultEnum HandleMouseWheel(const math::Vector3& point, std::int16_t delta);

  // By default: this widget, the current layer, the point, point in parent space.
  virtual void PrepareCapture(const math::Vector3& point, MouseCapture& capture);

 protected:
  Widget* mWidget;
};

}  // namespace widget
