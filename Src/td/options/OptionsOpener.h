#pragma once
// Opens the options dialog over everything.

#include "Src/td/options/OptionsDialog.h"

namespace widget {
class FrameManager;
}
struct HUDBoard;

// A new options dialog, initialised and shown modal at the manager's next update (the
// manager destroys it once it has closed). A dialog that cannot be built is deleted, logged
// and not shown: null.
OptionsDialog* showOptionsDialog(const OptionsDialog::Context& context, widget::FrameManager& manager);
// The same over a board's level and fonts (the title in the 80-pixel font, the rest in the
// second 32-pixel one); nothing without a level or a frame manager.
OptionsDialog* showOptionsDialog(TDMap* map, const HUDBoard& board, TDScreenMode* screen, render::Render* render,
                                 widget::FrameManager* manager);
