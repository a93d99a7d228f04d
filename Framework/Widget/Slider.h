#pragma once

#include <functional>

#include "Framework/Widget/SliderListener.h"
#include "Framework/Widget/Widget.h"

namespace widget {

// A value between a minimum and a maximum. The slider listener (by default the slider
// itself, which calls the change and drag handlers) is asked first; only then is the value
// stored.
class Slider : public Widget, public SliderListener {
 public:
  using Handler = std::function<QSResultEnum(Slider*, float)>;

  Slider();

  const WidgetTypeInfo& GetTypeInfo() const override { return TypeInfo(); }
  static WidgetTypeInfo& TypeInfo();

  QSResultEnum OnSliderChange(Slider* slider, float value) override;
  QSResultEnum OnSliderDrag(Slider* slider, float value) override;

  // OnSliderChange, then store, then UpdateKnob when `update` is set.
  QSResultEnum SetValue(float value, bool update);
  // The same through OnSliderDrag.
  QSResultEnum SetDragValue(float value, bool update);
  // Stores without telling the listener.
  void SetValueSilently(float value, bool update);
  // Shows the value (nothing in this base).
  virtual void UpdateKnob() {}

  float GetValue() const { return mValue; }
  float GetMinimum() const { return mMinimum; }
  float GetMaximum() const { return mMaximum; }
  void SetRange(float minimum, float maximum) {
    mMinimum = minimum;
    mMaximum = maximum;
  }
  SliderListener* GetSliderListener() const { return mSliderListener; }
  // Null restores the slider itself.
  void SetSliderListener(SliderListener* listener) { mSliderListener = listener ? listener : this; }
  void SetChangeHandler(Handler handler) { mChange = std::move(handler); }
  void SetDragHandler(Handler handler) { mDrag = std::move(handler); }

 private:
  SliderListener* mSliderListener;
  Handler mChange;
  Handler mDrag;
  float mMinimum = 0.0f;
  float mMaximum = 1.0f;
  float mValue = 0.0f;
};

}  // namespace widget
