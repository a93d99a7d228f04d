#pragma once
// The level controller: owns everything a running level consists of and records which
// screen of the game is shown (its state number).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Base/Result.h"
#include "Core/Math/Vector2.h"
#include "Src/td/TDGeometry.h"
#include "Src/td/TDLink.h"
#include "Src/td/TDPoint.h"
#include "Src/td/TDSpot.h"

namespace tinyxml2 {
class XMLElement;
}

class TDPrototypes;
class TDProfile;
class TDScoreKeeper;
class TDSpellTable;
class TDSpotLayer;
class TDUnlocks;
class TDUpgrades;

class TDMap {
 public:
  // Reads the upgrade table, the sprite sets, the unlock table, the spell table and the
  // sheets, and binds the current profile. State -1: no level yet.
  TDMap();
  ~TDMap();
  TDMap(const TDMap&) = delete;
  TDMap& operator=(const TDMap&) = delete;

  // Rebuilds the prototypes from the three unit sheets and reads the setup sheet.
  void reloadSheets();

  // Loads a level file into the map: budget, points, links, spots, the spot layer with the
  // level art, pre-built towers. QS_FAIL (logged), with the previous map gone and the state
  // unchanged, when the file cannot be read, is not a level or names an unknown tower.
  QSResultEnum loadMap(const std::wstring& path);

  // Look-ups: first match in list order; null when nothing matches.
  TDPoint* findPointById(int id) const;
  TDPoint* findGoal();
  TDPoint* findSpawn();
  const TDLink* findLink(const TDPoint& p, const TDPoint& q) const;
  // The straight distance between p and q when a link joins them, else -1.
  float linkDistance(const TDPoint& p, const TDPoint& q) const;
  // Ids of the points joined to p, in link order, each once.
  std::vector<int> neighbours(const TDPoint& p) const;

  // The shortest path (straight distances between points) as point ids from `from` to `to`;
  // among equally short routes the earlier points in the point list win. Empty when there is
  // no route or from is to.
  std::vector<int> findPath(const TDPoint& from, const TDPoint& to) const;

  // Curve geometry of a link; a link whose points are missing has length 0, normal (0, 0).
  float linkLength(const TDLink& link) const;
  math::Vector2 linkNormal(const TDLink& link, float t) const;
  math::Vector2 linkPoint(const TDLink& link, float t) const;
  // Walks `distance` along the link shifted sideways by `offset` from t, in steps of 0.001;
  // stops at 1.0 exactly.
  float advanceOnLink(const TDLink& link, float t, float distance, float offset) const;
  // Walks a unit on `link` from t in steps of 0.0001; `normal(t)` is the unit's own side
  // direction (it looks ahead onto the next link). Does not clamp at the end: a result above
  // 1 (the first step past it) tells the unit to move on to the next link.
  template <class NormalFn>
  float advanceUnit(const TDLink& link, float t, float distance, float offset, NormalFn normal) const;
  // How many samples of the map's paths (every 10 pixels) lie within `radius` of (x, y).
  int countPathInRange(float x, float y, float radius) const;

  // The map.
  const std::vector<std::unique_ptr<TDPoint>>& points() const { return mPoints; }
  const std::vector<std::unique_ptr<TDLink>>& links() const { return mLinks; }
  const std::vector<std::unique_ptr<TDSpot>>& spots() const { return mSpots; }
  TDSpotLayer* spotLayer() const { return mSpotLayer.get(); }

  // Owned game data.
  TDPrototypes& prototypes() { return *mPrototypes; }
  TDUpgrades& upgrades() { return *mUpgrades; }
  TDUnlocks& unlocks() { return *mUnlocks; }
  TDProfile& profile() { return *mProfile; }
  TDScoreKeeper& scoreKeeper() { return *mScoreKeeper; }
  TDSpellTable& spellTable() { return *mSpellTable; }

  int state = -1;
  int levelIndex = 0;
  int episodeIndex = 0;
  std::wstring levelPath;
  std::string artFolder;  // the "li" text of the level file
  std::wstring artPath;   // "td/data/..." with a final '/'
  int levelBudget = 0;
  int startGems = 0;
  float sellRatio = 0.0f;
  int livesBonus = 0;
  float startBudgetFactor = 0.0f;
  float killRewardFactor = 0.0f;
  float coordinateScale = 1.0f;

 private:
  // The points, links, spots and spot layer of the current map.
  void clearMap();
  // Reads the records of a parsed level; QS_FAIL (logged) when the file is not a level.
  QSResultEnum readMap(const tinyxml2::XMLElement& map, const std::wstring& path);
  // The spot frames, their bonus icons and the towers standing on spots at load.
  QSResultEnum placeSpots();
  template <class NormalFn>
  float walkLink(const TDLink& link, float t, float distance, float offset, float step, bool stopAtEnd,
                 NormalFn normal) const;

  std::unique_ptr<TDUpgrades> mUpgrades;
  std::unique_ptr<TDUnlocks> mUnlocks;
  std::unique_ptr<TDProfile> mProfile;
  std::unique_ptr<TDPrototypes> mPrototypes;
  std::unique_ptr<TDScoreKeeper> mScoreKeeper;
  std::unique_ptr<TDSpellTable> mSpellTable;

  std::vector<std::unique_ptr<TDPoint>> mPoints;
  std::unordered_map<int, TDPoint*> mPointById;  // the first point of each id
  std::vector<std::unique_ptr<TDLink>> mLinks;
  std::vector<std::unique_ptr<TDSpot>> mSpots;
  std::unique_ptr<TDSpotLayer> mSpotLayer;
 public:
  // Towers that stand on spots when the level starts, built once towers exist.
  struct PrebuiltTower {
    int spot = 0;       // index in the spot list
    int prototype = 0;  // tower prototype id
  };
  std::vector<PrebuiltTower> prebuiltTowers;
};

template <class NormalFn>
float TDMap::walkLink(const TDLink& link, float t, float distance, float offset, float step, bool stopAtEnd,
                      NormalFn normal) const {
  if (distance <= 0.0f) return t;
  auto at = [&](float u) {
    const math::Vector2 p = linkPoint(link, u);
    const math::Vector2 n = normal(u);
    return math::Vector2{p.x + offset * n.x, p.y + offset * n.y};
  };
  math::Vector2 previous = at(t);
  float walked = 0.0f;
  do {
    t += step;
    // Past the end: the walk on this link is over either way, which also bounds the loop.
    if (t > 1.0f) return stopAtEnd ? 1.0f : t;
    const math::Vector2 q = at(t);
    walked += ::distance(previous.x, previous.y, q.x, q.y);
    previous = q;
  } while (walked < distance);
  return t;
}

template <class NormalFn>
float TDMap::advanceUnit(const TDLink& link, float t, float distance, float offset, NormalFn normal) const {
  return walkLink(link, t, distance, offset, 0.0001f, false, normal);
}
