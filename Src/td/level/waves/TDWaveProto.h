#pragma once

#include <memory>
#include <vector>

#include "Src/td/level/waves/TDSpawnEntry.h"

class TDMap;

namespace tinyxml2 {
class XMLElement;
}

// One wave of a level: its timetable of entries on its own clock.
class TDWaveProto {
 public:
  TDWaveProto() = default;
  TDWaveProto(const TDWaveProto&) = delete;
  TDWaveProto& operator=(const TDWaveProto&) = delete;

  // "timeout", "spawn", "wipeAward", "scale" (0 reads 1), "linked" (absent -1) and one
  // entry per child element.
  void loadFromXML(const tinyxml2::XMLElement& element);
  // Spawns every entry that is due on the wave's clock.
  void spawnStep(TDMap& map);
  // Appends an entry made during play by carriers and portals (marked so: a restart
  // deletes it) and returns it.
  TDSpawnEntry& addEntry(const TDSpawnEntry& entry);
  // True when every entry is killed or escaped (or there is none).
  bool finished() const;
  // True when every entry is killed (or there is none): the wipe award is due.
  bool wipedOut() const;

  float clock = 0.0f;
  int running = 0;
  int spawn = 0;    // map point id; -1 the default spawn point
  int timeout = 0;  // seconds, the level's base delay included
  int wipeAward = 0;
  int linked = -1;  // index of the kept wave this one starts with; -1 on its own
  float scale = 1.0f;
  int spawnCount = 0;
  bool awardPaid = false;  // the wipe award is paid once per run of the wave
  std::vector<std::unique_ptr<TDSpawnEntry>> entries;
};
