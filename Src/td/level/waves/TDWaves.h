#pragma once
// The enemy timetable of a level and the owner of every live enemy unit.

#include <memory>
#include <vector>

#include "Src/td/level/waves/TDWaveProto.h"

class TDMap;
class TDPoint;
class TDUnit;

namespace tinyxml2 {
class XMLElement;
}

class TDWaves {
 public:
  explicit TDWaves(TDMap& map);
  ~TDWaves();
  TDWaves(const TDWaves&) = delete;
  TDWaves& operator=(const TDWaves&) = delete;

  // Replaces the wave list from a level's "waves" element (null: no waves). Waves without
  // entries are dropped; a "linked" index that names no earlier kept wave is refused
  // (logged, the wave starts on its own).
  void load(const tinyxml2::XMLElement* waves);
  // Level restart: deletes the live units and the entries made during play, rewinds every
  // wave.
  void reset();
  // The per-frame step on scaled time: removal of dead and escaped units (rewards, wipe
  // awards, gem drops), spawning, starting the next group of waves, winning.
  void update(float dt);
  void updateModifiers(float dt);

  // A unit for `entry` at `spawnPoint` (may be null), appended to the live units.
  TDUnit& addUnit(TDSpawnEntry& entry, const TDPoint* spawnPoint);
  // The first live unit under the point.
  TDUnit* unitAt(float x, float y) const;
  // Appends, in list order, the live units whose path position is within diameter / 2.
  void unitsInRadius(float x, float y, float diameter, std::vector<TDUnit*>& out) const;
  // A list for one search, lent by the waves and kept with its storage between searches, so
  // that a search allocates nothing once warm. Lists lent at the same time are distinct.
  class Scratch {
   public:
    explicit Scratch(const TDWaves& waves);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::vector<TDUnit*>& units() { return *mList; }

   private:
    const TDWaves* mWaves;
    std::vector<TDUnit*>* mList;
  };
  float timeToNextSpawn() const;
  void setClock(float t);
  // Waves the player sees (not linked to another).
  int countWaves() const;
  bool allFinished() const;

  const std::vector<std::unique_ptr<TDUnit>>& units() const { return mUnits; }
  const std::vector<std::unique_ptr<TDWaveProto>>& waves() const { return mWaves; }
  const std::vector<TDWaveProto*>& activeWaves() const { return mActive; }
  int nextWave() const { return mNextWave; }
  int completedWaves() const { return mCompleted; }
  float clock() const { return mClock; }

 private:
  // A unit that is no longer active: its entry's fate, the wipe award, a gem drop; the map
  // forgets it. The caller deletes it.
  void removeUnit(TDUnit& unit);
  // Every live unit, the map told first.
  void removeAllUnits();
  void start(TDWaveProto& wave);

  TDMap& mMap;
  std::vector<TDWaveProto*> mActive;
  std::vector<std::unique_ptr<TDWaveProto>> mWaves;
  std::vector<std::unique_ptr<TDUnit>> mUnits;
  int mNextWave = 0;
  int mCompleted = 0;
  float mBaseDelay = 0.0f;
  float mClock = 0.0f;
  mutable std::vector<std::unique_ptr<std::vector<TDUnit*>>> mScratch;
  mutable std::size_t mScratchLent = 0;
};
