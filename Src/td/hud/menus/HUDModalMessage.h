#pragma once
// A message over the menus (layout "td/data/mm", drawn in the upper window pass): caption,
// text and one centred button. When the HUD takes it off while the controller still shows it,
// the controller goes back to the screen it was opened from.

#include <string>

#include "Src/td/hud/HUDOverButtonWindow.h"

class HUD;

class HUDModalMessage : public HUDOverButtonWindow {
 public:
  // Caption and message are the texts shown. A return state of -1 restores nothing.
  HUDModalMessage(HUD& hud, const std::wstring& caption, const std::wstring& message, int returnState);
  ~HUDModalMessage() override;

  void onRemoved() override;

  // The label font of the menus' over buttons: main_80 for "b2_play", main_42_3 otherwise.
  static HUDBoard::FontId buttonFont(const std::wstring& spec);
  // Reads a menu layout: frames and texts as any window, over buttons instead of layout
  // buttons. The document goes afterwards.
  void loadMenuLayout(const std::wstring& name);

  int returnState = -1;

 protected:
  HUD& hud() const { return *mHud; }

 private:
  HUD* mHud;
};
