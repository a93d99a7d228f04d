/*
 * Loads a wave's timetable from XML and drives it. spawnStep, run against the wave's clock, spawns
 * each entry whose due time has passed at the wave's spawn point. addEntry appends entries made
 * during play, and finished and wipedOut read the entries' states. The clock is not advanced here.
 */
#include "Src/td/level/waves/TDWaveProto.h"

#include <tinyxml2.h>

#include <algorithm>

#include "Core/Base/LogStatement.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDXml.h"

namespace {

// Every ninth unit of a wave's own timetable tells the tutorial.
constexpr int kTutorialSpawnCount = 9;

}  // namespace

void TDWaveProto::loadFromXML(const tinyxml2::XMLElement& element) {
  timeout = xmlInt(element, "timeout");
  spawn = xmlInt(element, "spawn");
  wipeAward = xmlInt(element, "wipeAward");
  // A missing or zero scale becomes 1, so the due times never all collapse onto the timeout.
  scale = element.Attribute("scale") ? xmlFloat(element, "scale") : 1.0f;
  if (scale == 0.0f) scale = 1.0f;
  // Without the attribute, linked is -1.
  linked = element.Attribute("linked") ? xmlInt(element, "linked") : -1;
  QS_LOG(L"LOADED ENEMY WAVE=(timeout=%d, spawner=%d)\n") << timeout << spawn;

  for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
    auto entry = std::make_unique<TDSpawnEntry>();
    entry->upgrade = xmlInt(*child, "upgrade");
    entry->id = xmlInt(*child, "id");
    entry->x = xmlFloat(*child, "x");
    entry->y = xmlFloat(*child, "y");
    entry->wave = this;
    entries.push_back(std::move(entry));
  }
  // The tutorial count starts again with each load.
  spawnCount = 0;
}

void TDWaveProto::spawnStep(TDMap& map) {
  // By index: nothing spawned here adds entries, but the list is not ours to trust.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TDSpawnEntry& entry = *entries[i];
    if (entry.spawned) continue;
    // Example: x 90 with scale 2 and timeout 10 is due at 2 * 2 + 10 = 14.
    const float due = scale * (entry.x / 45.0f) + static_cast<float>(timeout);
    // Written as a negation so that a NaN due time never spawns.
    if (!(due <= clock)) continue;
    // Marked before the spawn, so an entry whose spawn fails is not tried again.
    entry.spawned = true;
    // Spawn -1 leaves the choice to the map's findSpawn; any other value looks up the point with
    // that id.
    const TDPoint* point = spawn == -1 ? map.findSpawn() : map.findPointById(spawn);
    // Skipped without a point (logged; the map marks the entry gone so the wave can end).
    if (!map.spawnUnit(entry, point)) continue;
    entry.state = TDSpawnEntry::kAlive;
    // Only successful spawns are counted, and the tutorial event fires once, at the ninth.
    if (++spawnCount == kTutorialSpawnCount) map.tutorial().onEvent("wave_1_spawned_10");
  }
}

TDSpawnEntry& TDWaveProto::addEntry(const TDSpawnEntry& entry) {
  auto added = std::make_unique<TDSpawnEntry>(entry);
  added->wave = this;
  added->madeInPlay = true;
  entries.push_back(std::move(added));
  return *entries.back();
}

bool TDWaveProto::finished() const {
  // An empty wave counts as finished and as wiped out, since all_of holds on no entries.
  return std::all_of(entries.begin(), entries.end(), [](const auto& entry) {
    return entry->state == TDSpawnEntry::kKilled || entry->state == TDSpawnEntry::kEscaped;
  });
}

bool TDWaveProto::wipedOut() const {
  // An escaped entry still lets the wave finish, but the wave then no longer counts as wiped out.
  return std::all_of(entries.begin(), entries.end(),
                     [](const auto& entry) { return entry->state == TDSpawnEntry::kKilled; });
}
