#pragma once
// One enemy on the map: walks its path, takes damage, dies with a reward or escapes at the
// goal. Owned by the live-unit list of the waves.

#include <memory>
#include <string>
#include <vector>

#include "Core/Math/Vector2.h"
#include "Core/Render/Image.h"
#include "Src/td/level/TDLink.h"

class TDBullet;
class TDFrameEntry;
class TDMap;
class TDModifier;
class TDPoint;
class TDTower;
class TDUnitProto;
struct TDSpawnEntry;
namespace render {
class Graphics;
}

class TDUnit {
 public:
  enum State { kWalking = 1, kDying = 2, kSpecial = 4, kCaught = 5 };

  // A unit for `entry` on `map`: fades in, health at its maximum, walk animation started at
  // a random phase. The map then gives it its path (TDMap::spawnUnit).
  TDUnit(TDMap& map, TDSpawnEntry& entry);
  ~TDUnit();
  TDUnit(const TDUnit&) = delete;
  TDUnit& operator=(const TDUnit&) = delete;

  // One frame on scaled time: fading, death and its reward, animation, movement.
  void update(float dt);
  void updateModifiers(float dt);

  // False while the unit holds a non-shared modifier of the same source.
  bool canAddModifier(const TDModifier& modifier) const;
  // The same for any modifier of that source, asked before one is made.
  bool canAddModifierFrom(const TDTower* source) const;
  void addModifier(std::unique_ptr<TDModifier> modifier);
  void removeModifiersFrom(const TDTower* tower);
  // Ignored while dying; a negative amount heals.
  void takeDamage(float amount);
  // A bullet arrives: direct, or caught by an explosion or splash (damage falls off with the
  // distance to the bullet). Damage, immunities, effect modifiers and the splash chain.
  void hit(const TDBullet& bullet, bool direct);

  // The prototype of the entry's id, or its variant; null when the sheets lack it.
  const TDUnitProto* proto() const { return mProto; }
  // The base prototype (the entry's id).
  const TDUnitProto* baseProto() const { return mBaseProto; }
  float maxHealth() const;
  float goldBonusFactor() const;
  // The gold a kill pays: int(floor(k x cost) + int(cost x f + 0.5) + cost), k the level's
  // kill-reward factor, f the gold bonus factor.
  static int killReward(float cost, float rewardFactor, float bonusFactor);
  // The unit normal of the current link at t, looking ahead onto the next link near the end.
  math::Vector2 pathNormal(float t) const;
  // The layer of the point where the current link starts ("upper" parameter).
  void updateLayer();
  // Centre and size of the current frame.
  struct Rect {
    float centreX = 0.0f, centreY = 0.0f, width = 0.0f, height = 0.0f;
  };
  Rect screenRect() const;
  bool hitTest(float x, float y) const;
  // Queues the current frame (and a flyer's shadow) on the map's draw lists; a set without
  // frames draws its single picture at once.
  void draw(render::Graphics& graphics);
  // The health bar while the unit was hit lately.
  void drawOverlay(render::Graphics& graphics);
  float lateralOffset() const;
  TDMap& map() const { return *mMap; }

  float deathAngle = 0.0f;
  float deathDrop = 0.0f;
  math::Vector2 extent;  // of the sprite set: largest right and bottom edges of its frames
  int state = kWalking;
  bool active = true;
  bool escaped = false;
  float layer = 0.0f;
  float alpha = 0.0f;
  float alphaRate = 1.5f;
  bool facingLeft = false;
  int levelid = 0;
  float animClock = 0.0f;
  TDSpawnEntry* entry;  // not owned
  const TDFrameEntry* currentFrame = nullptr;  // set by update, as the drawing will show it
  const TDPoint* spawnPoint = nullptr;
  float linkLength = 0.0f;
  float linkTime = 0.0f;
  float t = 0.0f;
  std::vector<int> path;  // point ids, spawn to goal
  int segment = 0;        // index in path of the current link's start
  math::Vector2 previousPosition;
  math::Vector2 direction;
  float slow = 0.0f;            // speed taken away this frame by modifiers
  float health = 0.0f;
  float hitTimer = 0.0f;
  math::Vector2 position;      // on the path
  math::Vector2 drawPosition;  // shifted sideways: drawn, targeted and hit-tested
  std::unique_ptr<render::Image> shadow;
  std::vector<std::unique_ptr<TDModifier>> modifiers;

 private:
  using FrameList = std::vector<std::unique_ptr<TDFrameEntry>>;

  // The body of update; currentFrame follows it.
  void step(float dt);
  void die();
  void walkStraight(float dt);
  void walkLinks(float dt);
  void escape();
  // The frame the drawing shows for the state and animation clock; null without frames.
  const TDFrameEntry* frameToShow() const;
  // The link from path[index] to path[index + 1], oriented that way; a pair of points
  // without a link between them walks a straight stand-in. False when a point is missing.
  bool linkAt(int index, TDLink& out) const;
  math::Vector2 normalOn(const TDLink& link, const TDLink* next, float t) const;

  TDMap* mMap;
  const TDUnitProto* mProto = nullptr;
  const TDUnitProto* mBaseProto = nullptr;
  // Frame groups of the prototype's sprite set (null without one).
  const FrameList* mWalk = nullptr;
  const FrameList* mDeath = nullptr;
  const FrameList* mSpecial = nullptr;
  const TDFrameEntry* mAnchor = nullptr;  // first frame of the set's own layers
};
