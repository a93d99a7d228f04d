#pragma once
// What the windows share with the board they are shown on: its six fonts, the last pointer
// position, the root layer that window layers join, the slot of its modal dialog and the
// sound tags their clicks play. The game's board fills it; headless tests fill what they use.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Core/Resource/ResourcePtr.h"

namespace layer {
class Layer;
}
namespace render {
class Font;
class Render;
}
class HUDWindow;
class TDSoundTags;

struct HUDBoard {
  // In the board's field order.
  enum FontId { kMain32_1, kMain32_2, kMain42_1, kMain42_2, kMain80, kMain42_3, kFontCount };
  static const wchar_t* fontName(FontId id);

  HUDBoard();
  ~HUDBoard();
  HUDBoard(const HUDBoard&) = delete;
  HUDBoard& operator=(const HUDBoard&) = delete;

  // Takes the six fonts from the resource manager and loads them on `render`; a font that does
  // not load is logged and its handle stays empty (its texts are not drawn).
  void loadFonts(render::Render* render);
  // The loaded font; null when it is not loaded.
  render::Font* font(FontId id) const;
  const resource::ResourcePtr& fontHandle(FontId id) const { return fonts[static_cast<std::size_t>(id)]; }
  // Puts `next` in the dialog slot. The dialog it replaces may be the one whose handler is
  // running: it is kept until the board's next update (retireDialogs), not deleted here.
  void replaceModalDialog(std::unique_ptr<HUDWindow> next);
  // Deletes the dialogs replaced since the last call.
  void retireDialogs();
  // Plays a sound tag when the board has sounds.
  void play(const std::string& tag) const;

  std::array<resource::ResourcePtr, kFontCount> fonts;
  float lastPointerX = 0.0f;
  float lastPointerY = 0.0f;
  layer::Layer* rootLayer = nullptr;        // not owned
  std::unique_ptr<HUDWindow> modalDialog;   // at most one, drawn over everything
  TDSoundTags* sounds = nullptr;            // not owned

 private:
  std::vector<std::unique_ptr<HUDWindow>> mRetiredDialogs;
};
