/*
 * Every trapped event goes to the widget's frame: a press or double click focuses it through
 * FocusFrameOf, a move or drag clears its hovered widget through SetFrameHover with null.
 */
#include "Framework/Widget/TrapHitTestListener.h"

#include "Framework/Widget/FrameFocus.h"

namespace widget {

QSResultEnum TrapHitTestListener::OnMouseDown(const math::Vector3&, int) { return FocusFrameOf(mWidget); }
QSResultEnum TrapHitTestListener::OnMouseDoubleClick(const math::Vector3&, int) { return FocusFrameOf(mWidget); }
QSResultEnum TrapHitTestListener::OnMouseMove(const math::Vector3&) { return SetFrameHover(mWidget, nullptr); }
QSResultEnum TrapHitTestListener::OnMouseDrag(const math::Vector3&) { return SetFrameHover(mWidget, nullptr); }

}  // namespace widget
