/*
 * Keeps the level's gold, gems and combo counters. Kills arrive through addKill and the frame loop
 * advances the clock through tickCombo. Either one can close a combo through endCombo, which turns
 * the kill count into bonus gold. Gem changes are copied into the profile when one was given.
 */
#include "Src/td/level/TDScoreKeeper.h"

#include "Core/Math/MathFunctions.h"
#include "Src/td/data/TDProfile.h"

void TDScoreKeeper::addGems(int amount) {
  gems = math::SaturatingAdd(gems, amount);
  gemsCollected = math::SaturatingAdd(gemsCollected, amount);
  if (mProfile) mProfile->setGems(gems);
}

bool TDScoreKeeper::spendGems(int amount) {
  const bool enough = gems >= amount;
  if (enough) gems -= amount;
  // The profile is written even when the spend fails, so its copy matches gems either way.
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

int TDScoreKeeper::comboBonusFor(int count) {
  // Example: 2 kills give 2.6, which rounds to 3; a single kill pays nothing.
  if (count <= 1) return 0;
  // The product is rounded to float before the half is added: 5 kills give 7.
  const float product = static_cast<float>(count * 1.3);
  return static_cast<int>(product + 0.5f);
}

void TDScoreKeeper::endCombo() {
  const int bonus = comboBonusFor(comboCount);
  comboBonus = math::SaturatingAdd(comboBonus, bonus);
  addGold(bonus);
  comboCount = 0;
  comboClock = 0.0f;
}

void TDScoreKeeper::addKill(int reward, float x, float y) {
  // The check is inclusive: a kill when the clock stands exactly at comboWindow still continues
  // the combo.
  if (comboClock <= comboWindow) {
    ++comboCount;
    comboClock = 0.0f;
    lastKillX = x;
    lastKillY = y;
    killScore = math::SaturatingAdd(killScore, reward);
    addGold(reward);
    return;
  }
  endCombo();
  killScore = math::SaturatingAdd(killScore, reward);
  addGold(reward);
}

void TDScoreKeeper::tickCombo(float s) {
  comboClock += s;
  if (comboWindow < comboClock) endCombo();
}

TDLevelResult TDScoreKeeper::makeLevelRecord(float lives, int gameMode) const {
  TDLevelResult record;
  record.kills = killScore;
  record.combo = comboBonus;
  // Truncates: 2.5 lives give 250 and 0.999 lives give 99.
  record.healthBonus = math::TruncateToInt(lives * 100.0f);
  record.mode = gameMode;
  return record;
}
