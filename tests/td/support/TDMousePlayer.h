#pragma once
// A player who does everything with the mouse, through the controller's press, release and
// move handlers and a ScriptedHud: frames at a fixed step, the unlock message's "ok", the ring
// menus of spots, the wave marker, spells cast into crowds, gems. A step that did not do what
// it should answers false or null; needs no test framework (the benchmarks play with it too).

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "Core/Math/Random.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/TDPorts.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDScriptedHud.h"

namespace test {

class MousePlayer {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr int kMenuWait = 15;  // frames: more than the 0.2 s the ring menu takes to open
  static constexpr int kBuyItem = 1;    // the value of the buy menu's one item

  // A controller for that level with this player's HUD and the other ports given; the ports'
  // objects must outlive the player.
  MousePlayer(int episode, int level, TDPorts ports = {}) {
    math::SetRandomSeed(5);
    ports.hud = &hud;
    map = std::make_unique<TDMap>(ports);
    hud.setMap(*map);
    // As the game window does: the level's score keeper starts with the profile's gems.
    map->scoreKeeper().addGems(map->profile().getGems());
    map->episodeIndex = episode;
    map->levelIndex = level;
  }
  virtual ~MousePlayer() = default;
  MousePlayer(const MousePlayer&) = delete;
  MousePlayer& operator=(const MousePlayer&) = delete;

  // Pointer over the point, then a press and a release there.
  void click(int x, int y) {
    map->onMouseMove(x, y);
    map->onMouseDown(x, y);
    map->onMouseUp(x, y);
  }
  void click(const math::Vector2& at) { click(static_cast<int>(at.x), static_cast<int>(at.y)); }
  void click(const ScriptedHud::Box& box) { click(box.centreX(), box.centreY()); }
  void clickSpot(const TDSpotFrame& frame) {
    click(frame.rect.x + frame.rect.width / 2, frame.rect.y + frame.rect.height / 2);
  }

  // One frame; game time counts while the level is played.
  virtual void step() {
    if (map->state == TDMap::kPlaying) simSeconds += kFrame * map->speed;
    map->update(kFrame);
    ++frames;
  }
  void wait(int count) {
    for (int i = 0; i < count && map->state == TDMap::kPlaying; ++i) step();
  }

  // Presses "ok" on the open unlock message.
  bool closeUnlockMessage() {
    const auto ok = hud.buttonBox("ok");
    if (map->state != TDMap::kUnlockMessage || !ok) return false;
    click(*ok);
    return map->state == TDMap::kPlaying;
  }
  // Loads the level and closes its unlock message, if it opens one.
  bool start() {
    if (map->loadLevel() != QS_OK) return false;
    if (map->state == TDMap::kUnlockMessage && !closeUnlockMessage()) return false;
    return map->state == TDMap::kPlaying;
  }

  TDSpotFrame* spotFrame(int spot) const {
    if (spot < 0 || static_cast<std::size_t>(spot) >= map->spots().size()) return nullptr;
    for (const auto& frame : map->spotLayer()->frames()) {
      if (frame->spot == map->spots()[static_cast<std::size_t>(spot)].get()) return frame.get();
    }
    return nullptr;
  }

  // Waits for the ring menu to open.
  bool waitMenuOpen() {
    wait(kMenuWait);
    return map->contextMenu && map->contextMenu->state == TDContextMenu::kOpen;
  }
  // Where the open menu's item of that value is.
  std::optional<math::Vector2> menuItemAt(int value) const {
    if (!map->contextMenu) return std::nullopt;
    const TDContextMenu& menu = *map->contextMenu;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
      if (menu.items[i]->value == value) return menu.itemPosition(i);
    }
    return std::nullopt;
  }
  // Waits for the menu and presses its item of that value.
  bool pressMenuItem(int value) {
    if (!waitMenuOpen()) return false;
    const auto at = menuItemAt(value);
    if (!at) return false;
    click(*at);
    return true;
  }
  // Waits for a closing menu to go.
  void waitMenuGone() {
    for (int i = 0; i < 60 && map->contextMenu && map->state == TDMap::kPlaying; ++i) step();
  }
  // Releases on the spot and presses the item of that value of the menu it opens.
  bool menuOnSpot(const TDSpotFrame& frame, int value) {
    clickSpot(frame);
    if (!pressMenuItem(value)) return false;
    waitMenuGone();
    return true;
  }

