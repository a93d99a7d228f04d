#include "Src/td/combat/TDUnit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/Base/LogStatement.h"
#include "Core/Math/MathFunctions.h"
#include "Core/Math/Random.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/modifiers/TDModifier.h"
#include "Src/td/level/TDPoint.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/data/TDUnitProto.h"

namespace {

constexpr float kFadeRate = 1.5f;
constexpr float kHitDisplay = 2.5f;
constexpr float kStraightArrival = 50.0f;  // a straight walker this close to the goal is through
constexpr int kCarrierBrood = 3;
// Room for the modifiers of several towers at once, made with the unit rather than in the
// frame of a hit.
constexpr std::size_t kModifierRoom = 8;

// Seconds an animation of `frames` frames runs; 0 without frames or a rate ("no animation").
float AnimationLength(const std::vector<std::unique_ptr<TDFrameEntry>>* frames, float fps) {
  if (!frames || frames->empty() || !(fps > 0.0f)) return 0.0f;
  return static_cast<float>(frames->size()) / fps;
}

}  // namespace

TDUnit::TDUnit(TDMap& map, TDSpawnEntry& entry) : entry(&entry), mMap(&map) {
  levelid = entry.upgrade - 1;
  mBaseProto = map.prototypes().find(entry.id);
  mProto = mBaseProto;
  // A variant of a prototype without variants is the prototype itself.
  if (mBaseProto && levelid != 0 && !mBaseProto->children.empty()) mProto = mBaseProto->childByLevel(levelid);
  if (!mProto) {
    QS_LOG(L"enemy %d: no such prototype, the unit is dropped\n") << entry.id;
    active = false;
    return;
  }

  if (TDSpriteSet* set = mProto->spriteSet) {
    mWalk = &set->frames("walk");
    mDeath = &set->frames("death");
    mSpecial = &set->frames("special");
    const FrameList& own = set->frames("");
    mAnchor = own.empty() ? nullptr : own.front().get();
    for (std::string_view group : TDSpriteSet::kGroupNames) {
      for (const auto& frame : set->frames(group)) {
        const math::Rect& r = frame->rect;
        extent.x = std::max(extent.x, static_cast<float>(r.x) + static_cast<float>(r.width));
        extent.y = std::max(extent.y, static_cast<float>(r.y) + static_cast<float>(r.height));
      }
    }
  }

  // A random phase, so that units of one kind do not walk in step. The value is drawn even
  // without an animation, so that the sequence does not depend on the art.
  const float phase = math::Random(0);
  if (AnimationLength(mWalk, mProto->fps) > 0.0f) {
    animClock = phase * static_cast<float>(mWalk->size()) / mProto->fps;
  }

  health = maxHealth();
  modifiers.reserve(kModifierRoom);

  if (mProto->air && mBaseProto) {
    if (mBaseProto->id == 31) shadow = createImage(L"td/data/wywern_shadow.png");
    else if (mBaseProto->id == 33) shadow = createImage(L"td/data/dragon_shadow.png");
  }
}

TDUnit::~TDUnit() = default;

float TDUnit::maxHealth() const {
  if (!mProto) return 0.0f;
  const float h = mProto->health;
  return h + h * mMap->difficultyOffset();
}

float TDUnit::goldBonusFactor() const {
  // Gold towers raise the reward of kills within their range (the edge counts).
  float factor = 0.0f;
  for (const auto& tower : mMap->towers) {
    const TDUnitProto* proto = tower->currentProto();
    if (!proto || proto->goldIncome <= 0) continue;
    if (distance(tower->position.x, tower->position.y, drawPosition.x, drawPosition.y) <= tower->range()) {
      factor += proto->health / 100.0f;
    }
  }
  return factor;
}

int TDUnit::killReward(float cost, float rewardFactor, float bonusFactor) {
  const double upgraded = math::Floor(rewardFactor * cost);
  const int bonus = math::TruncateToInt(static_cast<double>(cost * bonusFactor) + 0.5);
  return math::TruncateToInt(upgraded + bonus + static_cast<double>(cost));
}

float TDUnit::lateralOffset() const { return (-entry->y - 65.0f) / 65.0f * 20.0f; }

void TDUnit::update(float dt) {
  step(dt);
  currentFrame = frameToShow();
}

