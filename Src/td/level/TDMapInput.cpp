// The controller's mouse input: the running level's actions and the menu screens' buttons.
#include <algorithm>
#include <string>

#include "Core/Math/MathFunctions.h"
#include "Platform/System/System.h"
#include "Src/td/draw/TDBeamParticle.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaves.h"

namespace {

constexpr int kMaxProfiles = 5;
// The spell that takes effect where the button is released, without aiming.
constexpr int kInstantSpell = 4;

}  // namespace

// Records the top window at the press, so that onMouseUp can drop a release that lands on another
// window. In the playing state the whole press goes to pressInGame. A message screen that closes
// on the press either returns at once or falls through to the HUD and the tutorial.
void TDMap::onMouseDown(int x, int y) {
  mPressedWindow = hud().topWindowSerial();
  switch (state) {
    case kPlaying:
      pressInGame(x, y);
      return;
    case kMessageAnyButton:
      // Any named element closes this message and resumes play at speed 1. showLevelUnlocks may
      // then hold play again with the unlock message.
      if (!hud().click(x, y).empty()) {
        hud().popWindow();
        hud().setFadeState(0);
        speed = 1.0f;
        state = kPlaying;
        showLevelUnlocks();
        return;
      }
      break;
    case kUnlockMessage:
      // Unlike the message above, these two cases break instead of returning, so the HUD and the
      // tutorial still get the press after the screen has changed.
      if (hud().click(x, y) == "ok") {
        hud().popWindow();
        closeUnlockMessage();
      }
      break;
    case kSplash:
      if (hud().click(x, y) == "done") {
        hud().popWindow();
        showMainMenu();
      }
      break;
    default:
      break;
  }
  hud().onMouseDown(x, y);
  tutorial().onMouseDown(x, y);
}

// With a spell chosen, a press away from the HUD casts it there and ends the press. A press on the
// wave hint calls the next wave unless the HUD's block level is something other than 0 or 3. That
// case does not return, so the same press can still select a unit or reach the ring menu.
void TDMap::pressInGame(int x, int y) {
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  if (selectedSpell >= 0 && hud().hitTest(x, y) == TDHud::kHitNone) {
    castSelectedSpell(fx, fy, true);
    return;
  }
  if (mWaveHint->hitTest(x, y)) {
    const int block = hud().blockUI();
    if (block != 0 && block != 3) return;
    callNextWave(x, y);
  }
  // The selection changes only on a hit. A press on empty ground keeps the unit selected before.
  if (TDUnit* unit = mWaves->unitAt(fx, fy)) selectedUnit = unit;
  // An open ring menu takes the press alone, so the HUD and the tutorial never see it.
  if (contextMenu && contextMenu->visible) {
    pressContextMenu(x, y);
    return;
  }
  hud().onMouseDown(x, y);
  tutorial().onMouseDown(x, y);
}

// Calling early pays twice the seconds saved and moves the wave clock forward to the wave's time.
// Example: next 30 with the clock at 22 gives 16 gold and a clock of 30. With next 20 and the
// clock at 22, the bonus is 0, the clock stays and the icon shows zero.
void TDMap::callNextWave(int x, int y) {
  tutorial().onEvent("wave_forced");
  sounds().play("simple");
  const float next = mWaveHint->nextWaveTime;
  // Wave times come from the level file: a wave due already (or one the data puts far in the
  // past) pays nothing and does not turn the clock back, where it would never come.
  const float ahead = (next - mWaves->clock()) * 2.0f;
  const int bonus = ahead > 0.0f ? math::TruncateToInt(ahead) : 0;
  mScoreKeeper->addGold(bonus);
  if (next > mWaves->clock()) mWaves->setClock(next);
  mFloatingIcons->add(static_cast<float>(x), static_cast<float>(y), TDFloatingIcons::kMoney).setAmount(L"+ ", bonus);
  mWaveHint->hide();
}

