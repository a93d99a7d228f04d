#pragma once
// Permanent upgrades bought in the shop ("td/upgrades.xml"). The profile stores the owned
// step index per upgrade; during a level the owned steps raise a tower's working bonus
// (applyToTower), change upgraded copies of prototypes (applyToProto, makeUpgradedProto),
// and upgrades targeting -1 set the level's global start values (setup).
//
// File: <upgrades><upgrade id section icon><unlock episode level/>
//         <targets><target id/>...</targets>
//         <steps><step cost_g cost_r><attributes><p name value/>...</attributes></step>...</steps>
//       </upgrade>...</upgrades>
// Step attributes are percentages: "cost", "strength", "radius", "cooldown", "goldIncome",
// "speed"; global ones: "maxHP" (extra lives), "enemyCost", "startBudget".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Src/td/data/TDParamSet.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"

class TDPrototypes;
class TDProfile;
namespace tinyxml2 {
class XMLElement;
}

inline constexpr const wchar_t* kUpgradesPath = L"td/upgrades.xml";

class TDUpgradeStep {
 public:
  TDUpgradeStep() = default;
  // Reads "cost_g", "cost_r" and the named values of the "attributes" child (a parameter
  // set, read as the map's are).
  explicit TDUpgradeStep(const tinyxml2::XMLElement& step);

  // The value of a named attribute; 0 when the step has no such name. A later entry of a
  // name replaces an earlier one.
  float attribute(std::string_view name) const { return mAttributes.value(name); }

  int goldPrice = 0;  // "cost_g"; kept, the shop prices in gems
  int gemPrice = 0;   // "cost_r"

  // The attributes the level reads, resolved once.
  struct Effect {
    float cost = 0, strength = 0, radius = 0, cooldown = 0, goldIncome = 0, speed = 0;
    float maxHP = 0, enemyCost = 0, startBudget = 0;
  };
  const Effect& effect() const { return mEffect; }

 private:
  TDParamSet mAttributes;
  Effect mEffect;
};

class TDUpgrade {
 public:
  int id = 0;
  int section = 0;
  int unlockEpisode = 0;
  int unlockLevel = 0;
  std::wstring icon;
  std::vector<int> targets;  // prototype ids; -1 = global
  std::vector<std::unique_ptr<TDUpgradeStep>> steps;

  // The step at `index`; null outside the list.
  const TDUpgradeStep* getStep(int index) const;
  // The step a stored index owns: null for an index below 0 or without steps; an index past
  // the last step owns the last step.
  const TDUpgradeStep* ownedStep(int index) const;
  // True when a target is -1 or unlocked for `reached`.
  bool isAvailable(const TDUnlocks& unlocks, TDLevelPair reached) const;
  bool isAvailable(const TDUnlocks& unlocks, TDProfile& profile) const;
  // Whether `protoId` is among the targets (-1 never matches a prototype).
  bool hasTarget(int protoId) const;
};

// The step of `upgrade` that counts for the player: null unless the upgrade is available
// for `reached` and owned (profile level >= 0, clamped to its last step).
const TDUpgradeStep* ownedStepOf(const TDUpgrade& upgrade, TDLevelPair reached, TDProfile& profile,
                                 const TDUnlocks& unlocks);

class TDUpgrades {
 public:
  using StepList = std::vector<const TDUpgradeStep*>;

  // Reads the table; a missing or malformed file gives an empty one (logged). Upgrades
  // without targets are left out (logged).
  explicit TDUpgrades(const std::wstring& path = kUpgradesPath);
  // The same from XML text in memory; `source` names it in log lines.
  static TDUpgrades fromText(const std::string& xml, const std::wstring& source);
  ~TDUpgrades();
  TDUpgrades(const TDUpgrades&) = delete;
  TDUpgrades& operator=(const TDUpgrades&) = delete;
  TDUpgrades(TDUpgrades&&) noexcept;
  TDUpgrades& operator=(TDUpgrades&&) noexcept;

  // The first upgrade with that id, or null.
  const TDUpgrade* find(int id) const;
  // Appends the upgrades of a shop section, in file order.
  void listSection(int section, std::vector<const TDUpgrade*>& out) const;
  const std::vector<std::unique_ptr<TDUpgrade>>& upgrades() const { return mUpgrades; }
  // Upgrade ids in table order (TDProfile::setUpgradeIds).
  std::vector<int> ids() const;

  // The owned steps of prototype `protoId`, in file order: one per upgrade that targets the
  // id and has an owned step (ownedStepOf). Cached per id; the cache refreshes itself when
  // the profile's revision or the unlocks object changes.
  const StepList& ownedSteps(int protoId, TDProfile& profile, const TDUnlocks& unlocks);
  // The same computed afresh, without the cache.
  StepList collectOwnedSteps(int protoId, TDProfile& profile, const TDUnlocks& unlocks) const;
  // Drops the cache: needed only when an unlocks table is changed in place.
  void invalidate();

  // Adds the owned steps' percentages of `current` (the tower's prototype) to `bonus`; the
  // prototype's values are the base of every step, so the steps add up.
  void applyToTower(const TDUnitProto& current, TDUnitBoosts& bonus, TDProfile& profile, const TDUnlocks& unlocks);
  // Applies the owned steps of `copy.id` to the copy in file order; the steps compound.
  void applyToProto(TDUnitProto& copy, TDProfile& profile, const TDUnlocks& unlocks);
  // The gold income of the upgraded copy of `proto` (applyToProto), without making the copy.
  int upgradedGoldIncome(const TDUnitProto& proto, TDProfile& profile, const TDUnlocks& unlocks);
  // The global values of the owned steps of upgrades whose first target is -1; a later step
  // replaces an earlier value, values without a positive setting are left as they are (the
  // caller zeroes them first).
  void setup(TDProfile& profile, int& extraLives, float& enemyCostFactor, float& startBudgetFactor) const;

 private:
  struct Empty {};
  explicit TDUpgrades(Empty) {}
  void parse(const std::string& xml, const std::wstring& source);
  void ensureFresh(TDProfile& profile, const TDUnlocks& unlocks);

  std::vector<std::unique_ptr<TDUpgrade>> mUpgrades;

  // Cache: the owned step of each upgrade (null when unavailable or not owned) and the
  // collected lists per prototype id, valid for one profile revision and unlocks object.
  const TDProfile* mCachedProfile = nullptr;
  std::uint64_t mCachedRevision = 0;
  const TDUnlocks* mCachedUnlocks = nullptr;
  bool mHaveOwned = false;
  std::vector<const TDUpgradeStep*> mOwned;
  std::unordered_map<int, StepList> mByProto;
};

// A caller-owned copy of prototypes.find(id) with the owned upgrade steps applied; null
// when there is no such prototype. Prices, incomes and spell values are read from it.
std::unique_ptr<TDUnitProto> makeUpgradedProto(const TDPrototypes& prototypes, TDUpgrades& upgrades, TDProfile& profile,
                                               const TDUnlocks& unlocks, int id);
