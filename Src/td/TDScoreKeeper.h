#pragma once

class TDProfile;

// The level's economy: gold, gems (mirrored in the profile) and the counters of the
// result screen. Every gain or spending of gold and gems goes through it.
class TDScoreKeeper {
 public:
  // The profile mirrors the gems; null keeps them here only.
  explicit TDScoreKeeper(TDProfile* profile = nullptr) : mProfile(profile) {}

  void addGold(int amount) { gold += amount; }
  // Callers check the gold first.
  void spendGold(int amount) {
    goldSpent += amount;
    gold -= amount;
  }
  // Both store the new gem count in the profile.
  void addGems(int amount);
  // False, changing nothing but the profile's copy, when there are fewer gems than asked.
  bool spendGems(int amount);

  // The level values that a restart clears; gems and the combo window stay.
  void resetLevel();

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
  TDProfile* mProfile;
};
