#include "Src/td/hud/menus/HUDModalMessage.h"

#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUD.h"

namespace {

// The message's one button sits this far right of the dialog's confirming place: centred.
constexpr float kSingleButtonShift = 120.0f;

}  // namespace

HUDBoard::FontId HUDModalMessage::buttonFont(const std::wstring& spec) {
  return spec == L"b2_play" ? HUDBoard::kMain80 : HUDBoard::kMain42_3;
}

void HUDModalMessage::loadMenuLayout(const std::wstring& name) {
  loadLayout(name);
  mButtons.clear();
  if (file::ImageContainer* folder = layout()) addOverButtons(*folder, &HUDModalMessage::buttonFont);
  dropLayout();
}

HUDModalMessage::HUDModalMessage(HUD& hud, const std::wstring& caption, const std::wstring& message,
                                 int returnState)
    : HUDOverButtonWindow(hud.board()), returnState(returnState), mHud(&hud) {
  drawLayer = 1;
  setFont(board().fontHandle(HUDBoard::kMain32_2));
  loadMenuLayout(L"td/data/mm");
  setFrameVisible(L"input", false);
  setText(L"caption", caption);
  setText(L"message", message);
  if (overButtons.size() < 2) {
    QS_LOG(L"td/data/mm(0): the message layout lacks its two buttons\n");
    return;
  }
  overButtons[1]->offsetX = kSingleButtonShift;
  overButtons[0]->visible = false;
}

HUDModalMessage::~HUDModalMessage() = default;

void HUDModalMessage::onRemoved() {
  TDMap* map = mHud->map();
  // Only while the controller still records this message: a level start that clears the
  // windows has already moved on.
  if (returnState != -1 && map && map->state == TDMap::kModalMessage) map->state = returnState;
}
