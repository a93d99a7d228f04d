#pragma once

#include <climits>

#include "Core/Math/MathFunctions.h"

class TDProfile;
struct TDLevelResult;

// The level's economy: gold, gems (mirrored in the profile) and the counters of the
// result screen. Every gain or spending of gold and gems goes through it.
class TDScoreKeeper {
 public:
  // The profile mirrors the gems; null keeps them here only.
  explicit TDScoreKeeper(TDProfile* profile = nullptr) : mProfile(profile) {}

  // Sums saturate: amounts come from data files.
  void addGold(int amount) { gold = math::SaturatingAdd(gold, amount); }
  // Callers check the gold first.
  void spendGold(int amount) {
    goldSpent = math::SaturatingAdd(goldSpent, amount);
    gold = math::SaturatingAdd(gold, amount == INT_MIN ? INT_MAX : -amount);
  }
  // Both store the new gem count in the profile.
  void addGems(int amount);
  // False, changing nothing but the profile's copy, when there are fewer gems than asked.
  bool spendGems(int amount);

  // The level values that a restart clears; gems and the combo window stay.
  void resetLevel();

  // A killed unit's reward. A kill within the combo window of the previous one continues
  // the combo; a later one first ends the running combo and starts no count of its own.
  void addKill(int reward, float x, float y);
  // The combo clock on scaled time; past the window the running combo ends.
  void tickCombo(float s);
  // What a combo of `count` kills pays when it ends (nothing below two kills).
  static int comboBonusFor(int count);

  // The level's record for the result: kill score, combo bonus, the health bonus of the
  // lives left (100 a life) and the game mode; stars, gems and high score stay 0.
  TDLevelResult makeLevelRecord(float lives, int gameMode) const;

  int killScore = 0;
  int comboBonus = 0;
  int goldSpent = 0;
  int gemsCollected = 0;
  int livesLost = 0;
  int unitsEscaped = 0;
  int startGold = 0;  // what the level budget gave
  int gold = 0;
  int gems = 0;
  float comboWindow = 1.0f;
  int comboCount = 0;
  float comboClock = 0.0f;
  float lastKillX = 0.0f;
  float lastKillY = 0.0f;

 private:
  void endCombo();

  TDProfile* mProfile;
};
