/*
 * Loads the upgrade XML into TDUpgrade records that own their TDUpgradeStep children, decides for
 * a profile which step of each upgrade is owned, and applies those steps' percentage effects. A
 * step counts when its upgrade is available through TDUnlocks and the profile stores an index of 0
 * or more for it. ensureFresh caches the owned step per upgrade for one profile revision and
 * unlocks object, and ownedSteps builds each prototype's list from that cache on first request.
 * applyToTower adds percentages of the unchanged prototype to a boost record, while applyToProto
 * changes the copy it reads from, so its steps compound.
 */
#include "Src/td/data/TDUpgrades.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/Math/MathFunctions.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDXml.h"

namespace {

// `pct` percent of `value`, multiplied before dividing: whole percentages of whole values
// give exact results, so rounding up or down never lands one off.
float percentOf(float pct, float value) { return pct * value / 100.0f; }

// A step's raise of a gold income: its percentage, truncated, added without overflow.
int raisedIncome(int income, const TDUpgradeStep::Effect& e) {
  // Example: income 15 with goldIncome 10 gives 10 * 15 / 100 = 1.5, truncated to 1, so the income
  // becomes 16.
  return math::SaturatingAdd(income, math::TruncateToInt(percentOf(e.goldIncome, static_cast<float>(income))));
}

}  // namespace

// --- TDUpgradeStep ---

TDUpgradeStep::TDUpgradeStep(const tinyxml2::XMLElement& step)
    : goldPrice(xmlInt(step, "cost_g")), gemPrice(xmlInt(step, "cost_r")) {
  // Without an "attributes" child the set stays default and every attribute below reads 0.
  if (const tinyxml2::XMLElement* set = step.FirstChildElement("attributes")) mAttributes = TDParamSet(*set);
  // Each effect is looked up once here, so later effect() reads do not search the parameter set.
  mEffect.cost = attribute("cost");
  mEffect.strength = attribute("strength");
  mEffect.radius = attribute("radius");
  mEffect.cooldown = attribute("cooldown");
  mEffect.goldIncome = attribute("goldIncome");
  mEffect.speed = attribute("speed");
  mEffect.maxHP = attribute("maxHP");
  mEffect.enemyCost = attribute("enemyCost");
  mEffect.startBudget = attribute("startBudget");
}

// --- TDUpgrade ---

const TDUpgradeStep* TDUpgrade::getStep(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= steps.size()) return nullptr;
  return steps[static_cast<std::size_t>(index)].get();
}

const TDUpgradeStep* TDUpgrade::ownedStep(int index) const {
  if (index < 0 || steps.empty()) return nullptr;
  // Example: with 3 steps, a stored 0 owns the first step and a stored 7 owns steps[2].
  return steps[std::min(static_cast<std::size_t>(index), steps.size() - 1)].get();
}

bool TDUpgrade::isAvailable(const TDUnlocks& unlocks, TDLevelPair reached) const {
  return std::any_of(targets.begin(), targets.end(),
                     [&](int target) { return target == -1 || unlocks.isUnlocked(target, reached); });
}

bool TDUpgrade::isAvailable(const TDUnlocks& unlocks, TDProfile& profile) const {
  return isAvailable(unlocks, profile.getHighestLevel());
}

bool TDUpgrade::hasTarget(int protoId) const {
  // Excluding -1 keeps global upgrades out of every prototype's step list.
  return protoId != -1 && std::find(targets.begin(), targets.end(), protoId) != targets.end();
}

const TDUpgradeStep* ownedStepOf(const TDUpgrade& upgrade, TDLevelPair reached, TDProfile& profile,
                                 const TDUnlocks& unlocks) {
  if (!upgrade.isAvailable(unlocks, reached)) return nullptr;
  return upgrade.ownedStep(profile.getUpgradeLevel(upgrade.id));
}

// --- TDUpgrades ---

TDUpgrades::TDUpgrades(const std::wstring& path) { parse(base::ReadTextFile(path), path); }

TDUpgrades::~TDUpgrades() = default;

TDUpgrades::TDUpgrades(TDUpgrades&&) noexcept = default;
TDUpgrades& TDUpgrades::operator=(TDUpgrades&&) noexcept = default;

TDUpgrades TDUpgrades::fromText(const std::string& xml, const std::wstring& source) {
  TDUpgrades upgrades{Empty{}};
  upgrades.parse(xml, source);
  return upgrades;
}

