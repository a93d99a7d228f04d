#pragma once

#include <memory>
#include <vector>

#include "Src/td/TDModifier.h"

class TDParticleEffect;

// The boost spell: while it lasts, every built tower's working bonus gains `amount` times
// its prototype's strength and r on every update. Each boosted tower shows a hammer above
// it until the spell ends.
class TowersBoost : public TDModifier {
 public:
  // The boost spell's prototype: the hammer plays faster as upgrades shorten that spell.
  static constexpr int kSpellProto = 3004;
  static constexpr float kEffectHeight = 50.0f;

  TowersBoost(TDMap& map, float duration, float amount);
  // The hammers are told to finish.
  ~TowersBoost() override;

  // The hammers advance with the boost's clock.
  void update(TDUnit* target, float dt) override;
  bool apply(TDUnit* target, float dt) override;
  // A sold tower's hammer goes with it.
  void onSourceRemoved(const TDTower* tower) override;

  bool isBoosted(const TDTower& tower) const;
  // The time factor of the hammers.
  float hammerSpeed() const { return mHammerSpeed; }

 private:
  struct Boosted {
    const TDTower* tower;
    std::unique_ptr<TDParticleEffect> hammer;
  };
  std::vector<Boosted> mBoosted;  // sorted by tower address
  float mHammerSpeed = 1.0f;
};
