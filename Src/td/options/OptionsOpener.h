#pragma once
// Opens the options dialog over everything.

#include "Src/td/options/OptionsDialog.h"

namespace widget {
class FrameManager;
}

// A new options dialog, initialised and shown modal at the manager's next update (the
// manager destroys it once it has closed). A dialog that cannot be built is deleted, logged
// and not shown: null.
OptionsDialog* showOptionsDialog(const OptionsDialog::Context& context, widget::FrameManager& manager);
