#include "Framework/Widget/TrapHitTestListener.h"

#include "Framework/Widget/Frame.h"
#include "Framework/Widget/FrameManager.h"
#include "Framework/Widget/Widget.h"

namespace widget {
namespace {

QSResultEnum FocusFrameOf(const Widget* widget) {
  FrameManager* manager = widget ? widget->GetFrameManager() : nullptr;
  return manager ? manager->SetFocus(widget->GetFrame()) : QS_OK;
}

QSResultEnum ClearHover(const Widget* widget) {
  Frame* frame = widget ? widget->GetFrame() : nullptr;
  return frame ? frame->UpdateHover(nullptr) : QS_OK;
}

}  // namespace

QSResultEnum TrapHitTestListener::OnMouseDown(const math::Vector3&, int) { return FocusFrameOf(mWidget); }
QSResultEnum TrapHitTestListener::OnMouseDoubleClick(const math::Vector3&, int) { return FocusFrameOf(mWidget); }
QSResultEnum TrapHitTestListener::OnMouseMove(const math::Vector3&) { return ClearHover(mWidget); }
QSResultEnum TrapHitTestListener::OnMouseDrag(const math::Vector3&) { return ClearHover(mWidget); }

}  // namespace widget
