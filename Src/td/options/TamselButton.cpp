/*
 * Builds an image button from two pictures in an image container and animates it on each update.
 * Hovering fades the hovered part in and, near the end, the normal part out; a press shrinks the
 * control slightly. BindTamselControl and SetTamselScale are helpers that the switch button
 * shares. Init loads the parts that SetVisualState and OnUpdate act on, though both skip parts
 * that are missing.
 */
#include "Src/td/options/TamselButton.h"

#include <cmath>
#include <numbers>

#include "Core/Math/MoveTowards.h"
#include "Framework/Layer/ImageLayer.h"

void BindTamselControl(gui::GameControl& control, widget::Button& button, widget::ButtonMediator& mediator,
                       file::ImageContainer* folder) {
  // Bound before the layer is set: the control layer itself gets no listener, so a part
  // without one passes its clicks on to the dialog instead of the button.
  mediator.Bind(&button, false);
  button.SetLayer(&control, false, false);
  control.gui::GameControlHelper::Init(folder, &button, static_cast<widget::WidgetHitTestListener*>(&mediator),
                                       nullptr, false);
}

void SetTamselScale(gui::GameControl& control, float s) {
  const math::Vector3& scale = control.GetScale();
  if (scale.x == s && scale.y == s && scale.z == 0.0f) return;
  control.SetScale({s, s, 0.0f});
}

TamselButton::TamselButton() { SetPartCount(2); }

QSResultEnum TamselButton::Init(file::ImageContainer* folder, const std::wstring& normal, const std::wstring& hover,
                                const std::wstring& shadow) {
  BindTamselControl(*this, *this, *this, folder);
  // A failed load returns at once, leaving later parts unloaded and the visual state unset.
  if (const QSResultEnum result = LoadPart(0, normal); result != QS_OK) return result;
  if (const QSResultEnum result = LoadPart(1, hover); result != QS_OK) return result;
  CenterParts();
  if (!shadow.empty()) {
    if (const QSResultEnum result = CreateImageLayerAtBottom(shadow, gui::HitIgnored); result != QS_OK) return result;
  }
  SetVisualState(kNormal);
  return QS_OK;
}

void TamselButton::SetVisualState(std::uint32_t state) {
  const bool normal = state == kNormal;
  // Only one part takes hits. kNormal enables part 0; every other state enables part 1.
  if (layer::ImageLayer* part = GetPart(0)) part->SetHitEnabled(normal);
  if (layer::ImageLayer* part = GetPart(1)) part->SetHitEnabled(!normal);
}

QSResultEnum TamselButton::OnUpdate(float dt) {
  const std::uint32_t state = GetState();
  // At 3 per second, a full fade from 0 to 1 takes about a third of a second, whether the button
  // is hovered or pressed.
  math::MoveTowards(mHover, kHoverSpeed * dt, state == kOver || state == kPressed ? 1.0f : 0.0f);
  math::MoveTowards(mPress, kPressSpeed * dt, state == kPressed ? 1.0f : 0.0f);
  if (layer::ImageLayer* part = GetPart(1)) part->SetAlpha(mHover);
  // The normal picture stays opaque until mHover passes 0.9, then fades linearly to 0 at mHover 1.
  // For example, mHover 0.95 gives alpha 0.5, so the normal picture stays under the hovered one
  // until the cross-fade is nearly done.
  if (layer::ImageLayer* part = GetPart(0)) part->SetAlpha(mHover > 0.9f ? 1.0f - (mHover - 0.9f) * 10.0f : 1.0f);
  // Cosine ease of mPress: 0 gives 0, 0.5 gives 0.5 and 1 gives 1. A full press scales the control
  // to 0.95.
  const float press = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * mPress);
  SetTamselScale(*this, 1.0f - press * 0.05f);
  return QS_OK;
}
