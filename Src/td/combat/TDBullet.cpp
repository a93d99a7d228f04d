#include "Src/td/combat/TDBullet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/Math/MathFunctions.h"
#include "Src/td/combat/modifiers/areas/BlastModifier.h"
#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/draw/TDEffectSprites.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaves.h"

namespace {

constexpr float kHitDistance = 10.0f;
constexpr float kFlameLift = 15.0f;
constexpr float kFlameRise = 0.5f;       // seconds the flame shot rises before it arcs
constexpr float kFlameArcHeight = 35.0f;

float Between(const math::Vector2& a, const math::Vector2& b) { return distance(a.x, a.y, b.x, b.y); }

// The point of the segment from a to b nearest to p.
math::Vector2 NearestOnSegment(const math::Vector2& a, const math::Vector2& b, const math::Vector2& p) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float lengthSq = dx * dx + dy * dy;
  if (!(lengthSq > 0.0f)) return a;
  const float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSq;
  if (!(t > 0.0f)) return a;
  if (t >= 1.0f) return b;
  return {a.x + t * dx, a.y + t * dy};
}

// The sprite angle for a flight direction (any length but 0).
float SpriteRotation(const math::Vector2& d) {
  return angleMinus90(math::Atan2(d.x, d.y) * 180.0f / 3.1415927f - 90.0f);
}

// A rotating tower fires from the muzzle mark of the sector it faces; art without the marks
// fires from the tower's position.
math::Vector2 MuzzleOffset(const TDTower& tower, const TDUnitProto& proto) {
  if (!proto.spriteSet) return {};
  int i = tower.frameIndex < 0 || tower.frameIndex > 31 ? 0 : tower.frameIndex;
  i = 32 - i;
  if (i > 31) i = 0;
  const TDSpriteSet::FrameList& shots = proto.spriteSet->frames("s_point");
  const TDSpriteSet::FrameList& bases = proto.spriteSet->frames("base_point");
  if (static_cast<std::size_t>(i) >= shots.size() || bases.empty()) return {};
  const math::Rect& s = shots[static_cast<std::size_t>(i)]->rect;
  const math::Rect& b = bases.front()->rect;
  const float half = tower.extent.x / 2.0f;
  return {(half - static_cast<float>(b.x)) + (half - static_cast<float>(s.x)), static_cast<float>(s.y - b.y)};
}

void Arrive(TDBullet& bullet, TDUnit& unit) {
  unit.hit(bullet, true);
  bullet.hitEffect(bullet.position.x, bullet.position.y);
  bullet.alive = false;
}

// Every unit drawn within the ammo's r of the bullet is caught, with the distance falloff
// and none of the direct-hit effects.
void Explode(TDBullet& bullet, const TDUnitProto* ammo) {
  if (ammo) {
    const auto& units = bullet.map().waves().units();
    for (std::size_t i = 0, n = units.size(); i < n; ++i) {
      TDUnit& unit = *units[i];
      if (!(Between(unit.drawPosition, bullet.position) <= ammo->r)) continue;
      bullet.hitEffect(unit.drawPosition.x, unit.drawPosition.y);
      unit.hit(bullet, false);
    }
  }
  bullet.hitEffect(bullet.position.x, bullet.position.y);
  bullet.alive = false;
}

// The flame shot's rise and arc. True once it has landed (or when its ammo has no sprite set
// to fly with): then it goes on as a shot of its prototype's kind.
bool FlameLanded(TDBullet& bullet, float dt, const TDUnitProto* ammo) {
  if (bullet.phase == 0) {
    if (!bullet.target) {
      bullet.alive = false;
      return false;
    }
    if (bullet.timer < kFlameRise) {
      bullet.position.y -= dt * bullet.speed;
    } else {
      bullet.timer = 0.0f;
      bullet.phase = 1;
      bullet.arcStart = bullet.position;
      bullet.arcEnd = bullet.target->drawPosition;
      const float dx = bullet.arcEnd.x - bullet.arcStart.x;
      const float dy = bullet.arcEnd.y - bullet.arcStart.y;
      bullet.arcApex = {bullet.arcStart.x + dx / 2.0f, bullet.arcStart.y - dy / 2.0f - kFlameArcHeight};
      // The shot lands where the unit stands now, not where it stood at the firing; it goes
      // off there instead of flying on past a unit that has walked away.
      bullet.aimPoint = bullet.arcEnd;
    }
  } else if (bullet.phase == 1) {
    if (bullet.timer <= 1.0f) {
      const math::Vector2 from = bullet.position;
      bullet.position = bezierPoint(bullet.arcStart, bullet.arcApex, bullet.arcEnd, bullet.timer);
      const math::Vector2 moved{bullet.position.x - from.x, bullet.position.y - from.y};
      if (moved.x != 0.0f || moved.y != 0.0f) bullet.rotation = SpriteRotation(moved);
    } else {
      bullet.phase = 4;
      bullet.timer = 0.0f;
      bullet.position = bullet.arcEnd;
    }
  }
  if (bullet.phase != 4 && ammo && ammo->spriteSet) {
    if (bullet.trail) bullet.trail->setPosition(bullet.position.x, bullet.position.y);
    return false;
  }
  return true;
}