void TDUpgrades::parse(const std::string& xml, const std::wstring& source) {
  tinyxml2::XMLDocument document;
  if (xml.empty() || document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
    QS_LOG(L"%s: missing or not readable XML; no upgrades\n") << source;
    return;
  }
  const tinyxml2::XMLElement* root = document.FirstChildElement("upgrades");
  if (!root) {
    QS_LOG(L"%s: no \"upgrades\" element; no upgrades\n") << source;
    return;
  }
  for (const tinyxml2::XMLElement* e = root->FirstChildElement("upgrade"); e; e = e->NextSiblingElement()) {
    auto upgrade = std::make_unique<TDUpgrade>();
    upgrade->id = xmlInt(*e, "id");
    upgrade->section = xmlInt(*e, "section");
    upgrade->icon = base::Utf8ToWide(xmlText(*e, "icon"));
    if (const tinyxml2::XMLElement* unlock = e->FirstChildElement("unlock")) {
      upgrade->unlockEpisode = xmlInt(*unlock, "episode");
      upgrade->unlockLevel = xmlInt(*unlock, "level");
    }
    if (const tinyxml2::XMLElement* targets = e->FirstChildElement("targets"))
      for (const tinyxml2::XMLElement* t = targets->FirstChildElement("target"); t; t = t->NextSiblingElement())
        upgrade->targets.push_back(xmlInt(*t, "id"));
    if (const tinyxml2::XMLElement* steps = e->FirstChildElement("steps"))
      for (const tinyxml2::XMLElement* s = steps->FirstChildElement("step"); s; s = s->NextSiblingElement())
        upgrade->steps.push_back(std::make_unique<TDUpgradeStep>(*s));
    // Checked after the steps are built, so a skipped upgrade's steps are freed with it; keeping
    // only upgrades with targets is what lets setup read targets.front().
    if (upgrade->targets.empty()) {
      QS_LOG(L"%s: upgrade %d has no targets; skipped\n") << source << upgrade->id;
      continue;
    }
    mUpgrades.push_back(std::move(upgrade));
  }
}

const TDUpgrade* TDUpgrades::find(int id) const {
  // Linear scan in table order, so with duplicate ids the earliest upgrade wins.
  for (const auto& upgrade : mUpgrades)
    if (upgrade->id == id) return upgrade.get();
  return nullptr;
}

// Appends without clearing `out`.
void TDUpgrades::listSection(int section, std::vector<const TDUpgrade*>& out) const {
  for (const auto& upgrade : mUpgrades)
    if (upgrade->section == section) out.push_back(upgrade.get());
}

std::vector<int> TDUpgrades::ids() const {
  std::vector<int> ids;
  ids.reserve(mUpgrades.size());
  for (const auto& upgrade : mUpgrades) ids.push_back(upgrade->id);
  return ids;
}

TDUpgrades::StepList TDUpgrades::collectOwnedSteps(int protoId, TDProfile& profile, const TDUnlocks& unlocks) const {
  StepList steps;
  const TDLevelPair reached = profile.getHighestLevel();
  for (const auto& upgrade : mUpgrades) {
    if (!upgrade->hasTarget(protoId)) continue;
    if (const TDUpgradeStep* step = ownedStepOf(*upgrade, reached, profile, unlocks)) steps.push_back(step);
  }
  return steps;
}

void TDUpgrades::invalidate() {
  mHaveOwned = false;
  mOwned.clear();
  mByProto.clear();
}

void TDUpgrades::ensureFresh(TDProfile& profile, const TDUnlocks& unlocks) {
  // Every change of owned steps or progress moves the revision on: no caller has to
  // remember to invalidate after a purchase, a level or another profile.
  const std::uint64_t revision = profile.revision();
  // Any change of profile object, revision or unlocks object drops both the owned array and every
  // per-prototype list.
  if (mCachedProfile != &profile || mCachedRevision != revision || mCachedUnlocks != &unlocks) {
    invalidate();
    mCachedProfile = &profile;
    mCachedRevision = revision;
    mCachedUnlocks = &unlocks;
  }
  // Also reached after an explicit invalidate with an unchanged revision, which forces a recount.
  if (mHaveOwned) return;
  // One pass over the profile for every upgrade; the per-prototype lists pick from it.
  const TDLevelPair reached = profile.getHighestLevel();
  mOwned.assign(mUpgrades.size(), nullptr);
  // mOwned is indexed like mUpgrades, so entry i is always the owned step of upgrade i.
  for (std::size_t i = 0; i < mUpgrades.size(); ++i) mOwned[i] = ownedStepOf(*mUpgrades[i], reached, profile, unlocks);
  mHaveOwned = true;
}

