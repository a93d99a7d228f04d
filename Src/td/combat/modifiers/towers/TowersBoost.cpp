/*
 * While the spell lasts, each apply adds amount times every tower's prototype strength and r to
 * its bonus. The first time a tower is seen, it also starts a looping hammer effect above that
 * tower, which the map's effects A advance. The hammers are kept in a vector sorted by tower
 * address, so lookup and insertion use binary search. Removing a tower finishes its hammer, and
 * the destructor finishes the rest.
 */
#include "Src/td/combat/modifiers/towers/TowersBoost.h"

#include <algorithm>
#include <functional>

#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUpgrades.h"

namespace {

// Orders the boosted list by tower address.
constexpr auto kByTower = [](const auto& boosted, const TDTower* tower) {
  // std::less gives a total order even for pointers to unrelated towers, which lower_bound needs.
  return std::less<const TDTower*>()(boosted.tower, tower);
};

// Only a running effect is moved to finishing; any other state is left alone.
void Finish(TDParticleEffect& effect) {
  if (effect.state() == TDEmitter::kRunning) effect.setState(TDEmitter::kFinishing);
}

}  // namespace

TowersBoost::TowersBoost(TDMap& map, float duration, float amount) : TDModifier(map, "", amount, duration, nullptr) {
  period = -1.0f;
  // Data without the spell, or an upgraded speed of 0, leaves the hammers at their own pace.
  const TDUnitProto* spell = map.prototypes().find(kSpellProto);
  const std::unique_ptr<TDUnitProto> upgraded =
      makeUpgradedProto(map.prototypes(), map.upgrades(), map.profile(), map.unlocks(), kSpellProto);
  // The upgraded speed divides the base one. For example, 10 and 5 give a hammer playing at 2.
  if (spell && upgraded && upgraded->speed != 0.0f) mHammerSpeed = spell->speed / upgraded->speed;
}

TowersBoost::~TowersBoost() {
  // Effects A still hold the hammers, so they are only told to finish here.
  for (const Boosted& boosted : mBoosted) Finish(*boosted.hammer);
}

bool TowersBoost::apply(TDUnit* target, float dt) {
  (void)target;
  (void)dt;
  for (const auto& owned : map().towers) {
    TDTower& tower = *owned;
    const TDUnitProto* proto = tower.currentProto();
    if (!proto) continue;
    // The bonus is added again on every apply; only the hammer is made once.
    tower.bonus.strength += proto->strength * amount;
    tower.bonus.r += proto->r * amount;

    const auto at = std::lower_bound(mBoosted.begin(), mBoosted.end(), &tower, kByTower);
    // A tower that already has a hammer gets no second one.
    if (at != mBoosted.end() && at->tower == &tower) continue;
    auto hammer = std::make_shared<TDParticleEffect>(map().particles(), "hammer");
    hammer->setPosition(tower.anchor.x, tower.anchor.y - kEffectHeight);
    hammer->setLoop(true);
    hammer->setState(TDEmitter::kRunning);
    // Set before the hammer joins effects A, so it plays at the spell's pace from its first frame.
    hammer->timeScale = mHammerSpeed;
    map().effectsA.push_back(hammer);
    // Inserting at the lower_bound position keeps mBoosted sorted.
    mBoosted.insert(at, Boosted{&tower, std::move(hammer)});
  }
  return true;
}

void TowersBoost::onSourceRemoved(const TDTower* tower) {
  // The base handling runs first, then the tower's hammer entry is erased and finished.
  TDModifier::onSourceRemoved(tower);
  std::erase_if(mBoosted, [tower](const Boosted& boosted) {
    if (boosted.tower != tower) return false;
    Finish(*boosted.hammer);
    return true;
  });
}

bool TowersBoost::isBoosted(const TDTower& tower) const {
  // The same binary search as apply, so the list must stay sorted.
  const auto at = std::lower_bound(mBoosted.begin(), mBoosted.end(), &tower, kByTower);
  return at != mBoosted.end() && at->tower == &tower;
}
