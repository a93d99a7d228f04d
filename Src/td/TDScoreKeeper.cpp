/*
 * Keeps the gems and the level counters; each gem change is copied into the profile when one is
 * set.
 */
#include "Src/td/TDScoreKeeper.h"

#include "Src/td/TDProfile.h"

void TDScoreKeeper::addGems(int amount) {
  gems += amount;
  gemsCollected += amount;
  if (mProfile) mProfile->setGems(gems);
}

bool TDScoreKeeper::spendGems(int amount) {
  const bool enough = gems >= amount;
  if (enough) gems -= amount;
  // The profile's copy is rewritten even when the spend is refused.
  if (mProfile) mProfile->setGems(gems);
  return enough;
}

void TDScoreKeeper::resetLevel() {
  gold = 0;
  killScore = 0;
  comboCount = 0;
  gemsCollected = 0;
  comboBonus = 0;
  unitsEscaped = 0;
  goldSpent = 0;
  livesLost = 0;
}
