// The controller's towers, spells and gems.
#include <algorithm>

#include "Core/Base/Encoding.h"
#include "Core/Base/Formatter.h"
#include "Core/Base/LogStatement.h"
#include "Core/Math/MathFunctions.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/combat/pickups/TDCrystallSpecial.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDSpellTable.h"
#include "Src/td/combat/TDSpell.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/level/waves/TDWaves.h"

// The price comes from the upgraded prototype when makeUpgradedProto returns one, otherwise from
// the base cost. With too little gold it returns nullptr and changes nothing. Otherwise it spends
// the truncated price and turns the frame off. The tower is still initialised from the passed
// prototype. It stands at the centre of the frame's rect: x 100 and width 40 give 120.
TDTower* TDMap::buildTower(const TDUnitProto& proto, TDSpotFrame& frame) {
  const std::unique_ptr<TDUnitProto> upgraded = makeUpgradedProto(*mPrototypes, *mUpgrades, *mProfile, *mUnlocks, proto.id);
  const float price = upgraded ? upgraded->cost : proto.cost;
  if (price > static_cast<float>(mScoreKeeper->gold)) return nullptr;
  mScoreKeeper->spendGold(math::TruncateToInt(price));
  frame.active = false;
  auto tower = std::make_unique<TDTower>(*this);
  tower->initFromProto(proto);
  tower->spotFrame = &frame;
  tower->position = {static_cast<float>(frame.rect.x) + frame.rect.width / 2.0f,
                     static_cast<float>(frame.rect.y) + frame.rect.height / 2.0f};
  tower->anchor = tower->position;
  // The reference is taken before the move, so it still names the tower after sortTowers reorders
  // the owning pointers.
  TDTower& built = *tower;
  towers.push_back(std::move(tower));
  sortTowers();
  sounds().play("buildTower");
  startEmitter("build", built.position.x, built.position.y);
  return &built;
}

TDTower* TDMap::findTowerAt(float x, float y) const {
  for (const auto& tower : towers) {
    // The first match in list order wins, so towers with a boosting prototype are tested first. A
    // point counts when it is strictly within 50 of the centre or on one of the tower's pickups.
    if (distance(tower->position.x, tower->position.y, x, y) < 50.0f || hasPickupAt(tower->pickups, x, y)) {
      return tower.get();
    }
  }
  return nullptr;
}

bool TDMap::isTowerBlocked(const TDTower& tower) const {
  for (const TDUnit* unit : mUnitIndex.blockers(mWaves->units())) {
    if (!unit->active) continue;
    // A blocker blocks when it is within half its prototype's r: r 40 blocks within 20.
    if (distance(unit->position.x, unit->position.y, tower.position.x, tower.position.y) <= 0.5f * unit->proto()->r) {
      return true;
    }
  }
  return false;
}

void TDMap::sortTowers() {
  // Towers whose current prototype has towerBoost go to the front. A missing prototype counts as
  // no boost, and the stable sort keeps each group's build order.
  std::stable_sort(towers.begin(), towers.end(), [](const auto& a, const auto& b) {
    const TDUnitProto* pa = a->currentProto();
    const TDUnitProto* pb = b->currentProto();
    return (pa && pa->towerBoost) && !(pb && pb->towerBoost);
  });
}

bool TDMap::castSpell(int spellId, float x, float y, bool playTag) {
  // The sound plays before the lookup, so a spell that fails to cast still plays its tag.
  if (playTag) {
    base::Formatter tag(L"spell%d");
    tag << spellId;
    tag.Flush();
    sounds().play(base::ToNarrow(tag.Str(), base::EncodingUtf8));
  }
  const TDSpellRecord* record = mSpellTable->find(spellId);
  if (!record || !mPrototypes->find(record->protoId)) {
    QS_LOG(L"spell %d: no spell record or prototype; nothing cast\n") << spellId;
    return false;
  }
  auto spell = std::make_unique<TDSpell>(*this, record->protoId);
  // Both coordinates are truncated to whole values: 12.7 gives 12.
  spell->position = {static_cast<float>(math::TruncateToInt(x)), static_cast<float>(math::TruncateToInt(y))};
  TDSpell& cast = *spell;
  mBullets->addBullet(std::move(spell));
  // The spell is cast only after the bullet manager owns it.
  cast.cast();
  return true;
}

void TDMap::dropGem(const TDUnit& unit) { pickups.push_back(std::make_unique<TDCrystallSpecial>(*this, unit)); }
