#pragma once
// An image button of a layered image: part 0 normal, part 1 hovered. Hovering cross-fades to
// the hovered picture; a press squashes the button a little.

#include <cstdint>
#include <string>

#include "Framework/Gui/GameControl.h"
#include "Framework/Widget/Button.h"
#include "Framework/Widget/ButtonMediator.h"

namespace file {
class ImageContainer;
}

class TamselButton : public gui::GameControl, public widget::Button, public widget::ButtonMediator {
 public:
  static constexpr float kHoverSpeed = 3.0f;  // per second
  static constexpr float kPressSpeed = 5.0f;  // per second

  TamselButton();

  // Parts from the folder's entries, centred on the control; the shadow lies below them and
  // is never hit.
  QSResultEnum Init(file::ImageContainer* folder, const std::wstring& normal, const std::wstring& hover,
                    const std::wstring& shadow);

  // The shown picture takes the hits.
  void SetVisualState(std::uint32_t state) override;
  QSResultEnum OnUpdate(float dt) override;

  float GetHoverValue() const { return mHover; }
  float GetPressValue() const { return mPress; }

 private:
  float mHover = 0.0f;
  float mPress = 0.0f;
};

// Binds the control as a button's layer and the mediator as the hit-test listener of the
// parts the helper makes (shared by the button and the switch).
void BindTamselControl(gui::GameControl& control, widget::Button& button, widget::ButtonMediator& mediator,
                       file::ImageContainer* folder);
// The squash or swell of a control: scale (s, s, 0), set only when it changes.
void SetTamselScale(gui::GameControl& control, float s);
