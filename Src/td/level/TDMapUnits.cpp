// Units entering the level, carriers' broods, units reaching the goal.
#include "Core/Base/LogStatement.h"
#include "Core/Math/MathFunctions.h"
#include "Core/Math/Random.h"
#include "Src/td/combat/modifiers/units/HealerModifier.h"
#include "Src/td/combat/modifiers/units/ShamanModifier.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "Src/td/level/waves/TDWaves.h"

namespace {

// The prototype id given to every unit that releaseUnits spawns.
constexpr int kBroodPrototype = 11;

}  // namespace

// With no spawn point, the entry is marked killed and nullptr is returned; otherwise the unit
// starts at the point with its draw and previous positions equal.
TDUnit* TDMap::spawnUnit(TDSpawnEntry& entry, const TDPoint* spawnPoint) {
  if (!spawnPoint) {
    QS_LOG(L"%s(0): enemy %d has no spawn point (no such point, or no default spawn); skipped\n") << levelPath
                                                                                                  << entry.id;
    // Gone for good, so that its wave can still end.
    entry.state = TDSpawnEntry::kKilled;
    return nullptr;
  }
  TDUnit& unit = mWaves->addUnit(entry, spawnPoint);
  unit.position = unit.drawPosition = unit.previousPosition = {spawnPoint->x, spawnPoint->y};
  const TDUnitProto* proto = unit.proto();
  if (!proto) return &unit;  // inactive already; removed with the next waves step

  if (proto->healer) unit.addModifier(std::make_unique<HealerModifier>(*this, *proto));
  if (proto->summon) unit.addModifier(std::make_unique<ShamanModifier>(*this, *proto));

  const TDPoint* goal = findGoal();
  // A straight unit gets just the spawn and goal ids, whether or not a link joins them, and
  // returns before the link length and layer are set.
  if (proto->straight) {
    if (goal) unit.path = {spawnPoint->id, goal->id};
    return &unit;
  }
  // Without a goal or a route the path stays short and the unit goes through at once.
  if (goal) unit.path = findPath(*spawnPoint, *goal);
  // The first step's length is the curve length of the link from the spawn to the path's second
  // point, or 0 when either is missing.
  if (unit.path.size() >= 2) {
    const TDPoint* second = findPointById(unit.path[1]);
    const TDLink* link = second ? findLink(*spawnPoint, *second) : nullptr;
    unit.linkLength = link ? linkLength(*link) : 0.0f;
  }
  unit.updateLayer();
  return &unit;
}

// Returns 0 when the carrier has no wave or its segment index falls outside its path. Otherwise it
// returns count, even if some spawns fail.
int TDMap::releaseUnits(TDUnit& carrier, int count) {
  TDWaveProto* wave = carrier.entry ? carrier.entry->wave : nullptr;
  const bool onPath = carrier.segment >= 0 && static_cast<std::size_t>(carrier.segment) < carrier.path.size();
  const TDPoint* point = onPath ? findPointById(carrier.path[static_cast<std::size_t>(carrier.segment)]) : nullptr;
  // Entries without a unit would keep the wave from ending.
  if (!wave || !point) return 0;

  for (int i = 0; i < count; ++i) {
    TDSpawnEntry made;
    made.id = kBroodPrototype;
    // Each brood unit is one upgrade above the carrier's levelid. Its y and spread are random
    // amounts scaled by -120 and -130.
    made.upgrade = carrier.levelid + 1;
    made.x = -1.0f;
    made.y = -(math::Random(0) * 120.0f);
    made.spawned = true;
    made.spread = -(math::Random(0) * 130.0f);
    TDSpawnEntry& entry = wave->addEntry(made);
    TDUnit* unit = spawnUnit(entry, point);
    if (!unit) continue;
    // On the carrier's link, just behind it.
    unit->path = carrier.path;
    unit->segment = carrier.segment;
    unit->linkLength = carrier.linkLength;
    unit->slow = carrier.slow;
    // Each unit trails one tenth further back: the third gets the carrier's t minus 0.3, which may
    // fall below 0.
    unit->t = carrier.t - static_cast<float>(i + 1) * 0.1f;
    unit->position = unit->previousPosition = carrier.position;
    unit->drawPosition = carrier.drawPosition;
    unit->updateLayer();
  }
  return count;
}

void TDMap::onUnitEscaped(TDUnit& unit) {
  if (unit.escaped) return;  // counted once
  // The prototype is looked up by the entry's id. Without an entry, the strength is 0 and only the
  // escape count grows.
  const TDUnitProto* proto = unit.entry ? mPrototypes->find(unit.entry->id) : nullptr;
  if (unit.entry) unit.entry->state = TDSpawnEntry::kEscaped;
  unit.active = false;
  unit.escaped = true;

  addEffect("damage_h", unit.drawPosition.x, unit.drawPosition.y);

  const float strength = proto ? proto->strength : 0.0f;
  mScoreKeeper->livesLost += math::TruncateToInt(strength);
  mScoreKeeper->unitsEscaped += 1;
  // Lives lost are recorded even when lives are already 0. The early return means lose runs only
  // once: 3 lives and strength 5 clamp lives to 0 and lose.
  if (lives == 0.0f) return;
  lives -= strength;
  if (lives <= 0.0f) {
    lives = 0.0f;
    lose();
  }
}

