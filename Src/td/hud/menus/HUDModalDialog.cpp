/*
 * Turns the one-button message into a two-button question: the confirming button loses its
 * centring shift and the cancelling button shows again.
 */
#include "Src/td/hud/menus/HUDModalDialog.h"

HUDModalDialog::HUDModalDialog(HUD& hud, const std::wstring& caption, const std::wstring& message)
    : HUDModalMessage(hud, caption, message, -1) {
  if (overButtons.size() < 2) return;
  overButtons[1]->offsetX = 0.0f;
  overButtons[0]->visible = true;
}

HUDModalDialog::~HUDModalDialog() = default;

void HUDModalDialog::confirm() { open = false; }

void HUDModalDialog::cancel() { open = false; }

void HUDModalDialog::onMouseDown(int x, int y) {
  // A hit on a third or later button does nothing, and the loop goes on to the next button.
  for (std::size_t i = 0; i < overButtons.size(); ++i) {
    if (!overButtons[i]->hitTest(x, y)) continue;
    if (i == 0) {
      cancel();
      return;
    }
    if (i == 1) {
      confirm();
      return;
    }
  }
}