// The value is the ring item under the press. In the build menu it is a prototype id, and 0 or
// below builds nothing. In the buy-spot menu a positive value buys. In the tower menus a positive
// value improves the tower, 0 sells it and a negative value misses. Every path except a failed
// build closes the menu.
void TDMap::pressContextMenu(int x, int y) {
  TDContextMenu& menu = *contextMenu;
  const int value = menu.hitTest(x, y);
  switch (menu.kind) {
    case TDContextMenu::kBuildMenu: {
      const TDUnitProto* proto = value > 0 ? mPrototypes->find(value) : nullptr;
      if (!proto || !menu.spotFrame) break;
      TDTower* tower = buildTower(*proto, *menu.spotFrame);
      if (!tower) return;  // short of gold: the menu stays
      // Stored on the new tower: how many path samples lie within half of the prototype's r around
      // its position.
      tower->pathCoverage = countPathInRange(tower->position.x, tower->position.y, 0.5f * proto->r);
      tutorial().onEvent("tower_built");
      break;
    }
    case TDContextMenu::kBuySpotMenu:
      if (value > 0 && menu.spotFrame) buySpot(*menu.spotFrame);
      break;
    case TDContextMenu::kTowerMenu:
    case TDContextMenu::kTierMenu: {
      TDTower* tower = menu.tower;
      if (!tower || value < 0) break;
      if (value > 0) {
        // Short of gold, neither changes anything.
        if (tower->baseProto && tower->tier >= tower->baseProto->tierUpdates) {
          tower->upgrade(value);
        } else {
          tower->buyTier();
        }
      } else {
        // The spot frame becomes active again so the emptied spot can take a new tower. sellTower
        // also clears the menu's pointer to the tower before the tower is deleted.
        if (menu.spotFrame) menu.spotFrame->active = true;
        sellTower(*tower);
      }
      break;
    }
    default:
      break;
  }
  menu.close();
}

// The sound plays even when the purchase fails. Both currencies must cover their costs before
// either is spent. The profile records the frame name with the episode and level. The frame then
// switches to the layer's spot image 0.
void TDMap::buySpot(TDSpotFrame& frame) {
  sounds().play("buySpot");
  if (!frame.spot) return;
  TDSpot& spot = *frame.spot;
  if (mScoreKeeper->gems < spot.costGems || mScoreKeeper->gold < spot.costGold) return;
  mProfile->addOwnedSpot(frame.name, episodeIndex, levelIndex);
  tutorial().onEvent("buildspot_bought");
  mScoreKeeper->spendGold(spot.costGold);
  mScoreKeeper->spendGems(spot.costGems);
  frame.image = mSpotLayer ? mSpotLayer->spotImage(0) : nullptr;
  spot.bought = true;
}

// The selection is cleared before casting, so a failed cast (an unknown spell id) drops it too.
// Only a successful cast starts the button's cooldown.
void TDMap::castSelectedSpell(float x, float y, bool playTag) {
  const int slot = selectedSpell;
  selectedSpell = -1;
  const int spellId = hud().spellIdAt(slot);
  if (castSpell(spellId, x, y, playTag)) hud().startCooldown(slot);
}

void TDMap::onMouseUp(int x, int y) {
  // A release belongs to the window that had its press. A press that closed or replaced it
  // (an unlock message's "ok", the end of the logos) keeps its release from the next screen,
  // and so does a release whose own handling did (the name input's "ok" opening the
  // episodes). A release without a press seen here goes to the top window.
  const std::uint64_t window = hud().topWindowSerial();
  const bool pressedHere = !mPressedWindow || *mPressedWindow == window;
  mPressedWindow.reset();
  if (!pressedHere) return;
  hud().onMouseUp(x, y);
  if (hud().topWindowSerial() != window) return;
  if (state == kPlaying) {
    releaseInGame(x, y);
    return;
  }
  // These screens act on the press in onMouseDown, so their release does nothing more here.
  if (state == kLoading || state == kReserved9 || state == kMessageAnyButton || state == kUnlockMessage ||
      state == kSplash) {
    return;
  }
  const std::string name = hud().click(x, y);
  // hud().click can itself replace the window. In that case the screen logic must not run against
  // the next screen.
  if (hud().topWindowSerial() != window) return;
  releaseOnScreen(name, x, y);
}