const TDUpgrades::StepList& TDUpgrades::ownedSteps(int protoId, TDProfile& profile, const TDUnlocks& unlocks) {
  ensureFresh(profile, unlocks);
  // An id is inserted once, even when its list stays empty, so it is not rescanned. The returned
  // reference lasts only until the cache is dropped, which a later call with a new revision does.
  auto [entry, added] = mByProto.try_emplace(protoId);
  if (added)
    for (std::size_t i = 0; i < mUpgrades.size(); ++i)
      if (mOwned[i] && mUpgrades[i]->hasTarget(protoId)) entry->second.push_back(mOwned[i]);
  return entry->second;
}

void TDUpgrades::applyToTower(const TDUnitProto& current, TDUnitBoosts& bonus, TDProfile& profile,
                              const TDUnlocks& unlocks) {
  for (const TDUpgradeStep* step : ownedSteps(current.id, profile, unlocks)) {
    const TDUpgradeStep::Effect& e = step->effect();
    bonus.r += percentOf(e.radius, current.r);
    // Strength rounds up per step from the prototype's value: strength 15 and two 10% steps give
    // ceil(1.5) twice, a bonus of 4.
    bonus.strength += std::ceil(percentOf(e.strength, current.strength));
    bonus.cooldown += percentOf(e.cooldown, current.cooldown);
  }
}

void TDUpgrades::applyToProto(TDUnitProto& copy, TDProfile& profile, const TDUnlocks& unlocks) {
  for (const TDUpgradeStep* step : ownedSteps(copy.id, profile, unlocks)) {
    const TDUpgradeStep::Effect& e = step->effect();
    copy.r += percentOf(e.radius, copy.r);
    // Here each step reads the already raised value: strength 15 and two 10% steps give 15 + 2 =
    // 17, then 17 + ceil(1.7) = 19.
    copy.strength += std::ceil(percentOf(e.strength, copy.strength));
    // Cost and speed round down: cost 95 with -10 gives floor(-9.5) = -10, so 85.
    copy.cost += std::floor(percentOf(e.cost, copy.cost));
    copy.cooldown += percentOf(e.cooldown, copy.cooldown);
    copy.goldIncome = raisedIncome(copy.goldIncome, e);
    copy.speed += std::floor(percentOf(e.speed, copy.speed));
  }
}

int TDUpgrades::upgradedGoldIncome(const TDUnitProto& proto, TDProfile& profile, const TDUnlocks& unlocks) {
  int income = proto.goldIncome;
  for (const TDUpgradeStep* step : ownedSteps(proto.id, profile, unlocks)) income = raisedIncome(income, step->effect());
  return income;
}

void TDUpgrades::setup(TDProfile& profile, int& extraLives, float& enemyCostFactor, float& startBudgetFactor) const {
  for (const auto& upgrade : mUpgrades) {
    // Only the first target decides whether an upgrade is global.
    if (upgrade->targets.front() != -1) continue;
    // No unlock check here; the stored index alone picks the step.
    const TDUpgradeStep* step = upgrade->ownedStep(profile.getUpgradeLevel(upgrade->id));
    if (!step) continue;
    const TDUpgradeStep::Effect& e = step->effect();
    if (e.maxHP > 0) extraLives = math::TruncateToInt(e.maxHP);
    // A value of 150 gives a factor of 1.5.
    if (e.enemyCost > 0) enemyCostFactor = e.enemyCost / 100.0f;
    if (e.startBudget > 0) startBudgetFactor = e.startBudget / 100.0f;
  }
}

std::unique_ptr<TDUnitProto> makeUpgradedProto(const TDPrototypes& prototypes, TDUpgrades& upgrades, TDProfile& profile,
                                               const TDUnlocks& unlocks, int id) {
  const TDUnitProto* proto = prototypes.find(id);
  if (!proto) return nullptr;
  // The copy has no children and dropChance 0 before the steps are applied.
  std::unique_ptr<TDUnitProto> copy = proto->makeCopy();
  upgrades.applyToProto(*copy, profile, unlocks);
  return copy;
}