void TDUnit::step(float dt) {
  if (!mProto) {
    active = false;
    return;
  }
  // Gone through the goal or done dying: waits for its removal.
  if (!active) return;

  hitTimer = std::max(0.0f, hitTimer - dt);
  stepFade(alpha, alphaRate, dt);

  if (health <= 0.0f && state != kDying) {
    die();
    return;
  }

  const float fps = mProto->fps;
  if (mProto->speed - slow > 0.0f || state == kDying) animClock += dt;

  if (state == kDying) {
    if (mProto->air) {
      deathAngle += 50.0f * dt;
      deathDrop += 80.0f * dt;
    }
    if (animClock < AnimationLength(mDeath, fps)) return;
    // Done; a dead unit walks no further (at the path's end it would escape and cost lives).
    active = false;
    animClock = 0.0f;
    return;
  }

  if (state == kSpecial) {
    if (animClock >= AnimationLength(mSpecial, fps)) {
      state = kWalking;
      animClock = 0.0f;
    }
  } else if (animClock >= AnimationLength(mWalk, fps)) {
    animClock = 0.0f;
  }

  // Finished modifiers go back to the level's pool, in list order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < modifiers.size(); ++i) {
    if (!modifiers[i]->alive) {
      mMap->modifierPool().recycle(std::move(modifiers[i]));
      continue;
    }
    if (kept != i) modifiers[kept] = std::move(modifiers[i]);
    ++kept;
  }
  modifiers.resize(kept);

  if (state == kSpecial) return;  // no walking while casting
  if (mProto->straight) walkStraight(dt);
  else walkLinks(dt);
}

void TDUnit::die() {
  if (mProto->carrier) mMap->releaseUnits(*this, kCarrierBrood);
  state = kDying;
  mMap->sounds().play("enemy" + std::to_string(mProto->id) + "die");

  const int gold = killReward(mProto->cost, mMap->killRewardFactor, goldBonusFactor());
  mMap->scoreKeeper().addKill(gold, drawPosition.x, drawPosition.y - 50.0f);
  mMap->floatingIcons().add(drawPosition.x, drawPosition.y, TDFloatingIcons::kMoney).setAmount(L"+ ", gold);

  alphaRate = -kFadeRate;
  animClock = 0.0f;
}

void TDUnit::escape() {
  mMap->onUnitEscaped(*this);
  active = false;
}

void TDUnit::walkStraight(float dt) {
  const std::size_t next = static_cast<std::size_t>(segment) + 1;
  const TDPoint* goal = segment >= 0 && next < path.size() ? mMap->findPointById(path[next]) : nullptr;
  if (!goal) {
    escape();
    return;
  }
  linkTime = dt;
  const float dx = goal->x - position.x;
  const float dy = goal->y - position.y;
  const float length = distance(0.0f, 0.0f, dx, dy);
  const float stride = std::max(0.0f, mProto->speed * dt);
  // Through when close, or when this step would reach or pass the goal (no overshooting
  // back and forth, no direction from a zero vector).
  if (distance(drawPosition.x, drawPosition.y, goal->x, goal->y) < kStraightArrival || stride >= length) {
    if (stride >= length) position = {goal->x, goal->y};
    drawPosition = position;
    escape();
    return;
  }
  facingLeft = dx < 0.0f;
  position.x += dx / length * stride;
  position.y += dy / length * stride;
  drawPosition = position;
}

bool TDUnit::linkAt(int index, TDLink& out) const {
  if (index < 0 || static_cast<std::size_t>(index) + 1 >= path.size()) return false;
  const TDPoint* a = mMap->findPointById(path[static_cast<std::size_t>(index)]);
  const TDPoint* b = mMap->findPointById(path[static_cast<std::size_t>(index) + 1]);
  if (!a || !b) return false;
  // A link drawn the other way round is the same curve walked backwards.
  const TDLink* link = mMap->findLink(*a, *b);
  out = link ? TDLink(a->id, b->id, link->anchorX, link->anchorY)
             : TDLink(a->id, b->id, (a->x + b->x) * 0.5f, (a->y + b->y) * 0.5f);
  out.resolved = true;
  out.start = {a->x, a->y};
  out.end = {b->x, b->y};
  return true;
}

math::Vector2 TDUnit::normalOn(const TDLink& link, const TDLink* next, float t) const {
  const math::Vector2 p = mMap->linkPoint(link, std::min(t, 1.0f));
  const float ahead = t + 0.01f;
  // Near the end the unit already turns towards the next link.
  const math::Vector2 q = ahead >= 1.0f && next ? mMap->linkPoint(*next, ahead - 1.0f) : mMap->linkPoint(link, ahead);
  const float dx = q.x - p.x;
  const float dy = q.y - p.y;
  const float length = distance(0.0f, 0.0f, dx, dy);
  if (length == 0.0f) return {};
  return {-dy / length, dx / length};
}

math::Vector2 TDUnit::pathNormal(float at) const {
  TDLink link(0, 0, 0.0f, 0.0f);
  if (!linkAt(segment, link)) return {};
  TDLink next(0, 0, 0.0f, 0.0f);
  const bool hasNext = linkAt(segment + 1, next);
  return normalOn(link, hasNext ? &next : nullptr, at);
}