// Handles a named button of the current menu screen. The name is empty when no named element was
// hit. In that case the level and episode plates are found with hitTest instead.
void TDMap::releaseOnScreen(const std::string& name, int x, int y) {
  switch (state) {
    case kWon:
    case kLost:
      // "done" and "close" open the shop with return button 1, "restart" reruns the level, and
      // "menu" goes to the episodes.
      if (name == "done" || name == "close") {
        hud().popWindow();
        showShop(1);
      } else if (name == "restart") {
        restartLevel();
      } else if (name == "menu") {
        hud().popWindow();
        showEpisodeSelect();
      }
      return;
    case kIngameMenu:
      if (name == "resume" || name == "close") {
        tutorial().show();
        hud().popWindow();
        hud().setFadeState(0);
        state = kPlaying;
      } else if (name == "restart") {
        hud().popWindow();
        restartLevel();
      } else if (name == "mmenu") {
        hud().popWindow();
        showMainMenu();
      } else if (name == "options") {
        shell().showOptions();
      } else if (name == "levels") {
        hud().popWindow();
        showLevelSelect();
      }
      return;
    case kEpisodeSelect: {
      if (name == "back") {
        hud().popWindow();
        showMainMenu();
        return;
      }
      // The plate of index 2 stands for the episode still to come.
      const int hit = hud().hitTest(x, y);
      if (hit >= 0 && hit != 2) {
        episodeIndex = hit;
        hud().popWindow();
        showLevelSelect();
      }
      return;
    }
    case kLevelSelect:
      if (name == "back") {
        hud().popWindow();
        showEpisodeSelect();
      } else if (name == "upgrade") {
        hud().popWindow();
        showShop(0);
      } else if (name.empty()) {
        const int hit = hud().hitTest(x, y);
        // Only levels up to the profile's next open level start. With getNextLevel at 3, plates 0
        // to 3 load and plate 4 or above does nothing.
        if (hit >= 0 && hit <= mProfile->getNextLevel(episodeIndex)) {
          levelIndex = hit;
          hud().popWindow();
          loadLevel();
        }
      }
      return;
    case kMainMenu:
      if (name == "url") {
        platform::System::Current().ShellOpen("website.url");
        return;
      }
      if (name == "play") {
        // Without a current profile name, "play" asks for one first. lastMenu "mmenu" lets the
        // name input's cancel return to the main menu.
        if (mProfile->currentName().empty()) {
          lastMenu = L"mmenu";
          state = kNewProfileName;
          hud().showNameInput();
        } else {
          hud().popWindow();
          showEpisodeSelect();
        }
      }
      if (name == "cloze") shell().quit();
      if (name == "options") shell().showOptions();
      if (name == "shop") {
        hud().popWindow();
        showShop(0);
      }
      if (name == "profile") {
        hud().popWindow();
        showProfiles();
      }
      return;
    case kShop:
      // "back_ac" returns to the menu that lastMenu names. With any other value the shop stays
      // open and only the tutorial event is sent.
      if (name == "back_ac") {
        tutorial().onEvent("shop_state_changed");
        if (lastMenu == L"mmenu") {
          leaveShop();
          showMainMenu();
        } else if (lastMenu == L"levels") {
          leaveShop();
          showLevelSelect();
        }
      } else if (name == "return_ac") {
        tutorial().onEvent("shop_state_changed");
        leaveShop();
        shopReturn();
      }
      return;
    case kProfiles:
      if (name.empty()) return;
      if (name == "create") {
        // The listed profiles count; the hidden default one takes no row.
        if (static_cast<int>(mProfile->otherNames().size()) < kMaxProfiles) {
          state = kNewProfileName;
          hud().showNameInput();
        } else {
          // The message's "ok" returns to the profiles state passed here.
          showMessage("profiles_error", "profiles_maxcount", state);
        }
      }
      if (name == "back" || name == "confirm") {
        hud().popWindow();
        showMainMenu();
      }
      if (name == "rename" && !mProfile->currentName().empty()) {
        state = kRenameProfile;
        hud().showNameInput();
      }
      return;
    case kNewProfileName:
      if (name == "cancel") {
        hud().popWindow();
        // Cancel returns to whoever asked for the name. That is the main menu when "play" opened
        // it, and otherwise the profiles, since showProfiles clears lastMenu.
        state = lastMenu == L"mmenu" ? kMainMenu : kProfiles;
      }
      return;
    case kModalMessage:
      if (name == "ok") {
        hud().popWindow();
        // Back to the state that showMessage recorded, for example the profiles after the count
        // limit message.
        state = savedReturnState;
      }
      return;
    default:
      return;
  }
}

