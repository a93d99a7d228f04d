#pragma once
// A built tower on a build spot: picks a target among the live units, turns towards it in
// 11.25-degree sectors, plays its firing animation, fires bullets or a holding beam and waits
// for its cooldown. Gold towers pay income and boost towers raise their neighbours through
// their modifiers.

#include <memory>
#include <vector>

#include "Core/Math/Vector2.h"
#include "Src/td/data/TDUnitProto.h"

class TDAnimatedSprite;
class TDBeamParticle;
class TDMap;
class TDModifier;
class TDSpotFrame;
class TDTowerSpecial;
class TDUnit;
namespace render {
class Graphics;
}

class TDTower {
 public:
  enum State {
    kIdle = 0, kRandomTurn = 1, kFiring = 3, kAiming = 4, kHolding = 5, kFlameWait = 7, kResting = 9,
  };

  explicit TDTower(TDMap& map);
  ~TDTower();
  TDTower(const TDTower&) = delete;
  TDTower& operator=(const TDTower&) = delete;

  // Built from `proto` (level 0): a zeroed bonus record, its sprite extent and modifiers.
  void initFromProto(const TDUnitProto& proto);

  // One frame on scaled time (the controller applies the upgrades to the bonus first).
  void update(float dt);
  // With `current`: that unit while it stays within range + extra and is not dying, else
  // null. Without: the player's focus unit when it qualifies, else a flyer for an air tower,
  // else the most damaged unit, else the nearest.
  TDUnit* findTarget(TDUnit* current, float extra);
  void fire();
  // No target, idle; a beam still alive is told to finish.
  void clearTarget();
  void setAimAngle(float a);
  // +1 or -1: the shorter way round from one angle to the other.
  static int turnDirection(float from, float to);

  // The tower menu's actions. Both pay from the score keeper and do nothing when the gold
  // is short; false then.
  bool upgrade(int levelid);
  bool buyTier();
  void payGoldIncome();
  // Its gold-income and boost modifiers for the current prototype; the controller's tower
  // list is sorted so that boost towers update first.
  void refreshModifiers();

  // -1: the current level's prototype (the base at level 0, else the child of that level id
  // or the last child); another level: the child of that level id or null.
  const TDUnitProto* currentProto(int level = -1) const;
  // (bonus r + prototype r) x the spot's radius_mult (0 counts as 1) x 0.5.
  float range() const;
  // A named parameter of the spot it stands on (0 when absent or without a spot).
  float spotParam(const char* name) const;
  TDMap& map() const { return *mMap; }

  // Queues the frame for the state and aim on the map's ground list.
  void draw(render::Graphics& graphics);
  // Star badges, pickups and the boost icon.
  void drawExtras(render::Graphics& graphics);
  // The same frame and place as draw, drawn at once (over the ring menu's range preview).
  void drawIcon(render::Graphics& graphics);

  math::Vector2 extent;
  int pathCoverage = 0;
  int state = kResting;
  math::Vector2 position;  // centre of the spot: ranges and aiming
  math::Vector2 anchor;    // centre of the spot: drawing and effects
  float alpha = 0.0f;
  float alphaRate = 1.5f;
  int storedIncome = 0;
  TDBeamParticle* beam = nullptr;  // owned by the controller's particle list
  float aimAngle = 0.0f;
  float angle = 0.0f;
  int frameIndex = 0;
  float animClock = 0.0f;
  bool disabledShown = false;
  bool boosted = false;
  TDAnimatedSprite* disabledSprite = nullptr;  // owned by the controller's effect sprites
  TDUnit* target = nullptr;
  TDSpotFrame* spotFrame = nullptr;
  const TDUnitProto* baseProto = nullptr;
  TDUnitBoosts bonus;      // cleared every frame, then raised by boosts and upgrades
  TDUnitBoosts tierBonus;  // what the bought tiers add; kept until the next real upgrade
  int tier = 0;
  int levelid = 0;
  std::vector<std::unique_ptr<TDTowerSpecial>> pickups;
  std::vector<std::unique_ptr<TDModifier>> modifiers;
  float cooldownTimer = 0.0f;

 private:
  TDMap* mMap;
};
