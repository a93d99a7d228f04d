#pragma once
// A small level world for waves and units: a unit sheet, one sprite folder with walk, death
// and special frames, and a level file written per test.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Src/td/level/TDMap.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDLayerFolder.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDRecordingPorts.h"
#include "tests/td/support/TDSheetRow.h"

namespace test {

class TDUnitWorld : public TDLevelTest {
 protected:
  // Prototypes (all walk the links unless said otherwise):
  //   1 walker: 10 health, strength 2, 50 px/s, cost 10, 8 fps over "walker" (4 walk,
  //     3 death, 2 special frames)
  //   2 no art, no rate: 10 health, 50 px/s, cost 4
  //   3 slow: 3 px/s, 8 fps, "walker" art
  //   5 strong: strength 5, 50 px/s
  //   11 brood: 5 health, 40 px/s, cost 2
  //   16 carrier: 10 health, 50 px/s, cost 6
  //   20 straight walker: 100 px/s
  //   21 flyer: air, 8 fps, "walker" art
  //   30 with variants 3001 (levelid 1, 20 health) and 3002 (levelid 2, 30 health)
  //   40 without variants, 40 health
  //   50 drops a gem always (dropChance 100), no art
  void SetUp() override {
    TDLevelTest::SetUp();
    std::vector<Layer> layers{{"walker/anchor", 10, 20, 40, 40}};
    for (int i = 0; i < 4; ++i) layers.push_back({"walker/walk/" + std::to_string(i), 10, 20, 40, 40});
    for (int i = 0; i < 3; ++i) layers.push_back({"walker/death/" + std::to_string(i), 10, 20, 40 + i, 40});
    for (int i = 0; i < 2; ++i) layers.push_back({"walker/special/" + std::to_string(i), 10, 20, 40, 40});
    Put("td/units/t1units/layers.xml", LayersXml(layers));

    const std::string walker = "walker";
    Put("td/units_sheet.csv",
        SheetRow({{"id", "1"}, {"psd", walker}, {"health", "10"}, {"strength", "2"}, {"speed", "50"}, {"cost", "10"},
                 {"fps", "8"}}) +
            SheetRow({{"id", "2"}, {"health", "10"}, {"strength", "1"}, {"speed", "50"}, {"cost", "4"}}) +
            SheetRow({{"id", "3"}, {"psd", walker}, {"health", "10"}, {"strength", "1"}, {"speed", "3"}, {"fps", "8"}}) +
            SheetRow({{"id", "5"}, {"health", "10"}, {"strength", "5"}, {"speed", "50"}}) +
            SheetRow({{"id", "11"}, {"health", "5"}, {"strength", "1"}, {"speed", "40"}, {"cost", "2"}}) +
            SheetRow({{"id", "16"}, {"health", "10"}, {"strength", "1"}, {"speed", "50"}, {"cost", "6"},
                     {"carrier", "1"}}) +
            SheetRow({{"id", "20"}, {"health", "10"}, {"strength", "1"}, {"speed", "100"}, {"straight", "1"}}) +
            SheetRow({{"id", "21"}, {"psd", walker}, {"health", "10"}, {"speed", "50"}, {"air", "1"}, {"fps", "8"}}) +
            SheetRow({{"id", "30"}, {"health", "10"}, {"speed", "50"}}) +
            SheetRow({{"id", "3001"}, {"health", "20"}, {"speed", "50"}, {"levelid", "1"}, {"parent", "30"}}) +
            SheetRow({{"id", "3002"}, {"health", "30"}, {"speed", "50"}, {"levelid", "2"}, {"parent", "30"}}) +
            SheetRow({{"id", "40"}, {"health", "40"}, {"speed", "50"}}) +
            SheetRow({{"id", "50"}, {"health", "10"}, {"speed", "50"}, {"dropChance", "100"}}));
  }
  void TearDown() override {
    map.reset();
    TDLevelTest::TearDown();
  }

  // Spawn 1 (0, 100) -> 2 (100, 100) -> goal 3 (200, 100) on straight links (90 px each).
  static std::string Line() {
    return "<points><p id=\"1\" x=\"0\" y=\"100\"><param name=\"spawn\" value=\"1\"/></p>"
           "<p id=\"2\" x=\"100\" y=\"100\"><param name=\"upper\" value=\"1\"/></p>"
           "<p id=\"3\" x=\"200\" y=\"100\"><param name=\"goal\" value=\"1\"/></p></points>"
           "<links><l sid=\"1\" eid=\"2\" anchor_x=\"50\" anchor_y=\"100\"/>"
           "<l sid=\"2\" eid=\"3\" anchor_x=\"150\" anchor_y=\"100\"/></links>";
  }

  // Writes "td/level_01_01.xml" with the waves and map and starts it: state 0, 25 lives.
  TDMap& Start(const std::string& waves, const std::string& points = Line()) {
    PutLevel("td/level_01_01.xml", "<li>x/td/data/none/</li><budget>100</budget>" + waves + points + "<spots/>");
    map.reset();  // one map at a time: a map releases the sprite sets when it goes
    map = std::make_unique<TDMap>(recorded.ports());
    EXPECT_EQ(map->loadLevel(), QS_OK) << system.debugOutput;
    return *map;
  }

  // A unit outside any wave, spawned at a point of the started level.
  TDUnit& Spawn(int id, int upgrade = 1, float y = -65.0f, int point = 1) {
    auto entry = std::make_unique<TDSpawnEntry>();
    entry->id = id;
    entry->upgrade = upgrade;
    entry->y = y;
    entries.push_back(std::move(entry));
    TDUnit* unit = map->spawnUnit(*entries.back(), map->findPointById(point));
    EXPECT_NE(unit, nullptr);
    return *unit;
  }

  // `count` frames of `dt` for one unit (slow stays as set: the map clears it, not the unit).
  static void Step(TDUnit& unit, float dt, int count) {
    for (int i = 0; i < count; ++i) unit.update(dt);
  }

  RecordingPorts recorded;
  std::vector<std::unique_ptr<TDSpawnEntry>> entries;  // outlive the units
  std::unique_ptr<TDMap> map;
};

}  // namespace test