  // The price of a tower and of its spot when that is still to buy.
  int price(int spot, int prototype) const {
    const TDSpotFrame* frame = spotFrame(spot);
    const TDUnitProto* proto = map->prototypes().find(prototype);
    if (!frame || !proto) return 0;
    return static_cast<int>(proto->cost) + (frame->spot->bought ? 0 : frame->spot->costGold);
  }
  // Buys the spot if it is still to buy, then builds the tower there.
  bool buildOn(int spot, int prototype) {
    const TDSpotFrame* frame = spotFrame(spot);
    if (!frame) return false;
    if (!frame->spot->bought && (!menuOnSpot(*frame, kBuyItem) || !frame->spot->bought)) return false;
    const std::size_t towers = map->towers.size();
    return menuOnSpot(*frame, prototype) && map->towers.size() == towers + 1;
  }

  // A press on the marker of the next wave calls it.
  bool callWave() {
    const TDFrameEntry& marker = *map->waveHint().frames().front();
    const int l = marker.rect.x, w = marker.rect.width;
    // Markers in the right half point left of their place.
    click(l > 512 ? l - std::max(1, w / 2) : l + w / 2, marker.rect.y);
    return !map->waveHint().showsMarkers();
  }

  // A unit with two more near it, away from towers and spots (a release there would open a
  // menu); null when there is none.
  const TDUnit* crowd() {
    for (const auto& unit : map->waves().units()) {
      const float x = unit->position.x, y = unit->position.y;
      if (!unit->active || map->findTowerAt(x, y)) continue;
      if (map->spotLayer()->frameAt(static_cast<int>(x), static_cast<int>(y))) continue;
      mNear.clear();
      map->waves().unitsInRadius(x, y, 200.0f, mNear);
      if (mNear.size() >= 3) return unit.get();
    }
    return nullptr;
  }
  // The spell's button, when it has one that is ready, selects the spell.
  bool selectSpell(int spellId) {
    const int slot = hud.slotOfSpell(spellId);
    if (slot < 0 || hud.cooldownLeft(slot) > 0.0f) return false;
    click(hud.slotBox(slot));
    return map->selectedSpell == slot;
  }
  // The spell, when ready, into a crowd; true when it was cast.
  bool castIntoCrowd(int spellId) {
    const int slot = hud.slotOfSpell(spellId);
    if (slot < 0 || hud.cooldownLeft(slot) > 0.0f) return false;
    const TDUnit* target = crowd();
    if (!target || !selectSpell(spellId)) return false;
    click(target->position);
    return hud.cooldownLeft(slot) > 0.0f;
  }

  // A click this far off a lying gem that is not on a wave's marker (the press would call the
  // wave); the gem, or null when there is none.
  TDTowerSpecial* clickGem(int dx = 0, int dy = 0) {
    for (const auto& pickup : map->pickups) {
      const int x = static_cast<int>(pickup->position.x) + dx, y = static_cast<int>(pickup->position.y) + dy;
      if (pickup->state != TDTowerSpecial::kLying || map->waveHint().hitTest(x, y)) continue;
      click(x, y);
      return pickup.get();
    }
    return nullptr;
  }

  ScriptedHud hud;
  std::unique_ptr<TDMap> map;
  int frames = 0;
  double simSeconds = 0.0;  // game time played, scaled by the speed

 private:
  std::vector<TDUnit*> mNear;
};

}  // namespace test
