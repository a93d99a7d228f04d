#pragma once
// A dialog whose parts come from a layered image. It takes no input while its show or hide
// effect runs: disabled from construction until shown, and again once it ends.

#include <string>

#include "Framework/Gui/GameControl.h"
#include "Framework/Widget/Dialog.h"

class TamselDialog : public widget::Dialog, public gui::GameControlHelper {
 public:
  explicit TamselDialog(std::string name);

  // Enables the dialog and lets the pointer's hover reach it at once.
  QSResultEnum OnShown() override;
  // Disables the dialog before its hide effect starts.
  QSResultEnum EndDialog(int code) override;

  using widget::Dialog::Init;
};
