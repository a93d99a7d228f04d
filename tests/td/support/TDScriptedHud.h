#pragma once
// A HUD that behaves like a small real one, for scripted play through the controller's mouse
// handlers: its own buttons at fixed rectangles (only the visible one of a pair answers),
// one spell button per unlocked spell in five slots with cooldowns, and a window stack
// (the unlock message, the level result, the in-game menu, the shop, the episode and level
// selections) whose top window alone answers while it is open. The result window saves the
// level result as the real one does and keeps what it saved. Records what it is asked as the
// recording HUD does. Needs no test framework (the benchmarks drive levels with it too).

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Src/td/level/TDMap.h"
#include "Src/td/TDPorts.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDSpellTable.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/data/TDUpgrades.h"
#include "tests/td/support/TDRecordingPorts.h"

namespace test {

class ScriptedHud : public RecordingHud {
 public:
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
  };
  struct Button {
    std::string name;
    Box box;
    bool visible = true;
  };
  struct Window {
    std::string kind;  // "unlock", "won", "lost", "ingameMenu", "shop", "episodeSelect", "levelSelect"
    std::vector<Button> buttons;
    std::vector<int> ids;  // what an unlock message presents
  };
  struct FloatingIcon {
    int kind = 0;
    float x = 0.0f, y = 0.0f;
    std::wstring text;
  };
  static constexpr int kSpellSlots = 5;

  ScriptedHud() {
    // The speed buttons and their lit twins share a place; the controller shows one of each pair.
    const char* pairs[][2] = {{"pause_btn", "pause_btn_ac"},
                              {"play_btn", "play_btn_ac"},
                              {"speed_btn", "speed_btn_ac"},
                              {"options_btn", "options_btn_ac"}};
    int x = 800;
    for (const auto& pair : pairs) {
      mOwn.push_back({pair[0], {x, 8, 48, 40}, true});
      mOwn.push_back({pair[1], {x, 8, 48, 40}, false});
      x += 54;
    }
    for (int slot = 0; slot < kSpellSlots; ++slot)
      mSlots[static_cast<std::size_t>(slot)] = {20 + slot * 70, 700, 60, 60};
  }

  // The controller this HUD belongs to; set right after constructing it (spell buttons are
  // added while a level loads and look the spells up in its tables).
  void setMap(TDMap& map) { mMap = &map; }

