/*
 * Helpers that act on the frame a widget sits in: they focus it through its manager or move its
 * hover, looking the frame up from the widget on each call.
 */
#include "Framework/Widget/FrameFocus.h"

#include "Framework/Widget/Frame.h"
#include "Framework/Widget/FrameManager.h"
#include "Framework/Widget/Widget.h"

namespace widget {

QSResultEnum FocusFrameOf(const Widget* widget) {
  FrameManager* manager = widget ? widget->GetFrameManager() : nullptr;
  return manager ? manager->SetFocus(widget->GetFrame()) : QS_OK;
}

QSResultEnum SetFrameHover(const Widget* widget, Widget* hovered) {
  Frame* frame = widget ? widget->GetFrame() : nullptr;
  return frame ? frame->UpdateHover(hovered) : QS_OK;
}

}  // namespace widget
