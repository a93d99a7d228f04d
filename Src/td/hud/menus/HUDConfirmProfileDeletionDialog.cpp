/*
 * Deletes the current profile once the player confirms the question, lets the controller follow
 * the profile that becomes current, and refreshes whatever window is on top of the HUD stack.
 */
#include "Src/td/hud/menus/HUDConfirmProfileDeletionDialog.h"

#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUD.h"

HUDConfirmProfileDeletionDialog::HUDConfirmProfileDeletionDialog(HUD& hud)
    : HUDModalDialog(hud, LocalStrings::instance().get(L"profile_delete_caption"),
                     LocalStrings::instance().get(L"profile_delete_message")) {}

HUDConfirmProfileDeletionDialog::~HUDConfirmProfileDeletionDialog() = default;

void HUDConfirmProfileDeletionDialog::confirm() {
  // Cleared first, so the dialog closes even when there is no map to act on.
  open = false;
  TDMap* map = hud().map();
  if (!map) return;
  map->profile().deleteProfile();
  map->followProfile();
  if (HUDWindow* top = hud().topWindow()) top->refresh();
}
