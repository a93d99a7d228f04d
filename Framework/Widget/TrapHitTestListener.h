#pragma once

#include "Framework/Layer/HitTestListener.h"

namespace widget {

class Widget;

// Swallows the mouse events of the layers it listens to: a press or double click gives the
// widget's frame the focus, a move or drag clears the frame's hovered widget, and every event
// counts as handled.
class TrapHitTestListener : public layer::HitTestListener {
 public:
  explicit TrapHitTestListener(Widget* widget) : mWidget(widget) {}

  QSResultEnum OnMouseDown(const math::Vector3& point, int button) override;
  QSResultEnum OnMouseDoubleClick(const math::Vector3& point, int button) override;
  QSResultEnum OnMouseMove(const math::Vector3& point) override;
  QSResultEnum OnMouseDrag(const math::Vector3& point) override;

  Widget* GetWidget() const { return mWidget; }

 private:
  Widget* mWidget;
};

}  // namespace widget