  // ---- the level ----
  void update(float dt) override {
    RecordingHud::update(dt);
    collectIcons();
    const float scaled = dt * (mMap ? mMap->speed : 1.0f);
    for (SpellButton& button : mSpells) button.cooldown = std::max(0.0f, button.cooldown - scaled);
  }
  void setButtonVisible(const std::string& name, bool visible) override {
    RecordingHud::setButtonVisible(name, visible);
    for (Button& button : mOwn) {
      if (button.name == name) button.visible = visible;
    }
  }
  std::string click(int x, int y) override {
    if (!mWindows.empty()) {
      const Button* button = windowButtonAt(x, y);
      return button ? button->name : std::string();
    }
    const int slot = slotAt(x, y);
    if (slot >= 0)
      return mSpells[static_cast<std::size_t>(slot)].cooldown > 0.0f ? std::string() : "spell" + std::to_string(slot);
    const Button* own = ownButtonAt(x, y);
    return own ? own->name : std::string();
  }
  int hitTest(int x, int y) override {
    if (!mWindows.empty()) {
      const auto& buttons = mWindows.back().buttons;
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].box.contains(x, y)) return static_cast<int>(i);
      }
      return kHitNone;
    }
    if (ownButtonAt(x, y)) return kHitOwnButton;
    const int slot = slotAt(x, y);
    if (slot < 0) return kHitNone;
    return mSpells[static_cast<std::size_t>(slot)].cooldown > 0.0f ? kHitCooling : slot;
  }

  // ---- spell buttons ----
  void clearSpellButtons() override { mSpells.clear(); }
  void addSpellButton(int spellId) override {
    if (!mMap || static_cast<int>(mSpells.size()) >= kSpellSlots) return;
    const TDSpellRecord* record = mMap->spellTable().find(spellId);
    if (!record || !mMap->unlocks().isUnlocked(record->protoId, mMap->profile())) return;
    mSpells.push_back({spellId, record->protoId, 0.0f});
  }
  int spellButtonCount() const override { return static_cast<int>(mSpells.size()); }
  int spellIdAt(int slot) const override {
    return validSlot(slot) ? mSpells[static_cast<std::size_t>(slot)].spellId : -1;
  }
  float spellButtonX(int slot) const override {
    return slot >= 0 && slot < kSpellSlots ? static_cast<float>(mSlots[static_cast<std::size_t>(slot)].centreX())
                                           : 0.0f;
  }
  float spellButtonY(int slot) const override {
    return slot >= 0 && slot < kSpellSlots ? static_cast<float>(mSlots[static_cast<std::size_t>(slot)].centreY())
                                           : 0.0f;
  }
  void startCooldown(int slot) override {
    if (!validSlot(slot) || !mMap) return;
    SpellButton& button = mSpells[static_cast<std::size_t>(slot)];
    const std::unique_ptr<TDUnitProto> proto =
        makeUpgradedProto(mMap->prototypes(), mMap->upgrades(), mMap->profile(), mMap->unlocks(), button.protoId);
    button.cooldown = proto ? proto->cooldown : 0.0f;
    ++cooldownsStarted;
  }
  void resetSpellCooldowns() override {
    RecordingHud::resetSpellCooldowns();
    for (SpellButton& button : mSpells) button.cooldown = 0.0f;
  }
  // Seconds of scaled game time left; 0 when ready or without a button.
  float cooldownLeft(int slot) const {
    return validSlot(slot) ? mSpells[static_cast<std::size_t>(slot)].cooldown : 0.0f;
  }
  // The place of a slot's button, for clicks.
  const Box& slotBox(int slot) const { return mSlots[static_cast<std::size_t>(std::clamp(slot, 0, kSpellSlots - 1))]; }
  // The slot holding that spell; -1 when it has no button.
  int slotOfSpell(int spellId) const {
    for (std::size_t i = 0; i < mSpells.size(); ++i) {
      if (mSpells[i].spellId == spellId) return static_cast<int>(i);
    }
    return -1;
  }

  // ---- windows ----
  void deleteActiveWindows() override {
    RecordingHud::deleteActiveWindows();
    mWindows.clear();
  }
  void popWindow() override {
    RecordingHud::popWindow();
    if (!mWindows.empty()) mWindows.pop_back();
  }
  void pushIngameMenu() override {
    RecordingHud::pushIngameMenu();
    push("ingameMenu", {"resume", "restart", "mmenu", "options", "levels"});
  }
  void pushResultWindow(bool won) override {
    RecordingHud::pushResultWindow(won);
    push(won ? "won" : "lost", {"done", "restart", "menu"});
    if (mMap) results.push_back(mMap->saveLevelResult());
  }
  void showUnlockMessage(const std::vector<int>& ids) override {
    RecordingHud::showUnlockMessage(ids);
    push("unlock", {"ok"});
    mWindows.back().ids = ids;
  }
  // The menu screens with their named buttons (the plates of the selections are not modelled).
  void showShop(int returnButton) override {
    RecordingHud::showShop(returnButton);
    if (returnButton == 1) {
      push("shop", {"back_ac", "return_ac"});
    } else {
      push("shop", {"back_ac"});
    }
  }
  void showEpisodeSelect() override {
    RecordingHud::showEpisodeSelect();
    push("episodeSelect", {"back"});
  }
  void showLevelSelect() override {
    RecordingHud::showLevelSelect();
    push("levelSelect", {"back", "upgrade"});
  }
  void detach() override {
    collectIcons();
    mMap = nullptr;
  }
  // Every floating icon the controller added, with its place and text as added.
  const std::vector<FloatingIcon>& floatingIcons() const {
    collectIcons();
    return mIcons;
  }

  // The open windows, bottom first.
  const std::vector<Window>& windows() const { return mWindows; }
  // The top window's kind; empty without windows.
  std::string topWindow() const { return mWindows.empty() ? std::string() : mWindows.back().kind; }
  // Where a button of the top window (or, without windows, an own button) is; nothing when
  // there is no such button.
  std::optional<Box> buttonBox(const std::string& name) const {
    const std::vector<Button>& buttons = mWindows.empty() ? mOwn : mWindows.back().buttons;
    for (const Button& button : buttons) {
      if (button.name == name) return button.box;
    }
    return std::nullopt;
  }

  int cooldownsStarted = 0;
  std::vector<TDMap::Outcome> results;  // what each result window saved

 private:
  struct SpellButton {
    int spellId = 0;
    int protoId = 0;
    float cooldown = 0.0f;
  };

  bool validSlot(int slot) const { return slot >= 0 && slot < static_cast<int>(mSpells.size()); }
  // A slot with a button under the point; -1 for none.
  int slotAt(int x, int y) const {
    for (std::size_t i = 0; i < mSpells.size(); ++i) {
      if (mSlots[i].contains(x, y)) return static_cast<int>(i);
    }
    return -1;
  }
  const Button* ownButtonAt(int x, int y) const {
    for (const Button& button : mOwn) {
      if (button.visible && button.box.contains(x, y)) return &button;
    }
    return nullptr;
  }
  const Button* windowButtonAt(int x, int y) const {
    for (const Button& button : mWindows.back().buttons) {
      if (button.box.contains(x, y)) return &button;
    }
    return nullptr;
  }
  // A window centred on the screen with its buttons in a row along its bottom.
  void push(const std::string& kind, const std::vector<std::string>& names) {
    Window window;
    window.kind = kind;
    const int width = 110;
    int x = 512 - static_cast<int>(names.size()) * (width + 10) / 2;
    for (const std::string& name : names) {
      window.buttons.push_back({name, {x, 480, width, 44}, true});
      x += width + 10;
    }
    mWindows.push_back(std::move(window));
  }

  // The controller's icons live for less than a second: the new ones (at the end of its list)
  // are copied every frame, before they move, and whenever the list is read.
  void collectIcons() const {
    if (!mMap) return;
    const TDFloatingIcons& icons = mMap->floatingIcons();
    const auto& list = icons.icons();
    const std::size_t fresh = std::min(icons.added() - mIconsSeen, list.size());
    for (std::size_t i = list.size() - fresh; i < list.size(); ++i) {
      mIcons.push_back({list[i]->kind, list[i]->x, list[i]->y, list[i]->text});
    }
    mIconsSeen = icons.added();
  }

  TDMap* mMap = nullptr;
  mutable std::vector<FloatingIcon> mIcons;
  mutable std::size_t mIconsSeen = 0;
  std::vector<Button> mOwn;
  std::array<Box, kSpellSlots> mSlots{};
  std::vector<SpellButton> mSpells;
  std::vector<Window> mWindows;
};

}  // namespace test
