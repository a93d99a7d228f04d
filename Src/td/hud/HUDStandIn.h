#pragma once
// TEMPORARY: remove once the real screens exist (main menu, profiles, name input, episode and
// level selection, shop, in-game menu, level result, messages, unlock message). One plain window
// per screen with its caption and a button per name the controller acts on, so every screen
// stays reachable and clickable.

#include <string>
#include <vector>

#include "Src/td/hud/HUDWindow.h"

class TDMap;

class HUDStandIn : public HUDWindow {
 public:
  // A panel with the caption (a key of the localised texts) and the named buttons in a row
  // along its bottom. `plates` plates in a row across its middle answer hitTest with their
  // index (the episode and level selections); the buttons still answer click.
  HUDStandIn(HUDBoard& board, const std::string& caption, const std::vector<std::string>& buttons, int plates = 0);

  int hitTest(int x, int y) override;

  // Where a button or plate sits.
  static math::Rect buttonRect(int index, int count);
  static math::Rect plateRect(int index, int count);
  int plateCount() const { return mPlates; }
  const std::string& caption() const { return mCaption; }

  // The screens the controller opens.
  static std::unique_ptr<HUDStandIn> ingameMenu(HUDBoard& board);
  // Saves the level result once, now, and shows its stars and score.
  static std::unique_ptr<HUDStandIn> result(HUDBoard& board, TDMap& map, bool won);
  static std::unique_ptr<HUDStandIn> unlockMessage(HUDBoard& board, const std::vector<int>& ids);
  static std::unique_ptr<HUDStandIn> message(HUDBoard& board, const std::string& caption, const std::string& text);
  static std::unique_ptr<HUDStandIn> mainMenu(HUDBoard& board);
  static std::unique_ptr<HUDStandIn> episodes(HUDBoard& board);
  // Levels with a file, up to the next open one.
  static std::unique_ptr<HUDStandIn> levels(HUDBoard& board, TDMap& map);
  // "return_ac" hidden when the next level has no file.
  static std::unique_ptr<HUDStandIn> shop(HUDBoard& board, TDMap& map, int returnButton);
  static std::unique_ptr<HUDStandIn> profiles(HUDBoard& board);
  static std::unique_ptr<HUDStandIn> nameInput(HUDBoard& board);

  // The level file of an episode's level ("td/level_EE_LL.xml", both counted from 1).
  static std::wstring levelFile(int episode, int level);

 private:
  void addText(const std::wstring& key, const math::Rect& rect, const std::wstring& value);

  std::string mCaption;
  int mPlates = 0;
};
