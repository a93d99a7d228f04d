/*
 * Builds an options dialog and hands it to the frame manager as a modal. The context overload owns
 * the dialog until ShowModal succeeds; the other fills a Context from a level, a HUD board's
 * fonts, a screen object and a renderer, then calls it.
 */
#include "Src/td/options/OptionsOpener.h"

#include <memory>

#include "Core/Base/LogStatement.h"
#include "Framework/Widget/FrameManager.h"
#include "Src/td/hud/HUDBoard.h"

OptionsDialog* showOptionsDialog(const OptionsDialog::Context& context, widget::FrameManager& manager) {
  // Held by unique_ptr so each failure path below deletes it.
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
  // Ownership passes to the manager only after ShowModal accepted it; the pointer returned is for
  // the caller's use, not its deletion.
  return dialog.release();
}

OptionsDialog* showOptionsDialog(TDMap* map, const HUDBoard& board, TDScreenMode* screen, render::Render* render,
                                 widget::FrameManager* manager) {
  if (!map || !manager) {
    QS_LOG(L"options: no level or no frame manager; not shown\n");
    return nullptr;
  }
  OptionsDialog::Context context;
  context.map = map;
  context.screen = screen;
  context.titleFont = board.fontHandle(HUDBoard::kMain80);
  context.textFont = board.fontHandle(HUDBoard::kMain32_2);
  context.render = render;
  return showOptionsDialog(context, *manager);
}
