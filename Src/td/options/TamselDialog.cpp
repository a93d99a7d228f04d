/*
 * Keeps the dialog disabled from construction until OnShown enables it, and disables it again in
 * EndDialog before the base dialog ends it.
 */
#include "Src/td/options/TamselDialog.h"

#include "Framework/Widget/FrameManager.h"

TamselDialog::TamselDialog(std::string name) : widget::Dialog(std::move(name)) { SetDisabled(true); }

QSResultEnum TamselDialog::OnShown() {
  // If enabling fails, the mouse is not refreshed and the error is returned.
  if (const QSResultEnum result = SetDisabled(false); result != QS_OK) return result;
  if (widget::FrameManager* manager = GetManager()) return manager->RefreshMouse();
  return QS_OK;
}

QSResultEnum TamselDialog::EndDialog(int code) {
  if (const QSResultEnum result = SetDisabled(true); result != QS_OK) return result;
  return widget::Dialog::EndDialog(code);
}