// A lying gem under the release comes before everything else: it adds one gem and is marked
// collected. Otherwise a named HUD button is handled, then the spell buttons, and only what none
// of them took reaches releaseOnMap.
void TDMap::releaseInGame(int x, int y) {
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  if (TDTowerSpecial* gem = pickupAt(pickups, fx, fy)) {
    mScoreKeeper->addGems(1);
    gem->setState(TDTowerSpecial::kCollected);
    return;
  }

  const std::uint64_t window = hud().topWindowSerial();
  const std::string name = hud().click(x, y);
  if (hud().topWindowSerial() != window) return;  // the window closed itself on it
  if (!name.empty()) {
    sounds().play("simple");
    if (name == "ok") {
      hud().popWindow();
      return;
    }
    if (name == "options_btn") {
      pause();
      return;
    }
    // The "_ac" variants of these buttons end the release without any action.
    if (name == "pause_btn_ac" || name == "play_btn_ac" || name == "options_btn_ac" || name == "speed_btn_ac") return;
    if (name == "pause_btn") {
      // Speed 0 multiplies the world's time step to nothing, so the simulation freezes while the
      // HUD keeps running.
      speed = 0.0f;
      updateSpeedButtons();
      return;
    }
    if (name == "play_btn") {
      // Play is allowed up to block level 1, but double speed only with no block at all.
      if (hud().blockUI() <= 1) {
        speed = 1.0f;
        updateSpeedButtons();
        tutorial().onEvent("game_play");
      }
      return;
    }
    if (name == "speed_btn") {
      if (hud().blockUI() == 0) {
        speed = 2.0f;
        updateSpeedButtons();
      }
      return;
    }
  }
  if (releaseSpellButton(x, y)) return;
  releaseOnMap(x, y);
}

// Returns true when the release is used up. A new selection returns false, so the same release
// still goes on to releaseOnMap.
bool TDMap::releaseSpellButton(int x, int y) {
  const int hit = hud().hitTest(x, y);
  // A release on the selected button takes the selection back.
  if (selectedSpell >= 0 && hit == selectedSpell) {
    selectedSpell = -1;
    return true;
  }
  if (hit == TDHud::kHitNone) return false;
  // A hit that is no spell button, or any hit while the UI is blocked, is used up without
  // selecting anything.
  if (hud().blockUI() != 0 || hit < 0 || hit >= hud().spellButtonCount()) return true;
  selectedSpell = hit;
  sounds().play("simple");
  // The aiming emitter starts at the chosen button and is drawn while the spell stays selected.
  if (mActiveEmitter) mActiveEmitter->setPosition(hud().spellButtonX(hit), hud().spellButtonY(hit));
  // The instant spell is cast at once where the button was released, without its sound tag.
  // castSelectedSpell clears the selection again.
  if (hud().spellIdAt(hit) == kInstantSpell) castSelectedSpell(static_cast<float>(x), static_cast<float>(y), false);
  return false;
}

