#pragma once
// A map of "td/level.xml" (written by the test) whose ports and particle system record, with
// units and towers put where a case wants them instead of spawned by waves and built on spots.

#include <memory>
#include <string>
#include <vector>

#include "Src/td/level/TDMap.h"
#include "Src/td/combat/modifiers/TDModifier.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDRecordingPorts.h"

namespace test {

class TDPlacedWorld : public TDLevelTest {
 protected:
  void TearDown() override {
    map.reset();
    TDLevelTest::TearDown();
  }

  // Points and links of a straight road along y = 0: spawn 1 (x 0), 2 (x 200), goal 3 (x 400).
  static std::string Road() {
    return "<points><p id=\"1\" x=\"0\" y=\"0\"><param name=\"spawn\" value=\"1\"/></p>"
           "<p id=\"2\" x=\"200\" y=\"0\"/>"
           "<p id=\"3\" x=\"400\" y=\"0\"><param name=\"goal\" value=\"1\"/></p></points><links>"
           "<l sid=\"1\" eid=\"2\" anchor_x=\"100\" anchor_y=\"0\"/>"
           "<l sid=\"2\" eid=\"3\" anchor_x=\"300\" anchor_y=\"0\"/></links>";
  }

  // A fresh map of the level file on the recording ports.
  QSResultEnum LoadMap() {
    map.reset();
    TDPorts ports = recorded.ports();
    ports.particles = &particles;
    map = std::make_unique<TDMap>(ports);
    return map->loadMap(L"td/level.xml");
  }

  // A unit of the prototype standing at (x, y), its path and its drawn position.
  TDUnit& PlaceUnit(int id, float x, float y, int upgrade = 1) {
    TDSpawnEntry entry;
    entry.id = id;
    entry.upgrade = upgrade;
    entry.y = -65.0f;  // no lateral offset
    entry.wave = &wave;
    TDUnit* unit = map->spawnUnit(wave.addEntry(entry), map->findSpawn());
    EXPECT_NE(unit, nullptr);
    unit->position = unit->drawPosition = {x, y};
    return *unit;
  }
  // A tower of the prototype standing at (x, y) on no spot, last in the update order.
  TDTower& PlaceTower(int id, float x, float y) {
    const TDUnitProto* proto = map->prototypes().find(id);
    EXPECT_NE(proto, nullptr) << id;
    auto tower = std::make_unique<TDTower>(*map);
    tower->initFromProto(*proto);
    tower->position = tower->anchor = {x, y};
    map->towers.push_back(std::move(tower));
    return *map->towers.back();
  }

  // The modifiers of type M a unit holds, and those on the map.
  template <class M>
  static std::vector<M*> Held(const TDUnit& unit) {
    return OfType<M>(unit.modifiers);
  }
  template <class M>
  std::vector<M*> OnMap() const {
    return OfType<M>(map->modifiers);
  }

  TDWaveProto wave;  // outlives the map, whose units point at its entries
  RecordingPorts recorded;
  RecordingParticles particles;  // outlives the map, whose effects hold its emitters
  std::unique_ptr<TDMap> map;

 private:
  template <class M>
  static std::vector<M*> OfType(const std::vector<std::unique_ptr<TDModifier>>& list) {
    std::vector<M*> out;
    for (const auto& m : list)
      if (auto* found = dynamic_cast<M*>(m.get())) out.push_back(found);
    return out;
  }
};

}  // namespace test
