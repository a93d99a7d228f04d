/*
 * Gives every WidgetListener callback a default body. The captured-mouse defaults that do work
 * each start from capture.widget and do nothing when it is null. Move and drag re-run the layer
 * hit test from the captured widget's layer with a fresh handled flag, so listeners there still
 * get these events while the capture holds. Overrides that replace OnCapturedMouseUp take over
 * releasing the capture themselves.
 */
#include "Framework/Widget/WidgetListener.h"

#include "Framework/Layer/HitTest.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Widget/Frame.h"
#include "Framework/Widget/FrameManager.h"
#include "Framework/Widget/Widget.h"

namespace widget {

QSResultEnum WidgetListener::OnUpdate(float) { return QS_OK; }
QSResultEnum WidgetListener::OnPreDraw(render::Graphics*, layer::Layer*) { return QS_OK; }
QSResultEnum WidgetListener::OnPostDraw(render::Graphics*, layer::Layer*) { return QS_OK; }
QSResultEnum WidgetListener::OnAttach() { return QS_OK; }
QSResultEnum WidgetListener::OnDetach() { return QS_OK; }
QSResultEnum WidgetListener::OnShow(FrameManager*) { return QS_OK; }
QSResultEnum WidgetListener::OnHide() { return QS_OK; }
QSResultEnum WidgetListener::OnHover(bool) { return QS_OK; }
QSResultEnum WidgetListener::OnChildHover(bool) { return QS_OK; }
QSResultEnum WidgetListener::OnDisable(bool) { return QS_OK; }
QSResultEnum WidgetListener::OnDisableAlternate(bool) { return QS_OK; }
QSResultEnum WidgetListener::OnKeyDown(int) { return QS_OK; }
QSResultEnum WidgetListener::OnKeyUp(int) { return QS_OK; }
QSResultEnum WidgetListener::OnChar(wchar_t) { return QS_OK; }

QSResultEnum WidgetListener::OnCapturedMouseDown(const MouseCapture&, const math::Vector3&, int) { return QS_OK; }

QSResultEnum WidgetListener::OnCapturedMouseUp(const MouseCapture& capture, const math::Vector3&, int) {
  // A capture without a widget, or a widget without a frame manager, has nothing to release and
  // still reports QS_OK.
  FrameManager* manager = capture.widget ? capture.widget->GetFrameManager() : nullptr;
  return manager ? manager->ReleaseCapture(true) : QS_OK;
}

QSResultEnum WidgetListener::OnCapturedMouseDoubleClick(const MouseCapture&, const math::Vector3&, int) {
  return QS_OK;
}

QSResultEnum WidgetListener::OnCapturedMouseMove(const MouseCapture& capture, const math::Vector3& point) {
  Widget* widget = capture.widget;
  // An inactive or layerless captured widget ignores moves; the handled flag is not looked at
  // afterwards.
  if (!widget || !widget->IsActive() || !widget->GetLayer()) return QS_OK;
  bool handled = false;
  return layer::HitTestMouseMove(widget->GetLayer(), point, layer::OnMouseMove{}, handled);
}

QSResultEnum WidgetListener::OnCapturedMouseDrag(const MouseCapture& capture, const math::Vector3& point) {
  Widget* widget = capture.widget;
  if (!widget || !widget->IsActive() || !widget->GetLayer()) return QS_OK;
  Frame* frame = widget->GetFrame();
  // The frame's layer bounds are recomputed before the hit test, so the drag is tested against
  // where the layers are now.
  if (frame && frame->GetLayer()) frame->GetLayer()->UpdateBounds();
  bool handled = false;
  if (const QSResultEnum result = layer::HitTestMouseDrag(widget->GetLayer(), point, layer::OnMouseDrag{}, handled);
      result != QS_OK) {
    return result;
  }
  // A drag that nothing under the captured layer handled clears the frame's hover; a handled drag
  // leaves the hover as the hit set it.
  if (!handled && frame) return frame->UpdateHover(nullptr);
  return QS_OK;
}

QSResultEnum WidgetListener::OnCapturedMouseWheel(const MouseCapture&, const math::Vector3&, std::int16_t) {
  return QS_OK;
}

}  // namespace widget
