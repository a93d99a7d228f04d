#pragma once

#include "Core/Base/Result.h"

namespace widget {

class Slider;

// Told about a slider's new value before it is stored; an error keeps the old value.
class SliderListener {
 public:
  virtual ~SliderListener() = default;
  virtual QSResultEnum OnSliderChange(Slider* /*slider*/, float /*value*/) { return QS_OK; }
  virtual QSResultEnum OnSliderDrag(Slider* /*slider*/, float /*value*/) { return QS_OK; }
};

}  // namespace widget
