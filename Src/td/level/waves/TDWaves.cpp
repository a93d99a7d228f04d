/*
 * Runs a level's enemy waves: load reads the wave list from XML, reset rewinds it for a restart,
 * and update, called each frame, removes units that stopped, advances and spawns the active waves,
 * and starts the next group once every active wave is finished. Waves are grouped through linked:
 * a group's head starts on its own and each wave linked to it starts in the same frame. mActive
 * holds raw pointers into mWaves and units point at entries owned by the waves, so units are
 * removed before waves or entries go. Scratch lends reusable pointer lists for searches over
 * mUnits.
 */
#include "Src/td/level/waves/TDWaves.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/Base/LogStatement.h"
#include "Core/Math/MathFunctions.h"
#include "Core/Math/Random.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/level/TDPoint.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/data/TDXml.h"

namespace {

// Returned by timeToNextSpawn when no wave is active, and the start value of its minimum searches.
constexpr float kNoSpawn = 10000000.0f;

}  // namespace

TDWaves::TDWaves(TDMap& map) : mMap(map) {}

TDWaves::~TDWaves() {
  // Units point at the waves' entries.
  mUnits.clear();
  mActive.clear();
  mWaves.clear();
}

void TDWaves::load(const tinyxml2::XMLElement* waves) {
  // Units of the old waves point at their entries.
  removeAllUnits();
  mActive.clear();
  mWaves.clear();
  mClock = 0.0f;
  mNextWave = 0;
  if (!waves) return;

  mBaseDelay = xmlFloat(*waves, "timeout");
  // The level delay is floored before it is added to each wave's timeout: 2.7 adds 2, and -1.5
  // adds -2.
  const int baseDelay = math::TruncateToInt(std::floor(static_cast<double>(mBaseDelay)));
  for (const tinyxml2::XMLElement* e = waves->FirstChildElement("wave"); e; e = e->NextSiblingElement()) {
    auto wave = std::make_unique<TDWaveProto>();
    wave->loadFromXML(*e);
    wave->timeout += baseDelay;
    // An empty wave is dropped after parsing, so later waves shift down and a linked index counts
    // kept waves, not wave elements in the file.
    if (wave->entries.empty()) continue;

    // A wave starts with an earlier kept wave, and with the head of that one's group; any
    // other reference would never start it.
    const int index = static_cast<int>(mWaves.size());
    if (wave->linked != -1) {
      // index is the number of waves kept so far, so this allows only earlier kept waves;
      // negatives other than -1 are refused here too.
      if (wave->linked < 0 || wave->linked >= index) {
        QS_LOG(L"wave %d: \"linked\"=%d names no earlier wave; it starts on its own\n") << index << wave->linked;
        wave->linked = -1;
      } else if (const int head = mWaves[static_cast<std::size_t>(wave->linked)]->linked; head != -1) {
        // Links are flattened to the group's head: with 1 linked to 0 and 2 linked to 1, wave 2
        // gets 0, so update and countWaves only ever compare against a head.
        wave->linked = head;
      }
    }
    mWaves.push_back(std::move(wave));
  }
}

void TDWaves::removeAllUnits() {
  // The map is told while the unit still exists; clear then deletes it.
  for (const auto& unit : mUnits) mMap.onUnitRemoved(*unit);
  mUnits.clear();
}

void TDWaves::reset() {
  removeAllUnits();
  mActive.clear();
  mCompleted = 0;
  mClock = 0.0f;
  mNextWave = 0;
  for (const auto& wave : mWaves) {
    wave->running = 0;
    wave->clock = 0.0f;
    wave->spawnCount = 0;
    wave->awardPaid = false;
    // Entries made during play (carriers, portals) go; the planned ones wait again. The
    // entries carry a mark of their own: x = -1 is also a valid time in a level file.
    std::erase_if(wave->entries, [](const auto& entry) { return entry->madeInPlay; });
    for (const auto& entry : wave->entries) {
      entry->spawned = false;
      entry->state = TDSpawnEntry::kWaiting;
    }
  }
}

void TDWaves::removeUnit(TDUnit& unit) {
  // Every unit has an entry; the state written first is replaced in both branches below.
  TDSpawnEntry& entry = *unit.entry;
  entry.state = TDSpawnEntry::kRemoved;
  if (unit.escaped) {
    entry.state = TDSpawnEntry::kEscaped;
  } else {
    entry.state = TDSpawnEntry::kKilled;
    TDWaveProto* wave = entry.wave;
    // wipedOut needs every entry of the wave killed, so the award goes to the kill that clears the
    // last one.
    if (wave && !wave->awardPaid && wave->wipedOut()) {
      // Once per run: a portal may add entries to a wave that was already wiped out.
      wave->awardPaid = true;
      mMap.scoreKeeper().addGold(wave->wipeAward);
    }
    if (const TDUnitProto* proto = unit.proto()) {
      // dropChance is a percentage: 25 gives 0.25.
      float chance = static_cast<float>(proto->dropChance) / 100.0f;
      if (mMap.dropChanceOverride == 1.0f) chance = 2.0f;
      if (math::Random(0) <= chance) {
        mMap.dropGem(unit);
        mMap.tutorial().onEvent("gem_dropped");
      }
    }
  }
  mMap.onUnitRemoved(unit);
}