void TDMap::releaseOnMap(int x, int y) {
  // A spot's bonus icon opens nothing: a click there reaches the tower standing by it.
  if (TDSpotFrame* frame = mSpotLayer ? mSpotLayer->frameAt(x, y, true) : nullptr) {
    // With a ring menu open, a click only dismisses it and never opens a new menu on the same
    // click.
    if (contextMenu) {
      dismissContextMenu(contextMenu->belongsTo(frame));
      return;
    }
    // While a spot is reserved, only the frame named "#" plus that index opens a menu. For
    // example, reservedSpot 2 admits only the frame "#2".
    if (reservedSpot >= 0 && frame->name != L"#" + std::to_wstring(reservedSpot)) return;
    contextMenu = std::make_unique<TDContextMenu>(*this);
    // A bought spot offers towers and an unbought one offers the purchase. A frame without a spot
    // counts as unbought.
    if (frame->spot && frame->spot->bought) {
      contextMenu->openBuildMenu(*frame);
    } else {
      contextMenu->openBuySpotMenu(*frame);
    }
    // The menu is centred on the frame's rectangle. For example, x 100 and width 40 give a centreX
    // of 120.
    contextMenu->centreX = static_cast<float>(frame->rect.x) + static_cast<float>(frame->rect.width) * 0.5f;
    contextMenu->centreY = static_cast<float>(frame->rect.y) + static_cast<float>(frame->rect.height) * 0.5f;
    return;
  }
  TDTower* tower = findTowerAt(static_cast<float>(x), static_cast<float>(y));
  if (!tower) return;
  if (contextMenu) {
    dismissContextMenu(contextMenu->belongsTo(tower));
    return;
  }
  contextMenu = std::make_unique<TDContextMenu>(*this);
  contextMenu->openTowerMenu(*tower);
  contextMenu->centreX = tower->position.x;
  contextMenu->centreY = tower->position.y;
}

void TDMap::dismissContextMenu(bool releasedOnItsOwner) {
  // Its own spot or tower closes it with the animation; another one takes it away at once.
  if (releasedOnItsOwner) {
    contextMenu->close();
  } else {
    contextMenu.reset();
  }
}

void TDMap::onMouseMove(int x, int y) {
  // The hover highlight uses the same hit test as a press, so it marks the item that a press there
  // would pick.
  if (contextMenu) contextMenu->hoveredValue = contextMenu->hitTest(x, y);
  hud().onMouseMove(x, y);
  tutorial().onMouseMove(x, y);
}

void TDMap::onMouseWheel(int delta) { hud().onMouseWheel(delta); }

// The refund is the sell ratio of the current prototype's cost plus its parent's cost, floored,
// and the sum saturates instead of overflowing. Example: cost 120, parent 80 and ratio 0.6 give
// floor(0.6 x 200) = 120 gold. A tower without a current prototype refunds 0.
void TDMap::sellTower(TDTower& tower) {
  int value = 0;
  if (const TDUnitProto* proto = tower.currentProto()) {
    value = math::TruncateToInt(proto->cost);
    if (proto->parent != -1) {
      if (const TDUnitProto* parent = mPrototypes->find(proto->parent)) {
        value = math::SaturatingAdd(value, math::TruncateToInt(parent->cost));
      }
    }
  }
  mScoreKeeper->addGold(math::TruncateToInt(math::Floor(sellRatio * static_cast<float>(value))));
  // Its bullets leave the manager and a playing beam finishes before deletion, so neither keeps
  // working on a deleted tower.
  mBullets->removeTower(tower);
  if (tower.beam && tower.beam->isPlaying()) tower.beam->finish();
  startEmitter("build", tower.position.x, tower.position.y);
  sounds().play("sellTower");
  // The ring menu may still point at this tower; its pointer is cleared before the tower is
  // erased.
  if (contextMenu && contextMenu->tower == &tower) contextMenu->tower = nullptr;
  // The tower takes its overlay sprite with it.
  std::erase_if(towers, [&tower](const auto& held) { return held.get() == &tower; });
}

