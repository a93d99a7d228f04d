#include "Src/td/options/OptionsOpener.h"

#include <memory>

#include "Core/Base/LogStatement.h"
#include "Framework/Widget/FrameManager.h"

OptionsDialog* showOptionsDialog(const OptionsDialog::Context& context, widget::FrameManager& manager) {
  auto dialog = std::make_unique<OptionsDialog>(context);
  if (dialog->Init() != QS_OK) {
    // Half-built, it could show without a way to close it.
    QS_LOG(L"options: the dialog cannot be built; not shown\n");
    return nullptr;
  }
  if (manager.ShowModal(dialog.get(), true) != QS_OK) {
    QS_LOG(L"options: the dialog cannot be shown\n");
    return nullptr;
  }
  return dialog.release();
}
