#pragma once

#include <cstdint>

#include "Framework/Widget/WidgetHitTestListener.h"
#include "Framework/Widget/WidgetListener.h"
#include "Framework/Widget/WidgetMediator.h"

namespace widget {

class Button;

// Drives a button: state 0 normal, 1 over, 2 pressed, following hover, disable, press and
// release; SetVisualState shows a state (nothing in this base). A click is a press and a
// release over the same button.
class ButtonMediator : public WidgetMediator, public WidgetListener, public WidgetHitTestListener {
 public:
  ButtonMediator() = default;

  // Becomes the button's listener (with the draw hooks), its mediator (deleted by the button
  // when owned) and the mouse listener of its layer.
  void Bind(Button* button, bool owned);
  virtual void SetVisualState(std::uint32_t /*state*/) {}

  QSResultEnum OnHover(bool hovered) override;
  QSResultEnum OnDisable(bool disabled) override;
  QSResultEnum HandleMouseDown(const math::Vector3& point, int button) override;
  QSResultEnum OnCapturedMouseUp(const MouseCapture& capture, const math::Vector3& point, int button) override;

  Button* GetButton() const { return mButton; }

 protected:
  // Shows and stores the state when it differs.
  void ChangeState(std::uint32_t state);

  Button* mButton = nullptr;
};

}  // namespace widget
