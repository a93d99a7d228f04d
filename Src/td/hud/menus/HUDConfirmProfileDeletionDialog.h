#pragma once
// The question before the current profile is deleted.

#include "Src/td/hud/menus/HUDModalDialog.h"

class HUDConfirmProfileDeletionDialog : public HUDModalDialog {
 public:
  explicit HUDConfirmProfileDeletionDialog(HUD& hud);
  ~HUDConfirmProfileDeletionDialog() override;

  // Deletes the current profile (another one becomes current, the controller follows it) and
  // refreshes the HUD's top window, the profiles list.
  void confirm() override;
};
