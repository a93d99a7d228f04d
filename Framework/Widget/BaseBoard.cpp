/*
 * The board acts as its own widget listener and as its layer's hit-test listener.
 */
#include "Framework/Widget/BaseBoard.h"

#include "Framework/Layer/Layer.h"

namespace widget {

BaseBoard::BaseBoard() : WidgetHitTestListener(this) {
  SetListener(this, true);
  GetLayer()->SetListener(static_cast<WidgetHitTestListener*>(this));
}

}  // namespace widget
