/*
 * Implements the slider's value path: SetValue and SetDragValue ask the current slider listener
 * first and store only on QS_OK, while the slider's own listener methods call the optional change
 * and drag handlers.
 */
#include "Framework/Widget/Slider.h"

namespace widget {

// The listener starts as the slider itself, so by default the handlers run; a press starts a
// capture.
Slider::Slider() : mSliderListener(this) {
  SetCaptureOnPress(1);
  SetActive(true);
}

WidgetTypeInfo& Slider::TypeInfo() {
  static WidgetTypeInfo info(Widget::TypeInfo());
  return info;
}

QSResultEnum Slider::OnSliderChange(Slider* slider, float value) { return mChange ? mChange(slider, value) : QS_OK; }

QSResultEnum Slider::OnSliderDrag(Slider* slider, float value) { return mDrag ? mDrag(slider, value) : QS_OK; }

QSResultEnum Slider::SetValue(float value, bool update) {
  if (const QSResultEnum result = mSliderListener->OnSliderChange(this, value); result != QS_OK) return result;
  SetValueSilently(value, update);
  return QS_OK;
}

QSResultEnum Slider::SetDragValue(float value, bool update) {
  if (const QSResultEnum result = mSliderListener->OnSliderDrag(this, value); result != QS_OK) return result;
  SetValueSilently(value, update);
  return QS_OK;
}

void Slider::SetValueSilently(float value, bool update) {
  mValue = value;
  if (update) UpdateKnob();
}

}  // namespace widget
