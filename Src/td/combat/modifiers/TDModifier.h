#pragma once
// A timed effect with a period: damage over time, slowing, holding, healing, summoning,
// burning areas, boosts and gold income. Lists of units, of the map and of towers own them
// and update them once per frame.

#include <string>

class TDMap;
class TDTower;
class TDUnit;

class TDModifier {
 public:
  static constexpr int kAreaDamageKind = 101;

  // Alive, clocks at 0, not shared, kind 0; the creator sets the period.
  TDModifier(TDMap& map, std::string name, float amount, float duration, TDTower* source);
  virtual ~TDModifier();
  TDModifier(const TDModifier&) = delete;
  TDModifier& operator=(const TDModifier&) = delete;

  // The period clock: applies when the period has passed (period -1: every update), dies
  // when the duration (not -1) has passed. `target` is the holding unit, null for the map's
  // and towers' lists.
  virtual void update(TDUnit* target, float dt);
  virtual bool apply(TDUnit* target, float dt);
  // A tower that goes away; modifiers that point at it forget it. Overrides call this too.
  virtual void onSourceRemoved(const TDTower* tower);
  // Its tower is gone: it no longer bars another from the same source (a later tower may
  // have the same address).
  bool orphaned() const { return mOrphaned; }

  TDMap& map() const { return *mMap; }

  // A period taken from the data (a cooldown or an ammo speed): one that is not above 0
  // would fire on every frame, so it never fires instead.
  static float periodFromData(float seconds);

  bool shared = false;  // exempt from the one-per-source rule
  int kind = 0;
  bool alive = true;
  std::string name;  // "health", "speed" or empty; informative only
  float amount = 0.0f;
  float duration = 0.0f;  // seconds; -1 endless
  float elapsed = 0.0f;
  float periodClock = 0.0f;
  float period = 0.0f;  // seconds; -1 every update
  TDTower* source = nullptr;

 private:
  TDMap* mMap;
  bool mOrphaned = false;
};
