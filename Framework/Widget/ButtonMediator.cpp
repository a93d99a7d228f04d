/*
 * Maps a button's hover, disable, press and captured release onto the normal, over and pressed
 * states. Each change is shown through SetVisualState before it is stored. A release while still
 * over the button becomes a click sent to the button's listener.
 */
#include "Framework/Widget/ButtonMediator.h"

#include "Framework/Layer/Layer.h"
#include "Framework/Widget/Button.h"

namespace widget {

void ButtonMediator::Bind(Button* button, bool owned) {
  mButton = button;
  SetWidget(button);
  if (!button) return;
  button->SetListener(this, true);
  button->SetMediator(this, owned);
  if (layer::Layer* layer = button->GetLayer()) layer->SetListener(static_cast<WidgetHitTestListener*>(this));
}

void ButtonMediator::ChangeState(std::uint32_t state) {
  if (!mButton || mButton->GetState() == state) return;
  SetVisualState(state);
  mButton->SetState(state);
}

QSResultEnum ButtonMediator::OnHover(bool hovered) {
  if (!mButton) return QS_OK;
  std::uint32_t target = Button::kNormal;
  // A hovered button shows pressed while it holds the capture, as when the pointer is dragged out
  // and back in. A disabled button stays normal.
  if (hovered && !mButton->IsDisabled()) target = mButton->IsCaptured() ? Button::kPressed : Button::kOver;
  ChangeState(target);
  return QS_OK;
}

QSResultEnum ButtonMediator::OnDisable(bool disabled) {
  if (!mButton) return QS_OK;
  ChangeState(!disabled && mButton->IsHovered() ? Button::kOver : Button::kNormal);
  return QS_OK;
}

QSResultEnum ButtonMediator::HandleMouseDown(const math::Vector3&, int) {
  ChangeState(Button::kPressed);
  return QS_OK;
}

QSResultEnum ButtonMediator::OnCapturedMouseUp(const MouseCapture& capture, const math::Vector3& point, int button) {
  // Releasing the capture re-sends the mouse position, so the hover tells whether the
  // release happened over the button.
  if (const QSResultEnum result = WidgetListener::OnCapturedMouseUp(capture, point, button); result != QS_OK) {
    return result;
  }
  Button* target = mButton;
  if (!target) return QS_OK;
  if (!target->IsHovered()) {
    ChangeState(Button::kNormal);
    return QS_OK;
  }
  // The state becomes over before the listener runs, so a listener that changes the state has the
  // last word.
  ChangeState(Button::kOver);
  return target->GetButtonListener()->OnButtonClick(target);
}

}  // namespace widget
