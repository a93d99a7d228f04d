#include "Src/td/combat/TDTower.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Core/Math/MathFunctions.h"
#include "Core/Math/Random.h"
#include "Src/td/combat/modifiers/towers/GoldIncomerModifier.h"
#include "Src/td/combat/modifiers/towers/MagicTowerBoost.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/draw/TDBeamParticle.h"
#include "Src/td/combat/TDBullet.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/draw/TDEffectSprites.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/modifiers/TDModifier.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/level/waves/TDWaves.h"

namespace {

constexpr float kSectorDegrees = 11.25f;
constexpr float kTurnRate = 360.0f;       // degrees per second
constexpr float kRestCooldown = 3.0f;     // counted down twice a frame: 1.5 s of rest
constexpr float kBeamShowTime = 0.2f;
constexpr int kRotatingFireFrames = 4;    // frames per sector of a rotating tower

int Sector(float degrees) { return static_cast<int>(degrees / kSectorDegrees + 0.5f); }

// Seconds an animation of `frames` frames runs; 0 without frames or a positive rate, so that
// data without a rate never leaves a tower stuck in its animation.
float AnimationLength(std::size_t frames, float fps) {
  if (frames == 0 || !(fps > 0.0f)) return 0.0f;
  return static_cast<float>(frames) / fps;
}

std::size_t GroupSize(const TDUnitProto& proto, std::string_view group) {
  return proto.spriteSet ? proto.spriteSet->frames(group).size() : 0;
}

// The first frame of a group; null without a set or frames.
const TDFrameEntry* FirstFrame(const TDUnitProto& proto, std::string_view group) {
  if (!proto.spriteSet) return nullptr;
  const TDSpriteSet::FrameList& frames = proto.spriteSet->frames(group);
  return frames.empty() ? nullptr : frames.front().get();
}

math::Vector2 ExtentOf(const TDUnitProto& proto) {
  math::Vector2 extent;
  if (!proto.spriteSet) return extent;
  for (std::string_view group : TDSpriteSet::kGroupNames) {
    for (const auto& frame : proto.spriteSet->frames(group)) {
      const math::Rect& r = frame->rect;
      extent.x = std::max(extent.x, static_cast<float>(r.x) + static_cast<float>(r.width));
      extent.y = std::max(extent.y, static_cast<float>(r.y) + static_cast<float>(r.height));
    }
  }
  return extent;
}

// Whether a unit may be shot at: a corpse (dying, or killed this frame and not yet dying) or
// a unit waiting for its removal is not, so no tower spends its time aiming at one.
bool Targetable(const TDUnit& unit) { return unit.active && unit.state != TDUnit::kDying && unit.health > 0.0f; }

bool Flies(const TDUnitProto* proto) { return proto && proto->air; }

// Cells of the unit grid about as wide as the towers reach on average (their prototypes'
// reach: the spots' multipliers and the boosts of the frame make no great difference).
float CellSize(const std::vector<std::unique_ptr<TDTower>>& towers) {
  double sum = 0.0;
  int count = 0;
  for (const auto& tower : towers) {
    const TDUnitProto* proto = tower->currentProto();
    const float reach = proto ? (proto->r + tower->bonus.r) * 0.5f : 0.0f;
    if (reach > 0.0f && std::isfinite(reach)) {
      sum += reach;
      ++count;
    }
  }
  return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

float AimAt(const math::Vector2& from, const TDUnit& unit) {
  return std::atan2(unit.drawPosition.x - from.x, unit.drawPosition.y - from.y) * 180.0f / 3.1415927f + 90.0f;
}

// One turning step from `angle` towards `aim`; lands on the aim when the step would pass it.
float TurnTowards(float angle, float aim, float dt) {
  const float next = angle + static_cast<float>(TDTower::turnDirection(angle, aim)) * kTurnRate * dt;
  const bool passes = (angle < aim && aim < next) || (next < aim && aim < angle);
  return passes ? aim : next;
}

}  // namespace

TDTower::TDTower(TDMap& map) : mMap(&map) {}

TDTower::~TDTower() {
  // A tower that goes while disabled or holding a unit leaves neither its overlay nor its
  // beam running behind it.
  if (disabledSprite) {
    std::erase_if(mMap->effectSprites, [this](const auto& sprite) { return sprite.get() == disabledSprite; });
  }
  if (beam) beam->finish();
}

void TDTower::initFromProto(const TDUnitProto& proto) {
  baseProto = &proto;
  TDUnitProto::clearBoosts(bonus);
  TDUnitProto::clearBoosts(tierBonus);
  levelid = 0;
  tier = 0;
  extent = ExtentOf(proto);
  refreshModifiers();
}

const TDUnitProto* TDTower::currentProto(int level) const {
  if (!baseProto) return nullptr;
  if (level == -1) {
    if (levelid == 0) return baseProto;
    return baseProto->childByLevel(levelid);
  }
  for (const auto& child : baseProto->children) {
    if (child->levelid == level) return child.get();
  }
  return nullptr;
}

float TDTower::spotParam(const char* name) const {
  if (!spotFrame || !spotFrame->spot) return 0.0f;
  return spotFrame->spot->params.value(name);
}

float TDTower::range() const {
  const TDUnitProto* proto = currentProto();
  if (!proto) return 0.0f;
  float mult = spotParam("radius_mult");
  if (mult == 0.0f) mult = 1.0f;
  return (bonus.r + proto->r) * mult * 0.5f;
}

void TDTower::setAimAngle(float a) {
  const float b = angleMinus90(a);
  if (math::Floor(b / kSectorDegrees) != math::Floor(aimAngle / kSectorDegrees)) aimAngle = b;
}

int TDTower::turnDirection(float from, float to) {
  if (to >= from) return from + 360.0f - to >= 180.0f ? 1 : -1;
  return to + 360.0f - from < 180.0f ? 1 : -1;
}

TDUnit* TDTower::findTarget(TDUnit* current, float extra) {
  const float reach = range();
  const math::Vector2 at = position;
  if (current) {
    const bool inReach = distance(at.x, at.y, current->position.x, current->position.y) < reach + extra;
    return inReach && Targetable(*current) ? current : nullptr;
  }

  const TDUnitProto* own = currentProto();
  const bool air = own && own->air;
  const TDUnit* focus = mMap->selectedUnit;

  // The choice that one pass over the unit list makes, in the list's order: the focus unit
  // when it qualifies; else for an air tower the first flyer; else the least health (the
  // first of equals) when it is damaged; else the nearest drawn position, ties going to less
  // health, then to list order. The grid hands units out by cell, so list order comes from
  // their indices. A pass takes the first unit it meets as the nearest even when its
  // distance is NaN, and never one with a NaN distance after that.
  struct Pick {
    TDUnit* unit = nullptr;
    std::uint32_t index = 0;
    float d2 = 0.0f;
  };
  Pick firstFlyer, weakest, nearest, first;
  TDUnit* focused = nullptr;
  const TDUnitGrid& grid = mMap->unitIndex().grid(mMap->waves().units(), [this] { return CellSize(mMap->towers); });
  grid.forEachNear(at.x, at.y, reach, [&](const TDUnitGrid::Entry& e) {
    if (!(distance(at.x, at.y, e.x, e.y) < reach)) return false;
    TDUnit& unit = *e.unit;
    if (!Targetable(unit)) return false;
    if (&unit == focus && (!Flies(unit.proto()) || air)) {
      focused = &unit;
      return true;
    }
    if (Flies(unit.baseProto()) && !air) return false;

    if (air && Flies(unit.proto()) && (!firstFlyer.unit || e.index < firstFlyer.index)) firstFlyer = {&unit, e.index};
    const float health = unit.health;
    if (!weakest.unit || health < weakest.unit->health || (health == weakest.unit->health && e.index < weakest.index)) {
      weakest = {&unit, e.index};
    }
    const float dx = unit.drawPosition.x - at.x;
    const float dy = unit.drawPosition.y - at.y;
    const float d2 = dx * dx + dy * dy;
    if (!first.unit || e.index < first.index) first = {&unit, e.index, d2};
    if (!std::isnan(d2) &&
        (!nearest.unit || d2 < nearest.d2 ||
         (d2 == nearest.d2 && (health < nearest.unit->health ||
                               (health == nearest.unit->health && e.index < nearest.index))))) {
      nearest = {&unit, e.index, d2};
    }
    return false;
  });
  if (focused) return focused;
  if (!weakest.unit) return nullptr;
  if (firstFlyer.unit) return firstFlyer.unit;
  if (weakest.unit->health != weakest.unit->maxHealth()) return weakest.unit;
  return std::isnan(first.d2) ? first.unit : nearest.unit;
}

void TDTower::clearTarget() {
  target = nullptr;
  state = kIdle;
  if (beam) {
    if (beam->isPlaying()) beam->finish();
    beam = nullptr;
  }
}

void TDTower::update(float dt) {
  // The controller has cleared the bonus and added the boosts and upgrades of this frame;
  // the tiers the player bought stay with the tower.
  bonus.strength += tierBonus.strength;
  bonus.cooldown += tierBonus.cooldown;
  bonus.r += tierBonus.r;

  const TDUnitProto* proto = currentProto();
  stepFade(alpha, alphaRate, mMap->lastFrameTime);
  if (!proto) return;

  // A blocking unit nearby freezes the tower as it is: state, target and cooldown.
  if (mMap->isTowerBlocked(*this)) {
    if (!disabledShown) {
      auto overlay = std::make_unique<TDAnimatedSprite>(L"td/disabletower");
      overlay->loop = true;
      overlay->x = position.x;
      overlay->y = position.y;
      disabledSprite = overlay.get();
      addEffectSprite(mMap->effectSprites, std::move(overlay));
      disabledShown = true;
    }
    return;
  }
  if (disabledSprite) {
    std::erase_if(mMap->effectSprites, [this](const auto& sprite) { return sprite.get() == disabledSprite; });
    disabledSprite = nullptr;
  }
  disabledShown = false;
  cooldownTimer -= dt;
  updatePickups(pickups, dt);

  // Nothing that a search looks at changes during the rest of this update, so a search made
  // here answers the later questions of this frame too.
  bool searched = false;
  TDUnit* found = nullptr;
  if (!target) {
    if (state == kResting || state == kRandomTurn) {
      found = findTarget(nullptr, 0.0f);
      searched = true;
      if (found) {
        state = kIdle;
        cooldownTimer = 0.0f;
      }
    }
  } else if (state != kHolding && state != kFlameWait) {
    setAimAngle(AimAt(position, *target));
    aimAngle = math::Floor(aimAngle);
    if (findTarget(target, 0.0f) != target) {
      animClock = 0.0f;
      clearTarget();
      aimAngle = angle;
    }
    if (Sector(angle) != Sector(aimAngle)) {
      angle = TurnTowards(angle, aimAngle, dt);
    } else if (state == kAiming) {
      angle = aimAngle;
      if (cooldownTimer <= 0.0f) {
        animClock = 0.0f;
        state = kFiring;
      }
    }
  }

  const std::size_t idleFrames = GroupSize(*proto, "idle");
  auto playIdle = [&] {
    animClock += dt;
    if (animClock > AnimationLength(idleFrames, proto->fps)) animClock = 0.0f;
  };
  const float cooldown = proto->cooldown - bonus.cooldown;

  switch (state) {
    case kIdle: {
      if (!proto->rotating) playIdle();
      // Gold and boost towers (strength -1) never aim; unless they rotate they need no search.
      const bool aims = proto->strength != -1.0f;
      if (!aims && !proto->rotating) break;
      // Acquiring ignores the extra reach, so one search serves both questions.
      if (!searched) found = findTarget(nullptr, 0.0f);
      if (!found && proto->rotating) {
        state = kRandomTurn;
        aimAngle = math::Random(0) * 360.0f;
        cooldownTimer = 0.0f;
      }
      if (!aims) break;
      if (found && !target) {
        setAimAngle(AimAt(position, *found));
        aimAngle = math::Floor(aimAngle);
        state = kAiming;
        animClock = 0.0f;
        target = found;
      }
      break;
    }
    case kRandomTurn:
      if (Sector(angle) != Sector(aimAngle)) {
        aimAngle = wrapAngle(aimAngle);
        angle = TurnTowards(angle, aimAngle, dt);
      } else {
        cooldownTimer = kRestCooldown;
        state = kResting;
      }
      break;
    case kResting:
      cooldownTimer -= dt;
      if (cooldownTimer > 0.0f) {
        if (searched ? found : findTarget(nullptr, 0.0f)) {
          state = kIdle;
          cooldownTimer = 0.0f;
        }
      } else {
        state = kIdle;
        cooldownTimer = 0.0f;
      }
      break;
    case kAiming:
      if (!proto->rotating && idleFrames > 0) playIdle();
      if (!target || findTarget(target, 0.0f) != target) {
        clearTarget();
        aimAngle = angle;
      }
      break;
    case kFiring:
      animClock += dt;
      if (proto->rotating) {
        if (animClock > AnimationLength(kRotatingFireFrames, proto->fps)) {
          animClock = 0.0f;
          fire();
          state = kIdle;
          cooldownTimer = cooldown;
          target = nullptr;
        }
      } else {
        const float blast = AnimationLength(GroupSize(*proto, "blast"), proto->fps);
        if (animClock > blast) {
          fire();
          cooldownTimer = cooldown;
          if (proto->ammoid == TDBullet::kFlameAmmo) {
            state = kFlameWait;
            animClock = blast;
            target = nullptr;
          } else {
            animClock = 0.0f;
            if (proto->teleport) {
              state = kHolding;
            } else {
              state = kIdle;
              target = nullptr;
            }
          }
        }
      }
      break;
    case kHolding:
      animClock += dt;
      if (animClock > kBeamShowTime && beam) {
        beam->finish();
        beam = nullptr;
      }
      if (target && findTarget(target, 0.0f) == target) break;
      if (target) {
        target->removeModifiersFrom(this);
        // Only a unit still held walks on: a dying one stays dying.
        if (target->state == TDUnit::kCaught) target->state = TDUnit::kWalking;
      }
      animClock = 0.0f;
      cooldownTimer = 0.0f;
      clearTarget();
      aimAngle = angle;
      break;
    default:
      break;
  }

  angle = wrapAngle(angle);

  std::erase_if(modifiers, [](const auto& modifier) { return !modifier->alive; });
  for (std::size_t i = 0; i < modifiers.size(); ++i) modifiers[i]->update(nullptr, dt);

  if (beam && !beam->isPlaying()) beam = nullptr;
}

void TDTower::fire() {
  if (!target) return;
  const TDUnitProto* proto = currentProto();
  if (!proto) return;
  mMap->sounds().play("tower" + std::to_string(proto->id) + "shot");

  if (proto->speed != -1.0f || !proto->teleport) {
    mMap->bullets().addBullet(mMap->bullets().makeShot(*this, target));
    return;
  }
  if (beam || target->state == TDUnit::kCaught) return;

  // The muzzle is where the sprite set marks it; art without the marks fires from the centre.
  math::Vector2 muzzle = position;
  const TDFrameEntry* shot = FirstFrame(*proto, "s_point");
  const TDFrameEntry* base = FirstFrame(*proto, "base_point");
  if (shot && base) {
    muzzle = {position.x - extent.x + static_cast<float>(base->rect.x) + static_cast<float>(shot->rect.x),
              position.y + static_cast<float>(shot->rect.y) - static_cast<float>(base->rect.y)};
  }
  beam = &mMap->addBeam(muzzle, *target, "t_line");
  target->state = TDUnit::kCaught;
  target->animClock = 0.0f;
  const TDBullet touch(*mMap, this, target);
  target->hit(touch, true);
}

bool TDTower::upgrade(int newLevel) {
  const TDUnitProto* child = currentProto(newLevel);
  if (!child || newLevel == -1) return false;
  const std::unique_ptr<TDUnitProto> upgraded =
      makeUpgradedProto(mMap->prototypes(), mMap->upgrades(), mMap->profile(), mMap->unlocks(), child->id);
  const float price = std::max(0.0f, upgraded ? upgraded->cost : child->cost);
  TDScoreKeeper& score = mMap->scoreKeeper();
  if (!(price <= static_cast<float>(score.gold))) return false;

  score.spendGold(math::TruncateToInt(math::Floor(price)));
  animClock = 0.0f;
  levelid = newLevel;
  clearTarget();
  // The bought tiers belong to the level the tower leaves.
  tier = 0;
  TDUnitProto::clearBoosts(tierBonus);
  refreshModifiers();
  extent = ExtentOf(*child);
  mMap->sortTowers();

  mMap->startEmitter("upgrade", anchor.x, anchor.y + 15.0f);
  mMap->sounds().play("upgradeTower");
  mMap->tutorial().onEvent("tower_upgraded");
  return true;
}

bool TDTower::buyTier() {
  const TDUnitProto* proto = currentProto();
  if (!proto || !baseProto) return false;
  // Past the last tier the next step is an upgrade; a purchase there would buy nothing.
  if (tier >= baseProto->tierUpdates) return false;
  const float price = std::max(0.0f, proto->tierCost);
  TDScoreKeeper& score = mMap->scoreKeeper();
  if (!(price <= static_cast<float>(score.gold))) return false;

  score.spendGold(math::TruncateToInt(price));
  ++tier;
  animClock = 0.0f;
  state = kIdle;
  // Each tier adds tierK of the base values once; the tiers stay until the next upgrade.
  const float k = baseProto->tierK * static_cast<float>(tier);
  tierBonus.r = k * baseProto->r;
  tierBonus.strength = k * baseProto->strength;
  return true;
}

void TDTower::payGoldIncome() {
  const TDUnitProto* proto = currentProto();
  if (!proto || proto->goldIncome < 1) return;
  mMap->sounds().play("tower" + std::to_string(proto->id) + "shot");
  // The upgraded income of the prototype of that id, worked out without a copy of it.
  const TDUnitProto* listed = mMap->prototypes().find(proto->id);
  const float income = static_cast<float>(
      listed ? mMap->upgrades().upgradedGoldIncome(*listed, mMap->profile(), mMap->unlocks()) : proto->goldIncome);
  const int amount = math::TruncateToInt(income * spotParam("income_mult"));
  mMap->floatingIcons().add(position.x, position.y, TDFloatingIcons::kMoney).setAmount(L"+", amount);
  mMap->scoreKeeper().addGold(amount);
  state = kFiring;
}

void TDTower::refreshModifiers() {
  modifiers.clear();
  const TDUnitProto* proto = currentProto();
  if (!proto) return;
  if (proto->goldIncome > 0) modifiers.push_back(std::make_unique<GoldIncomerModifier>(*mMap, *this));
  if (proto->towerBoost) modifiers.push_back(std::make_unique<MagicTowerBoost>(*mMap, *this));
}