void FlyHoming(TDBullet& bullet, float dt) {
  TDUnit* target = bullet.target;
  TDTower* tower = bullet.tower;
  if (!target || !tower || Between(target->drawPosition, tower->position) > tower->range()) {
    bullet.map().addBlast(bullet);
    bullet.alive = false;
    return;
  }
  const math::Vector2 goal = target->position;
  const float d = Between(bullet.position, goal);
  if (d < kHitDistance) {
    Arrive(bullet, *target);
    return;
  }
  const math::Vector2 from = bullet.position;
  bullet.direction = {(goal.x - from.x) / d, (goal.y - from.y) / d};
  const float step = bullet.speed * dt;
  bullet.position = {from.x + bullet.direction.x * step, from.y + bullet.direction.y * step};
  bullet.rotation = SpriteRotation(bullet.direction);
  // A step longer than the hit distance can carry the shot past the unit, where the next
  // frame would no longer find it close: having passed it, it has hit it.
  if (Between(bullet.position, goal) >= kHitDistance) {
    const math::Vector2 nearest = NearestOnSegment(from, bullet.position, goal);
    if (Between(nearest, goal) < kHitDistance) {
      bullet.position = nearest;
      Arrive(bullet, *target);
    }
  }
}

void FlyStraight(TDBullet& bullet, float dt, const TDUnitProto* ammo) {
  const math::Vector2 from = bullet.position;
  const float step = bullet.speed * dt;
  bullet.position = {from.x + bullet.direction.x * step, from.y + bullet.direction.y * step};

  // The aim point counts as reached when the step ends near it or passed near it on the way,
  // so a fast shot explodes in the same place at any frame rate.
  math::Vector2 at = bullet.position;
  bool explodes = Between(at, bullet.aimPoint) < kHitDistance;
  if (!explodes) {
    const math::Vector2 nearest = NearestOnSegment(from, bullet.position, bullet.aimPoint);
    if (Between(nearest, bullet.aimPoint) < kHitDistance) {
      at = nearest;
      explodes = true;
    }
  }
  const TDTower* tower = bullet.tower;
  if (!tower || Between(at, tower->position) > tower->range()) {
    bullet.alive = false;
    return;
  }
  if (explodes) {
    bullet.position = at;
    Explode(bullet, ammo);
    return;
  }
  // A shot that cannot move would never reach its aim nor leave the range.
  const bool moves = bullet.speed != 0.0f && std::isfinite(bullet.speed) &&
                     (bullet.direction.x != 0.0f || bullet.direction.y != 0.0f);
  if (!moves) bullet.alive = false;
}

}  // namespace

TDBullet::TDBullet(TDMap& map, TDTower* tower, TDUnit* target) : mMap(&map) { launch(tower, target); }

void TDBullet::relaunch(TDTower* shooter, TDUnit* aimedAt) {
  phase = 0;
  timer = 0.0f;
  arcStart = arcApex = arcEnd = {};
  proto = nullptr;
  aimPoint = {};
  if (flameSprite) mIdleFlame = std::move(flameSprite);
  trail.reset();
  alive = true;
  spellClock = 0.0f;
  rotation = 0.0f;
  hitList.clear();
  direction = {};
  position = {};
  speed = 0.0f;
  launch(shooter, aimedAt);
}

void TDBullet::launch(TDTower* shooter, TDUnit* aimedAt) {
  tower = shooter;
  target = aimedAt;
  if (target) aimPoint = target->drawPosition;
  if (!tower) return;
  position = tower->position;
  proto = tower->currentProto();
  if (!proto) return;
  speed = proto->speed;
  if (proto->rotating) {
    const math::Vector2 offset = MuzzleOffset(*tower, *proto);
    position.x += offset.x;
    position.y += offset.y;
  }
  const float dx = aimPoint.x - position.x;
  const float dy = aimPoint.y - position.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length > 0.0f) direction = {dx / length, dy / length};
  if (proto->ammoid == kFlameAmmo) {
    position.y -= kFlameLift;
    if (mIdleFlame) {
      flameSprite = std::move(mIdleFlame);
      flameSprite->clock = 0.0f;
    } else {
      flameSprite = std::make_unique<TDAnimationPlayer>(L"td/tower3_1b", "fire");
    }
  }
}

TDBullet::~TDBullet() = default;

const TDUnitProto* TDBullet::ammo() const { return proto ? mMap->prototypes().find(proto->ammoid) : nullptr; }

void TDBullet::hitEffect(float x, float y) {
  if (!tower) return;
  const TDUnitProto* hit = ammo();
  if (!hit || hit->onHit.empty()) return;
  mMap->sounds().play("ammo" + std::to_string(hit->id) + "hit");
  mMap->addEffect(hit->onHit, x, y);
}

void TDBullet::update(float dt) {
  timer += dt;
  if (flameSprite) flameSprite->update(dt);
  // A tower without a prototype fires nothing that could fly.
  if (!proto) {
    alive = false;
    return;
  }
  const TDUnitProto* hit = ammo();
  if (proto->ammoid == kFlameAmmo && !FlameLanded(*this, dt, hit)) return;

  if (proto->speed == -1.0f) {
    if (target) target->hit(*this, true);
    alive = false;
  } else if (proto->aimed) {
    FlyHoming(*this, dt);
  } else {
    FlyStraight(*this, dt, hit);
  }
  if (trail) {
    trail->update(static_cast<double>(dt));
    trail->setPosition(position.x, position.y);
  }
}