void TDWaves::update(float dt) {
  mClock += dt;
  TDWaveHint& hint = mMap.waveHint();
  // The spawn markers stay up until the clock passes the time computed when the group started.
  if (hint.nextWaveTime <= mClock && hint.showsMarkers()) hint.hide();

  // Units that died or escaped: first what their going means, then they go (in one pass,
  // order kept).
  bool anyGone = false;
  // removeUnit runs before the erase below, so the map and the score see each unit while it still
  // exists; erase_if then deletes exactly the inactive ones, keeping the order of the rest.
  for (const auto& unit : mUnits) {
    if (unit->active) continue;
    removeUnit(*unit);
    anyGone = true;
  }
  if (anyGone) std::erase_if(mUnits, [](const auto& unit) { return !unit->active; });

  if (!mActive.empty()) {
    for (TDWaveProto* wave : mActive) {
      wave->clock += dt;
      // A wave's clock runs from the moment it is active, whether or not it spawns.
      if (wave->running) wave->spawnStep(mMap);
    }
    if (allFinished()) {
      mClock = 0.0f;
      mActive.clear();
      // The event counts from 1: finishing the group headed by wave 0 sends "wave_vanish_1".
      mMap.tutorial().onEvent("wave_vanish_" + std::to_string(mNextWave + 1));
      // This steps past the group's head only; its linked waves are skipped by the search loop on
      // a later frame.
      ++mNextWave;
      ++mCompleted;
    }
    // The next group starts no earlier than the next frame.
    return;
  }

  if (mNextWave < static_cast<int>(mWaves.size())) {
    // The next wave that starts on its own, with the waves linked to it.
    for (; mNextWave < static_cast<int>(mWaves.size()); ++mNextWave) {
      TDWaveProto* wave = mWaves[static_cast<std::size_t>(mNextWave)].get();
      if (!wave) return;
      // Linked waves were started with their head and are skipped here.
      if (wave->linked != -1) continue;
      start(*wave);
      for (const auto& other : mWaves) {
        if (other->linked == mNextWave) start(*other);
      }
      for (TDWaveProto* active : mActive) {
        // A spawn of -1 marks the default spawn point; a point that cannot be found gets no
        // marker.
        const TDPoint* point = active->spawn == -1 ? mMap.findSpawn() : mMap.findPointById(active->spawn);
        if (point) hint.addHint(*point);
      }
      hint.nextWaveTime = timeToNextSpawn();
      return;
    }
    // Only linked waves remained, so mNextWave now equals the count and the level can be won on a
    // later frame.
    return;
  }
  // mActive is empty here and all_of on an empty range yields true, so the map wins once no wave
  // is left to start, also when no waves were loaded.
  if (allFinished()) mMap.win();
}

void TDWaves::start(TDWaveProto& wave) {
  // The wave's clock is not reset here; reset and setClock set it.
  wave.running = 1;
  mActive.push_back(&wave);
}

void TDWaves::updateModifiers(float dt) {
  // Units spawned meanwhile (portals) start with the next frame.
  for (std::size_t i = 0, n = mUnits.size(); i < n; ++i) mUnits[i]->updateModifiers(dt);
}

TDUnit& TDWaves::addUnit(TDSpawnEntry& entry, const TDPoint* spawnPoint) {
  auto unit = std::make_unique<TDUnit>(mMap, entry);
  unit->spawnPoint = spawnPoint;
  entry.spawned = true;
  mUnits.push_back(std::move(unit));
  // The unit lives behind its unique_ptr, so the reference stays valid when mUnits grows.
  return *mUnits.back();
}

TDUnit* TDWaves::unitAt(float x, float y) const {
  for (const auto& unit : mUnits) {
    if (unit->hitTest(x, y)) return unit.get();
  }
  return nullptr;
}

void TDWaves::unitsInRadius(float x, float y, float diameter, std::vector<TDUnit*>& out) const {
  const float radius = diameter / 2.0f;
  for (const auto& unit : mUnits) {
    // Boundary included: with diameter 100, a unit 50 away is appended; out is not cleared first.
    if (distance(x, y, unit->position.x, unit->position.y) <= radius) out.push_back(unit.get());
  }
}

TDWaves::Scratch::Scratch(const TDWaves& waves) : mWaves(&waves) {
  // Lists are lent like a stack: a new one is made only when all existing ones are out, and
  // unique_ptr keeps each list's address stable while mScratch grows.
  if (waves.mScratchLent == waves.mScratch.size()) waves.mScratch.push_back(std::make_unique<std::vector<TDUnit*>>());
  mList = waves.mScratch[waves.mScratchLent++].get();
  mList->clear();
}

TDWaves::Scratch::~Scratch() {
  mList->clear();
  // Returns the most recently lent list, so Scratch objects must end in reverse order of creation,
  // as nested scopes do.
  --mWaves->mScratchLent;
}

float TDWaves::timeToNextSpawn() const {
  float least = kNoSpawn;
  for (const TDWaveProto* wave : mActive) {
    float first = kNoSpawn;
    for (const auto& entry : wave->entries) first = std::min(first, entry->x);
    // A wave's first spawn is its timeout plus its earliest entry x over 45: timeout 5 and least x
    // 90 give 7.
    least = std::min(least, static_cast<float>(wave->timeout) + first / 45.0f);
  }
  return least;
}

void TDWaves::setClock(float t) {
  mClock = t;
  for (TDWaveProto* wave : mActive) wave->clock = t;
}

int TDWaves::countWaves() const {
  // After load each group has exactly one unlinked wave, its head.
  return static_cast<int>(std::count_if(mWaves.begin(), mWaves.end(), [](const auto& w) { return w->linked == -1; }));
}

bool TDWaves::allFinished() const {
  return std::all_of(mActive.begin(), mActive.end(), [](const TDWaveProto* wave) { return wave->finished(); });
}