void TDUnit::walkLinks(float dt) {
  TDLink link(0, 0, 0.0f, 0.0f);
  if (!linkAt(segment, link)) {
    // A path of fewer than two points (or one through an unknown point): straight through.
    escape();
    return;
  }
  TDLink next(0, 0, 0.0f, 0.0f);
  const TDLink* nextLink = linkAt(segment + 1, next) ? &next : nullptr;
  auto normal = [&](float at) { return normalOn(link, nextLink, at); };

  linkTime += dt;
  const float stride = dt * (mProto->speed - slow);
  const float offset = lateralOffset();
  const float advanced = mMap->advanceUnit(link, t, stride, offset, normal);
  if (advanced <= 1.0f) {
    t = advanced;
    const math::Vector2 n = normal(t);
    facingLeft = n.y <= -0.05f;
    previousPosition = position;
    position = mMap->linkPoint(link, t);
    const float dx = position.x - previousPosition.x;
    const float dy = position.y - previousPosition.y;
    const float moved = distance(0.0f, 0.0f, dx, dy);
    if (moved > 0.0f) direction = {dx / moved, dy / moved};
    drawPosition = {position.x + n.x * offset, position.y + n.y * offset};
    return;
  }

  ++segment;
  t = 0.0f;
  linkTime = 0.0f;
  if (static_cast<std::size_t>(segment) + 1 < path.size()) {
    updateLayer();
    TDLink following(0, 0, 0.0f, 0.0f);
    linkLength = linkAt(segment, following) ? mMap->linkLength(following) : 0.0f;
  } else {
    escape();
  }
}

void TDUnit::updateLayer() {
  if (segment < 0 || static_cast<std::size_t>(segment) >= path.size()) return;
  if (TDPoint* point = mMap->findPointById(path[static_cast<std::size_t>(segment)])) {
    layer = point->params.value("upper");
  }
}

void TDUnit::updateModifiers(float dt) {
  // Modifiers added meanwhile start with the next frame.
  for (std::size_t i = 0, n = modifiers.size(); i < n && i < modifiers.size(); ++i) modifiers[i]->update(this, dt);
}

bool TDUnit::canAddModifier(const TDModifier& modifier) const { return canAddModifierFrom(modifier.source); }

bool TDUnit::canAddModifierFrom(const TDTower* source) const {
  return std::none_of(modifiers.begin(), modifiers.end(), [&](const auto& held) {
    return held->source == source && !held->shared && !held->orphaned();
  });
}

void TDUnit::addModifier(std::unique_ptr<TDModifier> modifier) { modifiers.push_back(std::move(modifier)); }

void TDUnit::removeModifiersFrom(const TDTower* tower) {
  std::erase_if(modifiers, [&](const auto& modifier) { return modifier->source == tower; });
}

void TDUnit::takeDamage(float amount) {
  if (state == kDying) return;
  hitTimer = kHitDisplay;
  health -= amount;
  if (amount > 0.0f) mMap->unitIndex().noteHurt();
  mMap->sounds().play("enemy" + std::to_string(entry->id) + "hit");
}

const TDFrameEntry* TDUnit::frameToShow() const {
  if (!mProto) return nullptr;
  const bool hard = mProto->ice || mProto->stone;
  const FrameList* frames = mWalk;
  bool flickers = false;
  if (state == kDying) {
    frames = mDeath;
  } else if (state == kCaught && !hard) {
    frames = mDeath;
    flickers = true;
  } else if (state == kSpecial) {
    frames = mSpecial;
  }
  if (!frames || frames->empty()) return nullptr;
  const std::size_t last = frames->size() - 1;
  std::size_t index = 0;
  if (flickers) {
    // The drawing flickers between the second and third frame on its own random numbers;
    // picking uses the second.
    index = std::min<std::size_t>(1, last);
  } else if (mProto->fps > 0.0f) {
    const int at = math::TruncateToInt(std::floor(static_cast<double>(animClock) * mProto->fps));
    index = std::min(static_cast<std::size_t>(std::max(at, 0)), last);
  }
  return (*frames)[index].get();
}

TDUnit::Rect TDUnit::screenRect() const {
  Rect rect;
  rect.centreX = drawPosition.x;
  rect.centreY = drawPosition.y;
  if (!currentFrame) return rect;
  const math::Rect& f = currentFrame->rect;
  const math::Rect anchor = mAnchor ? mAnchor->rect : math::Rect{};
  const float m = facingLeft ? 1.0f : -1.0f;
  rect.width = static_cast<float>(f.width);
  rect.height = static_cast<float>(f.height);
  // Where the drawing puts the frame: a mirrored frame takes the mirrored offset.
  rect.centreX = drawPosition.x - m * (static_cast<float>(f.x) + static_cast<float>(f.width) / 2.0f -
                                       static_cast<float>(anchor.x));
  rect.centreY = drawPosition.y + deathDrop + static_cast<float>(f.y) + static_cast<float>(f.height / 2) -
                 static_cast<float>(anchor.y);
  return rect;
}

bool TDUnit::hitTest(float x, float y) const {
  const Rect r = screenRect();
  return std::fabs(x - r.centreX) <= r.width / 2.0f && std::fabs(y - r.centreY) <= r.height / 2.0f;
}
