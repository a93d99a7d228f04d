#pragma once

#include <memory>
#include <vector>

#include "Src/td/combat/modifiers/TDModifier.h"

class TDParticleEffect;

// The boost spell: while it lasts, every built tower's working bonus gains `amount` times
// its prototype's strength and r on every update. Each boosted tower shows a hammer above
// it until the spell ends; the hammers are in the map's effects A, which advance them.
class TowersBoost : public TDModifier {
 public:
  // The boost spell's prototype: the hammer plays faster as upgrades shorten that spell.
  static constexpr int kSpellProto = 3004;
  static constexpr float kEffectHeight = 50.0f;

  TowersBoost(TDMap& map, float duration, float amount);
  // The hammers are told to finish; effects A then let them go.
  ~TowersBoost() override;

  bool apply(TDUnit* target, float dt) override;
  // A sold tower's hammer goes with it.
  void onSourceRemoved(const TDTower* tower) override;

  bool isBoosted(const TDTower& tower) const;
  // The time factor of the hammers.
  float hammerSpeed() const { return mHammerSpeed; }

 private:
  struct Boosted {
    const TDTower* tower;
    std::shared_ptr<TDParticleEffect> hammer;  // shared with effects A
  };
  std::vector<Boosted> mBoosted;  // sorted by tower address
  float mHammerSpeed = 1.0f;
};
