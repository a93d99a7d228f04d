#pragma once

#include "Core/Base/Result.h"

namespace widget {

class Widget;

// What the hit-test listeners do to the frame a widget sits in. Both are QS_OK, doing nothing,
// for a null widget or one outside a frame.
// Gives the widget's frame the focus.
QSResultEnum FocusFrameOf(const Widget* widget);
// Makes `hovered` (null for none) the frame's hovered widget.
QSResultEnum SetFrameHover(const Widget* widget, Widget* hovered);

}  // namespace widget
