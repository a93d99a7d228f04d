#pragma once

#include "Framework/Widget/Frame.h"
#include "Framework/Widget/WidgetHitTestListener.h"
#include "Framework/Widget/WidgetListener.h"

namespace widget {

// A screen: a frame that is its own widget listener (with the draw hooks) and its hit
// rectangle's mouse listener.
class BaseBoard : public Frame, public WidgetListener, public WidgetHitTestListener {
 public:
  BaseBoard();

  // The screen's start hook, called when it becomes the current screen.
  virtual QSResultEnum Init() { return QS_OK; }
};

}  // namespace widget
