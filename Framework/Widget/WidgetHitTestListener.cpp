/*
 * Each mouse entry point drops the event when no widget is bound and then does the frame
 * bookkeeping for its kind. Press and double click focus the frame; move and drag set the hover.
 * Next comes the disabled check, and only then the matching Handle virtual, whose defaults do
 * nothing and report QS_OK. Overriding the Handle methods and PrepareCapture therefore changes the
 * response while this order stays in place for every subclass.
 */
#include "Framework/Widget/WidgetHitTestListener.h"

#include "Framework/Widget/Frame.h"
#include "Framework/Widget/FrameFocus.h"
#include "Framework/Widget/FrameManager.h"
#include "Framework/Widget/Widget.h"

namespace widget {

QSResultEnum WidgetHitTestListener::OnMouseDown(const math::Vector3& point, int button) {
  if (!mWidget) return QS_OK;
  // A failure from focusing the frame is returned at once, before the disabled check or the
  // handler runs; a disabled widget still focuses its frame.
  if (const QSResultEnum result = FocusFrameOf(mWidget); result != QS_OK) return result;
  if (mWidget->IsDisabled()) return QS_OK;
  // The capture is set before HandleMouseDown runs, so the handler already sees it in place;
  // without a frame manager the press goes on without a capture.
  if (mWidget->GetCaptureOnPress() != 0) {
    if (FrameManager* manager = mWidget->GetFrameManager()) {
      MouseCapture capture;
      PrepareCapture(point, capture);
      manager->SetCapture(capture);
    }
  }
  return HandleMouseDown(point, button);
}

QSResultEnum WidgetHitTestListener::OnMouseUp(const math::Vector3& point, int button) {
  // Release and wheel touch neither focus nor hover, so only the binding and the disabled state
  // are checked.
  if (!mWidget || mWidget->IsDisabled()) return QS_OK;
  return HandleMouseUp(point, button);
}

QSResultEnum WidgetHitTestListener::OnMouseDoubleClick(const math::Vector3& point, int button) {
  if (!mWidget) return QS_OK;
  if (const QSResultEnum result = FocusFrameOf(mWidget); result != QS_OK) return result;
  if (mWidget->IsDisabled()) return QS_OK;
  return HandleMouseDoubleClick(point, button);
}

QSResultEnum WidgetHitTestListener::OnMouseMove(const math::Vector3& point) {
  if (!mWidget) return QS_OK;
  // A failure from updating the hover is returned before the disabled check, as with focus on
  // press.
  if (const QSResultEnum result = SetFrameHover(mWidget, mWidget); result != QS_OK) return result;
  if (mWidget->IsDisabled()) return QS_OK;
  return HandleMouseMove(point);
}

QSResultEnum WidgetHitTestListener::OnMouseDrag(const math::Vector3& point) {
  if (!mWidget) return QS_OK;
  if (const QSResultEnum result = SetFrameHover(mWidget, mWidget); result != QS_OK) return result;
  if (mWidget->IsDisabled()) return QS_OK;
  return HandleMouseDrag(point);
}

QSResultEnum WidgetHitTestListener::OnMouseWheel(const math::Vector3& point, std::int16_t delta) {
  if (!mWidget || mWidget->IsDisabled()) return QS_OK;
  return HandleMouseWheel(point, delta);
}

// Every default reports the event as handled without doing anything.
QSResultEnum WidgetHitTestListener::HandleMouseDown(const math::Vector3&, int) { return QS_OK; }
QSResultEnum WidgetHitTestListener::HandleMouseUp(const math::Vector3&, int) { return QS_OK; }
QSResultEnum WidgetHitTestListener::HandleMouseDoubleClick(const math::Vector3&, int) { return QS_OK; }
QSResultEnum WidgetHitTestListener::HandleMouseMove(const math::Vector3&) { return QS_OK; }
QSResultEnum WidgetHitTestListener::HandleMouseDrag(const math::Vector3&) { return QS_OK; }
QSResultEnum WidgetHitTestListener::HandleMouseWheel(const math::Vector3&, std::int16_t) { return QS_OK; }

void WidgetHitTestListener::PrepareCapture(const math::Vector3& point, MouseCapture& capture) {
  capture.widget = mWidget;
  // currentLayer comes from layer::HitTestListener, so the capture records the layer whose hit
  // test delivered this press.
  capture.layer = currentLayer;
  capture.point = point;
  capture.pointInParentSpace = 1;
}

}  // namespace widget
