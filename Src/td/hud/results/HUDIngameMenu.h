#pragma once
// The menu that pausing opens over the level: resume, restart, the main menu, the options and
// the level selection, as over buttons, with an icon drawn above them.

#include <string>

#include "Src/td/hud/HUDOverButtonWindow.h"

class HUDIngameMenu : public HUDOverButtonWindow {
 public:
  // Reads "td/data/ingame"; the caption is the localised "ingame_caption".
  explicit HUDIngameMenu(HUDBoard& board);

  // The window's frames, texts and over buttons, then the "main_menu_ico" frames again,
  // shown or not: the icon lies over the buttons.
  void draw(render::Graphics& graphics) override;

  // The frames of the layout and over buttons from its "button" sub-groups labelled in the
  // large font; a top-level "main_menu_ico" starts hidden. A missing layout is logged and
  // leaves an empty window.
  void loadLayout(const std::wstring& name);
};
