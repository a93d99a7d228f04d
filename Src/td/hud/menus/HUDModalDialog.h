#pragma once
// A question on the board: caption, text, a cancelling and a confirming button. The board
// hands it the press and deletes it once its open flag is cleared.

#include "Src/td/hud/menus/HUDModalMessage.h"

class HUDModalDialog : public HUDModalMessage {
 public:
  HUDModalDialog(HUD& hud, const std::wstring& caption, const std::wstring& message);
  ~HUDModalDialog() override;

  // Both close the question; the questions that act replace confirm.
  virtual void confirm();
  virtual void cancel();

  // The first over button holding the point decides by its position: the first cancels, the
  // second confirms; later buttons are passed over.
  void onMouseDown(int x, int y) override;
};
