// libFuzzer entry: any bytes as a level file. The level controller of the sample game loads
// it as a level start does (the sheets, read once, are the sample's), builds a tower on the
// first open spots and plays some seconds: the map, the waves and everything the file steers
// run without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Core/Base/Encoding.h"
#include "Core/File/Profiles.h"
#include "Core/Math/Random.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpotLayer.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int kFrames = 200;
constexpr float kFrame = 1.0f / 20.0f;
constexpr int kTowerPrototype = 10000;  // the sample's first tower
constexpr std::size_t kTowersBuilt = 3;

TDMap& Map() {
  static const bool started = [] {
    fuzz::EnterContent();
    fuzz::UseScratchUserFolder();
    file::Profiles::Instance()->Load();
    return true;
  }();
  (void)started;
  static TDMap map;
  static const bool restarted = [] {
    // A full start once: the upgrades' start values and the sheets.
    map.levelPath = L"td/level_01_01.xml";
    map.restartLevel();
    return true;
  }();
  (void)restarted;
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TDMap& map = Map();
  math::SetRandomSeed(1);
  const std::string path = fuzz::ScratchPath("level.xml");
  fuzz::WriteFile(path, data, size);
  // What a restart does, without reading the sheets again: every run starts from one state.
  map.scoreKeeper().resetLevel();
  map.lives = map.livesAtStart = TDMap::kStartLives;
  if (map.loadMap(base::ToWide(path, base::EncodingUtf8)) != QS_OK) return 0;
  map.speed = 1.0f;

  if (const TDUnitProto* tower = map.prototypes().find(kTowerPrototype)) {
    std::size_t built = 0;
    for (const auto& frame : map.spotLayer()->frames()) {
      if (built == kTowersBuilt) break;
      if (frame->spot && frame->spot->bought && frame->active && map.buildTower(*tower, *frame)) ++built;
    }
  }
  for (int i = 0; i < kFrames && map.state == TDMap::kPlaying; ++i) map.update(kFrame);
  return 0;
}
