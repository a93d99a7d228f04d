#include "Src/td/hud/results/HUDIngameMenu.h"

#include "Core/File/ImageContainer.h"
#include "Core/Render/Graphics.h"
#include "Src/td/data/LocalStrings.h"

namespace {

constexpr const wchar_t* kIcon = L"main_menu_ico";

}  // namespace

HUDIngameMenu::HUDIngameMenu(HUDBoard& board) : HUDOverButtonWindow(board) {
  // The pointer follows this window's own moves, not the board's.
  copiesPointer = false;
  loadLayout(L"td/data/ingame");
  setFont(board.fontHandle(HUDBoard::kMain80));
  setText(L"caption", LocalStrings::instance().get(L"ingame_caption"));
}

void HUDIngameMenu::loadLayout(const std::wstring& name) {
  HUDWindow::loadLayout(name);
  // Over buttons take the place of the layout's plain ones.
  mButtons.clear();
  setFrameVisible(kIcon, false);
  if (file::ImageContainer* layout = HUDWindow::layout()) {
    addOverButtons(*layout, [](const std::wstring&) { return HUDBoard::kMain80; });
  }
  dropLayout();
}

void HUDIngameMenu::draw(render::Graphics& graphics) {
  HUDOverButtonWindow::draw(graphics);
  for (const auto& frame : mFrames) {
    if (frame->name == kIcon) drawFrame(graphics, *frame);
  }
}