void TDMap::showLevelUnlocks() {
  const std::vector<int>& ids = mUnlocks->newIds(episodeIndex, levelIndex);
  if (ids.empty() || ids.front() == -1) return;
  // Held first: a message with nothing to show resumes play at once.
  speed = 0.0f;
  state = kUnlockMessage;
  hud().showUnlockMessage(ids);
}

// Play resumes at speed 1 whatever speed was set before the message.
void TDMap::closeUnlockMessage() {
  hud().setFadeState(0);
  speed = 1.0f;
  state = kPlaying;
  tutorial().onEvent("unlock_window_close");
}

// Effects stop first so nothing of the level moves or draws over the menu. Then the state is set,
// the tutorial locks are released and the HUD opens the window.
void TDMap::showMainMenu() {
  stopLevelEffects();
  state = kMainMenu;
  tutorial().releaseLocks(false);
  lastMenu = L"mmenu";  // where the shop's "back" returns
  hud().showMainMenu();
}

void TDMap::showEpisodeSelect() {
  stopLevelEffects();
  state = kEpisodeSelect;
  tutorial().releaseLocks(false);
  hud().showEpisodeSelect();
}

void TDMap::showLevelSelect() {
  stopLevelEffects();
  state = kLevelSelect;
  tutorial().releaseLocks(false);
  lastMenu = L"levels";
  hud().showLevelSelect();
}

// Of the calls shown, the menus pass return button 0 and the result window passes 1.
void TDMap::showShop(int returnButton) {
  stopLevelEffects();
  state = kShop;
  // Before the shop's own step can start.
  tutorial().releaseLocks(false);
  hud().showShop(returnButton);
}

void TDMap::leaveShop() {
  hud().popWindow();
  // Before the next screen sorts out the tutorial's locks.
  tutorial().shopLeft();
}

// Here the state is set after the window opens. lastMenu is cleared, so a later name input's
// cancel comes back to the profiles.
void TDMap::showProfiles() {
  stopLevelEffects();
  tutorial().releaseLocks(false);
  hud().showProfiles();
  state = kProfiles;
  lastMenu.clear();
}

void TDMap::showMessage(const std::string& captionKey, const std::string& messageKey, int returnState) {
  // Recorded first: the message window takes the state it returns to when it opens.
  state = kModalMessage;
  savedReturnState = returnState;
  hud().showMessage(captionKey, messageKey);
}

void TDMap::followProfile() {
  // The score keeper's gem count is replaced, not added to, by the new profile's stored count.
  mScoreKeeper->gems = mProfile->getGems();
  gameMode = mProfile->getMode();
  // Profiles change in the menus: the new player's steps hold what stays.
  tutorial().releaseLocks(false);
}

// Worked values: 25 of 25 gives 3, 13 of 25 gives 2, 1 of 25 gives 1, and 0 or 26 of 25 give 0.
// Three stars need exact equality, so 24.9 of 25 gives 2. The first test also catches NaN and a
// zero or negative maximum.
int TDMap::starsFor(float lives, float maxLives) {
  if (!(maxLives > 0.0f)) return 0;
  const float r = lives / maxLives;
  if (r == 1.0f) return 3;
  if (r >= 0.5f && r < 1.0f) return 2;
  if (r > 0.0f && r < 0.5f) return 1;
  return 0;
}

TDMap::Outcome TDMap::saveLevelResult() {
  Outcome out;
  out.stars = starsFor(lives, livesAtStart);
  out.record = mScoreKeeper->makeLevelRecord(lives, gameMode);
  // The stars are computed for any ending, but a lost level records 0.
  out.record.stars = state == kWon ? out.stars : 0;
  if (const std::unique_ptr<TDLevelResult> stored = mProfile->getLevelRecord(episodeIndex, levelIndex)) {
    out.hadRecord = true;
    // bestScore compares the stored high score with this run's total before the new record is
    // saved.
    out.bestScore = std::max(stored->high, out.record.totalScore());
  }
  mProfile->saveLevelResult(episodeIndex, levelIndex, out.record);
  return out;
}
