#pragma once
// A two-state image switch: part 0 selected, part 1 not selected, part 2 not selected and
// hovered. The selected switch takes no clicks.

#include <cstdint>
#include <string>

#include "Framework/Gui/GameControl.h"
#include "Framework/Widget/Button.h"
#include "Framework/Widget/ButtonMediator.h"

namespace file {
class ImageContainer;
}

class TamselSwitchButton : public gui::GameControl, public widget::Button, public widget::ButtonMediator {
 public:
  static constexpr float kHoverSpeed = 3.0f;  // per second
  static constexpr float kPressSpeed = 5.0f;  // per second
  static constexpr float kOnSpeed = 5.0f;     // per second

  TamselSwitchButton();

  QSResultEnum Init(file::ImageContainer* folder, const std::wstring& notSelected, const std::wstring& hover,
                    const std::wstring& selected, const std::wstring& shadow);

  // While on, the unselected pictures have no listener: their clicks go past the switch.
  void SetState(bool on);
  bool IsOn() const { return mOn; }

  void SetVisualState(std::uint32_t state) override;
  QSResultEnum OnUpdate(float dt) override;

  float GetHoverValue() const { return mHover; }
  float GetOnValue() const { return mOnValue; }

 private:
  bool mOn = false;
  float mHover = 0.0f;
  float mPress = 0.0f;
  float mOnValue = 0.0f;
};
