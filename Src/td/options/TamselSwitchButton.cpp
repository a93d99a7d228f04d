/*
 * Builds an on/off switch from three pictures and animates it on each update. SetState records the
 * state and, while on, removes the button's listener from the unselected pictures. OnUpdate fades
 * the pictures by mOnValue and mHover and swells the control on hover. Init loads the parts, then
 * runs one zero-time update so the alphas match the starting values at once.
 */
#include "Src/td/options/TamselSwitchButton.h"

#include <cmath>
#include <numbers>

#include "Core/Math/MoveTowards.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Widget/TrapHitTestListener.h"
#include "Src/td/options/TamselButton.h"

TamselSwitchButton::TamselSwitchButton() { SetPartCount(3); }

QSResultEnum TamselSwitchButton::Init(file::ImageContainer* folder, const std::wstring& notSelected,
                                      const std::wstring& hover, const std::wstring& selected,
                                      const std::wstring& shadow) {
  BindTamselControl(*this, *this, *this, folder);
  layer::ImageLayer* on = nullptr;
  if (const QSResultEnum result = LoadPart(0, selected, &on); result != QS_OK) return result;
  // Clicks on the selected picture go to the trap listener, not to the button's mediator.
  if (on) on->layer::Layer::SetListener(GetTrapListener());
  if (const QSResultEnum result = LoadPart(1, notSelected); result != QS_OK) return result;
  if (const QSResultEnum result = LoadPart(2, hover); result != QS_OK) return result;
  CenterParts();
  if (!shadow.empty()) {
    if (const QSResultEnum result = CreateImageLayerAtBottom(shadow, gui::HitIgnored); result != QS_OK) return result;
  }
  SetVisualState(kNormal);
  // A zero dt moves no value, so this call only applies alphas and scale for the starting values.
  return OnUpdate(0.0f);
}

void TamselSwitchButton::SetState(bool on) {
  mOn = on;
  // Turning off gives parts 1 and 2 the mediator back, so they take clicks again.
  layer::HitTestListener* listener = on ? nullptr : static_cast<widget::WidgetHitTestListener*>(this);
  for (std::size_t index : {std::size_t{1}, std::size_t{2}}) {
    if (layer::ImageLayer* part = GetPart(index)) part->layer::Layer::SetListener(listener);
  }
}

void TamselSwitchButton::SetVisualState(std::uint32_t state) {
  const bool normal = state == kNormal;
  // kNormal lets the unselected picture take hits; every other state gives hits to the hovered
  // one.
  if (layer::ImageLayer* part = GetPart(1)) part->SetHitEnabled(normal);
  if (layer::ImageLayer* part = GetPart(2)) part->SetHitEnabled(!normal);
}

QSResultEnum TamselSwitchButton::OnUpdate(float dt) {
  const std::uint32_t state = GetState();
  math::MoveTowards(mHover, kHoverSpeed * dt, state == kOver || state == kPressed ? 1.0f : 0.0f);
  math::MoveTowards(mPress, kPressSpeed * dt, state == kPressed ? 1.0f : 0.0f);
  math::MoveTowards(mOnValue, kOnSpeed * dt, mOn ? 1.0f : 0.0f);
  const float off = 1.0f - mOnValue;
  // The hovered picture shows only while off: its alpha is mHover × (1 − mOnValue).
  if (layer::ImageLayer* part = GetPart(2)) part->SetAlpha(mHover * off);
  if (layer::ImageLayer* part = GetPart(1)) {
    // Same 0.9 threshold as the button, scaled by off. For example, mHover 0.95 with the switch
    // fully off gives 0.5.
    part->SetAlpha(off * (mHover > 0.9f ? 1.0f - (mHover - 0.9f) * 10.0f : 1.0f));
  }
  // The selected picture reaches full alpha by mOnValue 0.1. For example, 0.05 gives 0.5; it then
  // stays opaque while the others fade.
  if (layer::ImageLayer* part = GetPart(0)) part->SetAlpha(mOnValue < 0.1f ? mOnValue * 10.0f : 1.0f);
  // A full hover swells the control to 1.1.
  const float swell = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * mHover);
  SetTamselScale(*this, 1.0f + swell * 0.1f);
  return QS_OK;
}
