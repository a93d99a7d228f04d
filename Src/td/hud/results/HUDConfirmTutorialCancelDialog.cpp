/*
 * Asks, with a localised caption and message, whether to skip the tutorial; confirming closes the
 * dialog first, then skips the tutorial it was given and clears it.
 */
#include "Src/td/hud/results/HUDConfirmTutorialCancelDialog.h"

#include "Src/td/data/LocalStrings.h"
#include "Src/td/TDPorts.h"

HUDConfirmTutorialCancelDialog::HUDConfirmTutorialCancelDialog(HUD& hud, TDTutorialEvents& tutorial)
    : HUDModalDialog(hud, LocalStrings::instance().get(L"tutorial_skip_caption"),
                     LocalStrings::instance().get(L"tutorial_skip_message")),
      mTutorial(&tutorial) {}

HUDConfirmTutorialCancelDialog::~HUDConfirmTutorialCancelDialog() = default;

void HUDConfirmTutorialCancelDialog::confirm() {
  open = false;
  mTutorial->skip();
  mTutorial->clear();
}
