/*
 * Adds a list of over buttons to the base window. Drawing and updating run the base first, then
 * every button, and each pointer event goes to all buttons, which set their own hovered and
 * pressed flags.
 */
#include "Src/td/hud/HUDOverButtonWindow.h"

#include "Core/Base/Encoding.h"
#include "Core/File/ImageContainer.h"
#include "Src/td/data/LocalStrings.h"

HUDOverButtonWindow::~HUDOverButtonWindow() = default;

void HUDOverButtonWindow::draw(render::Graphics& graphics) {
  HUDWindow::draw(graphics);
  for (const auto& button : overButtons) button->draw(graphics);
}

void HUDOverButtonWindow::update(float dt) {
  HUDWindow::update(dt);
  if (copiesPointer) {
    pointerX = board().lastPointerX;
    pointerY = board().lastPointerY;
  }
  for (const auto& button : overButtons) button->update(dt);
}

void HUDOverButtonWindow::onMouseMove(int x, int y) {
  for (const auto& button : overButtons) button->onMouseMove(x, y);
}

void HUDOverButtonWindow::onMouseUp(int x, int y) {
  for (const auto& button : overButtons) button->onMouseUp(x, y);
}

void HUDOverButtonWindow::onMouseDown(int x, int y) {
  for (const auto& button : overButtons) button->onMouseDown(x, y);
}

// Buttons are tested in list order, so the first one hit wins; the sound plays only on a hit.
std::string HUDOverButtonWindow::click(int x, int y) {
  for (const auto& button : overButtons) {
    if (button->hitTest(x, y)) {
      board().play("simple");
      return base::WideToUtf8(button->name);
    }
  }
  return {};
}

void HUDOverButtonWindow::addOverButtons(file::ImageContainer& layout, const FontChooser& fontFor) {
  std::vector<std::wstring> specs;
  layout.FindFolders(L"button", specs, false);
  for (const std::wstring& spec : specs) {
    auto button = std::make_unique<HUDButtonOver>(board(), layout, spec);
    // The label is looked up by the whole spec, while the button's name is only the spec's second
    // piece.
    button->label = LocalStrings::instance().get(spec);
    // Replaces the kMain32_1 default the button was built with.
    button->font = board().fontHandle(fontFor(spec));
    overButtons.push_back(std::move(button));
  }
}

HUDButtonOver* HUDOverButtonWindow::findOverButton(const std::wstring& name) const {
  for (const auto& button : overButtons) {
    if (button->name == name) return button.get();
  }
  return nullptr;
}
