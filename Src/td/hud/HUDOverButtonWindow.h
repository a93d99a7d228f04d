#pragma once
// A window that also owns over buttons, one per first-level sub-group of its layout's "button"
// group: the menus, the profiles window, the name input and the messages.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Src/td/hud/HUDButton.h"
#include "Src/td/hud/HUDWindow.h"

class HUDOverButtonWindow : public HUDWindow {
 public:
  using HUDWindow::HUDWindow;
  ~HUDOverButtonWindow() override;

  // The base window, then every over button.
  void draw(render::Graphics& graphics) override;
  // Clock and layout buttons as the base, the board's last pointer copied into the window's
  // (unless copiesPointer is cleared), then every over button.
  void update(float dt) override;
  void onMouseMove(int x, int y) override;
  void onMouseUp(int x, int y) override;
  void onMouseDown(int x, int y) override;
  // The name of the first over button hit, after the "simple" sound; empty for none.
  std::string click(int x, int y) override;

  // Chooses the label font of a button by its spec ("b2_play").
  using FontChooser = std::function<HUDBoard::FontId(const std::wstring& spec)>;
  // One over button per sub-group of "button" of `layout`, in ascending key order, labelled
  // with the localised text of its spec, appended to the over buttons.
  void addOverButtons(file::ImageContainer& layout, const FontChooser& fontFor);
  // The first over button of that name, or null.
  HUDButtonOver* findOverButton(const std::wstring& name) const;

  std::vector<std::unique_ptr<HUDButtonOver>> overButtons;

 protected:
  bool copiesPointer = true;  // the in-game menu keeps its own pointer
};
