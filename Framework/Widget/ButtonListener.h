#pragma once

#include "Core/Base/Result.h"

namespace widget {

class Button;

// Told when a button is clicked: pressed and released over the same button.
class ButtonListener {
 public:
  virtual ~ButtonListener() = default;
  virtual QSResultEnum OnButtonClick(Button* /*button*/) { return QS_OK; }
};

}  // namespace widget
