#pragma once
// The question before the tutorial is dropped, put on the board by the tutorial's skip button.

#include "Src/td/hud/menus/HUDModalDialog.h"

class TDTutorialEvents;

class HUDConfirmTutorialCancelDialog : public HUDModalDialog {
 public:
  // `tutorial` outlives the question (the tutorial, or a test's recording one).
  HUDConfirmTutorialCancelDialog(HUD& hud, TDTutorialEvents& tutorial);
  ~HUDConfirmTutorialCancelDialog() override;

  // Closes the question, then skips the tutorial and clears its overlay.
  void confirm() override;

 private:
  TDTutorialEvents* mTutorial;
};
