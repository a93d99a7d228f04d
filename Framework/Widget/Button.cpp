/*
 * A button captures on press and starts active. Clicks go to an optional handler, and an owned
 * mediator is deleted when replaced or destroyed.
 */
#include "Framework/Widget/Button.h"

#include "Framework/Widget/WidgetMediator.h"

namespace widget {

Button::Button() : mButtonListener(this) {
  SetCaptureOnPress(1);
  SetActive(true);
}

Button::~Button() {
  if (mOwnsMediator) delete mMediator;
}

WidgetTypeInfo& Button::TypeInfo() {
  static WidgetTypeInfo info(Widget::TypeInfo());
  return info;
}

QSResultEnum Button::OnButtonClick(Button* button) { return mClick ? mClick(button) : QS_OK; }

void Button::SetMediator(WidgetMediator* mediator, bool owned) {
  // Setting the same mediator again keeps it alive.
  if (mediator != mMediator && mOwnsMediator) delete mMediator;
  mMediator = mediator;
  mOwnsMediator = mediator && owned;
}

}  // namespace widget
