/*
 * Holds the board's shared fonts by id, the modal dialog together with the dialogs it replaced,
 * and a forwarder to the sound player.
 */
#include "Src/td/hud/HUDBoard.h"

#include "Core/Base/LogStatement.h"
#include "Core/Render/BMFont.h"
#include "Core/Resource/ResourceManager.h"
#include "Src/td/TDPorts.h"
#include "Src/td/hud/HUDWindow.h"

const wchar_t* HUDBoard::fontName(FontId id) {
  static constexpr const wchar_t* kNames[kFontCount] = {
      L"td/data/fonts/main_32_1", L"td/data/fonts/main_32_2", L"td/data/fonts/main_42_1",
      L"td/data/fonts/main_42_2", L"td/data/fonts/main_80",   L"td/data/fonts/main_42_3"};
  // An id outside 0 to kFontCount - 1 gives an empty name.
  return id >= 0 && id < kFontCount ? kNames[id] : L"";
}

HUDBoard::HUDBoard() = default;

HUDBoard::~HUDBoard() {
  // The dialog may hold font handles: it goes first.
  modalDialog.reset();
  mRetiredDialogs.clear();
}

void HUDBoard::replaceModalDialog(std::unique_ptr<HUDWindow> next) {
  // The replaced dialog is kept, not destroyed, until retireDialogs. This way a dialog that
  // replaces itself from its own code is not deleted while that code is still running.
  if (modalDialog) mRetiredDialogs.push_back(std::move(modalDialog));
  modalDialog = std::move(next);
}

void HUDBoard::retireDialogs() { mRetiredDialogs.clear(); }

void HUDBoard::loadFonts(render::Render* render) {
  for (int i = 0; i < kFontCount; ++i) {
    const auto id = static_cast<FontId>(i);
    // A font that fails to load is logged and leaves its slot empty; the other fonts still load.
    resource::ResourcePtr handle = resource::ResourceManager::Get<render::BMFont>(fontName(id));
    auto* font = handle.As<render::BMFont>();
    if (font) {
      font->SetRender(render);
      if (font->Load() != QS_OK) font = nullptr;
    }
    if (!font) {
      QS_LOG(L"%s(0): the font does not load; its texts are not drawn\n") << fontName(id);
      fonts[static_cast<std::size_t>(i)] = resource::ResourcePtr();
      continue;
    }
    fonts[static_cast<std::size_t>(i)] = std::move(handle);
  }
}

render::Font* HUDBoard::font(FontId id) const {
  // Out-of-range ids give null.
  if (id < 0 || id >= kFontCount) return nullptr;
  return fonts[static_cast<std::size_t>(id)].As<render::BMFont>();
}

void HUDBoard::play(const std::string& tag) const {
  // Without a sound player, nothing plays.
  if (sounds) sounds->play(tag);
}
