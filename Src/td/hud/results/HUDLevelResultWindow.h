#pragma once
// The window that ends a level, won or lost: it grows in, shows the stars by the lives kept,
// saves the level's record in the profile once, and counts the kill score, the life bonus and
// the total up one after another, a second each.

#include "Src/td/hud/HUDWindow.h"

class TDMap;

class HUDLevelResultWindow : public HUDWindow {
 public:
  // The counting steps.
  enum Phase { kGrowing = 0, kKills = 1, kNoKills = 2, kLives = 3, kTotal = 4, kDone = 5 };

  // Reads "td/ui_levelresult", stops the level's effects, shows the stars, saves the record
  // (with the stars when the level is won, none when lost) and sets the texts of a won or
  // lost level. The window keeps the level's numbers: it never reads the controller again.
  HUDLevelResultWindow(HUDBoard& board, TDMap& map, bool won);

  // Grows for a quarter second, then counts; all texts are set here.
  void update(float dt) override;
  // Fades in while growing; otherwise only draws what update set.
  void draw(render::Graphics& graphics) override;

  int stars() const { return mStars; }
  bool won() const { return mWon; }
  // The text of a key; empty when it has none.
  const std::wstring& text(const std::wstring& key) const;

 private:
  // The key's text becomes the localised prefix followed by near(value x t).
  void count(const wchar_t* key, const wchar_t* prefix, double value, float t);
  void showWon(TDMap& map);
  void showLost(TDMap& map);

  bool mWon = false;
  int mStars = 0;
  int mKillScore = 0;
  int mComboBonus = 0;
  double mLifeBonus = 0.0;  // floor(lives x 100)
};
