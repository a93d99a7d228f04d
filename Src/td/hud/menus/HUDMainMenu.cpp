/*
 * Builds the home screen from the "td/main_menu" layout, using over buttons in place of layout
 * buttons. It starts the menu music and four looping particle effects in the controller's effect
 * list, and keeps the greeting in step with the current profile's name. A click in the bottom
 * strip reports "profile" before any button is tested. Removal sets every effect in that list
 * finishing.
 */
#include "Src/td/hud/menus/HUDMainMenu.h"

#include "Core/Base/LogStatement.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/menus/HUDModalMessage.h"

namespace {

struct MenuEffect {
  const char* name;
  float x;
  float y;
};
constexpr MenuEffect kEffects[] = {
    {"fog_01", 401.0f, 263.0f},
    {"blik_1", 335.0f, 28.0f},
    {"blik_2", 509.0f, 100.0f},
    {"blik_4", 394.0f, 619.0f},
};
// The strip ends where any plausible frame ends; below it nothing is the menu's.
constexpr int kProfileStripBottom = 1023;

}  // namespace

HUDMainMenu::HUDMainMenu(HUD& hud) : HUDOverButtonWindow(hud.board()), mHud(&hud) {
  if (board().sounds) board().sounds->playMusic(L"td/data/music/main_menu.ogg");
  loadLayout(L"td/main_menu");
  // Layout buttons are dropped so that only the over buttons added from the same document answer
  // clicks. The document has to be read before dropLayout frees it.
  mButtons.clear();
  if (file::ImageContainer* folder = layout()) addOverButtons(*folder, &HUDModalMessage::buttonFont);
  dropLayout();
  if (!mTextRects.count(L"greet")) QS_LOG(L"td/main_menu(0): no text place greet; the greeting is not shown\n");
  if (TDMap* map = hud.map()) {
    map->lastMenu = L"mmenu";
    for (const MenuEffect& e : kEffects) {
      auto effect = std::make_unique<TDParticleEffect>(map->particles(), e.name);
      effect->setPosition(e.x, e.y);
      effect->setLoop(true);
      effect->setState(TDEmitter::kRunning);
      map->effectsB.push_back(std::move(effect));
    }
  }
  setFont(board().fontHandle(HUDBoard::kMain42_3));
  refresh();
}

HUDMainMenu::~HUDMainMenu() = default;

void HUDMainMenu::refresh() {
  LocalStrings& strings = LocalStrings::instance();
  TDMap* map = mHud->map();
  const std::wstring name = map ? map->profile().currentName() : std::wstring();
  setText(L"greet", strings.get(L"greet_1") + (name.empty() ? strings.get(L"unnamed_player") : name) +
                        strings.get(L"greet_2"));
}

std::string HUDMainMenu::click(int x, int y) {
  // With a top of 721 and a bottom of 1023, a press at y = 740 returns "profile" whatever x is,
  // and the base click is never called.
  if (y >= kProfileStripTop && y <= kProfileStripBottom) return "profile";
  return HUDOverButtonWindow::click(x, y);
}

void HUDMainMenu::onRemoved() {
  TDMap* map = mHud->map();
  if (!map) return;
  for (const auto& effect : map->effectsB) {
    if (effect) effect->setState(TDEmitter::kFinishing);
  }
}
