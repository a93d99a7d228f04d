#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Math/Random.h"
#include "Platform/System/Directory.h"
#include "Src/td/combat/pickups/TDCrystallSpecial.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "tests/td/support/TDUnitWorld.h"

namespace {

// An entry of prototype `id` due at `x` (999: no such prototype, the unit goes at once).
std::string U(int id, float x = 0.0f) {
  return "<u id=\"" + std::to_string(id) + "\" upgrade=\"1\" x=\"" + std::to_string(x) + "\" y=\"-65\"/>";
}
std::string Wave(const std::string& attributes, const std::string& entries) {
  return "<wave " + attributes + ">" + entries + "</wave>";
}

class TDWavesTest : public test::TDUnitWorld {
 protected:
  TDWaves& waves() { return map->waves(); }
  // The indices of the active waves in the kept-wave list.
  std::vector<int> ActiveIndices() {
    std::vector<int> indices;
    for (const TDWaveProto* active : waves().activeWaves()) {
      for (std::size_t i = 0; i < waves().waves().size(); ++i) {
        if (waves().waves()[i].get() == active) indices.push_back(static_cast<int>(i));
      }
    }
    return indices;
  }
  // Frames of 0.1 s until the level is no longer playing; the groups of waves in the order
  // they started.
  std::vector<std::vector<int>> RunToEnd() {
    std::vector<std::vector<int>> groups;
    for (int frame = 0; frame < 1000 && map->state == TDMap::kPlaying; ++frame) {
      map->update(0.1f);
      const std::vector<int> active = ActiveIndices();
      if (!active.empty() && (groups.empty() || groups.back() != active)) groups.push_back(active);
    }
    return groups;
  }
  std::vector<std::string> WaveEvents() const {
    std::vector<std::string> events;
    for (const std::string& e : recorded.tutorial.events) {
      if (e.rfind("wave_", 0) == 0) events.push_back(e);
    }
    return events;
  }
  // Kills the unit and runs frames until it is removed.
  void Kill(TDUnit& unit) {
    unit.health = 0.0f;
    const TDUnit* gone = &unit;
    for (int i = 0; i < 10; ++i) {
      map->update(0.1f);
      const auto& units = waves().units();
      if (std::none_of(units.begin(), units.end(), [&](const auto& u) { return u.get() == gone; })) return;
    }
    ADD_FAILURE() << "the unit stayed";
  }
  // Gold that the kills, combos and the budget do not explain: the wipe awards.
  int Awards() {
    const TDScoreKeeper& keeper = map->scoreKeeper();
    return keeper.gold - keeper.startGold - keeper.killScore - keeper.comboBonus;
  }
};

TEST_F(TDWavesTest, DueTimes) {
  struct Case {
    const char* baseDelay;
    const char* wave;
    float x;
    int timeout;  // with the base delay's whole seconds
    float due;
  };
  const Case cases[] = {
      {"0", "timeout=\"5\" scale=\"0.5\"", 90, 5, 6.0f},
      {"2.7", "timeout=\"0\" scale=\"0\"", 45, 2, 3.0f},  // scale 0 reads 1
      {"0", "scale=\"2\"", 90, 0, 4.0f},
      {"1", "timeout=\"3\"", 0, 4, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wave);
    Start("<waves timeout=\"" + std::string(c.baseDelay) + "\">" + Wave(std::string(c.wave) + " spawn=\"-1\"", U(2, c.x)) +
          "</waves>");
    TDWaveProto& wave = *waves().waves()[0];
    EXPECT_EQ(wave.timeout, c.timeout);
    wave.clock = c.due - 0.01f;
    wave.spawnStep(*map);
    EXPECT_TRUE(waves().units().empty());
    wave.clock = c.due;  // due times are compared with <=
    wave.spawnStep(*map);
    ASSERT_EQ(waves().units().size(), 1u);
    EXPECT_EQ(wave.entries[0]->state, TDSpawnEntry::kAlive);
    EXPECT_EQ(waves().units()[0]->spawnPoint, map->findSpawn());
    EXPECT_EQ(wave.spawnCount, 1);
  }
  // The wave's own timeout is logged, without the base delay.
  EXPECT_TRUE(Logged("LOADED ENEMY WAVE=(timeout=5, spawner=-1)"));
  EXPECT_TRUE(Logged("LOADED ENEMY WAVE=(timeout=0, spawner=-1)"));
}

TEST_F(TDWavesTest, LinkedGroupsStartTogetherAndBadLinksAreRefused) {
  const std::string unit = U(999);
  Start("<waves>" + Wave("", unit) +                // 0
        Wave("linked=\"0\"", unit) +                // 1: with 0
        Wave("linked=\"0\"", "") +                  // dropped: no entries
        Wave("linked=\"2\"", unit) +                // 2: itself, refused
        Wave("linked=\"7\"", unit) +                // 3: no such wave, refused
        Wave("linked=\"1\"", unit) +                // 4: with 1, so with 0
        Wave("linked=\"2\"", unit) +                // 5: with 2 (the empty wave shifted it)
        Wave("linked=\"-5\"", unit) + "</waves>");  // 6: refused
  std::vector<int> linked;
  for (const auto& wave : waves().waves()) linked.push_back(wave->linked);
  EXPECT_EQ(linked, (std::vector<int>{-1, 0, -1, -1, 0, 2, -1}));
  EXPECT_EQ(waves().countWaves(), 4);
  EXPECT_TRUE(Logged("wave 3: \"linked\"=7 names no earlier wave"));

  EXPECT_EQ(RunToEnd(), (std::vector<std::vector<int>>{{0, 1, 4}, {2, 5}, {3}, {6}}));
  // Numbered by the index of the group's first wave.
  EXPECT_EQ(WaveEvents(), (std::vector<std::string>{"wave_vanish_1", "wave_vanish_3", "wave_vanish_4", "wave_vanish_7"}));
  EXPECT_EQ(waves().completedWaves(), 4);
  EXPECT_EQ(map->state, TDMap::kWon);
  EXPECT_EQ(recorded.hud.calls, std::vector<std::string>{"won"});
}

TEST_F(TDWavesTest, WavesVanishInTurnAndSkippedSpawnsDoNotHoldTheLevel) {
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += U(999);
  Start("<waves>" + Wave("spawn=\"-1\"", nine) + Wave("spawn=\"77\"", U(2)) + Wave("spawn=\"1\"", U(999)) +
        "</waves>");
  RunToEnd();
  EXPECT_EQ(WaveEvents(), (std::vector<std::string>{"wave_1_spawned_10", "wave_vanish_1", "wave_vanish_2",
                                                    "wave_vanish_3"}));
  EXPECT_TRUE(Logged("enemy 2 has no spawn point"));
  EXPECT_EQ(waves().nextWave(), 3);
  EXPECT_EQ(map->state, TDMap::kWon);

  // A map without a default spawn point.
  Start("<waves>" + Wave("spawn=\"-1\"", U(2)) + "</waves>",
        "<points><p id=\"3\" x=\"200\" y=\"100\"><param name=\"goal\" value=\"1\"/></p></points><links/>");
  RunToEnd();
  EXPECT_EQ(map->state, TDMap::kWon);
  EXPECT_EQ(map->lives, 25.0f);
}

TEST_F(TDWavesTest, WipeAwardIsPaidOnceAndNotWithAnEscape) {
  Start("<waves>" + Wave("spawn=\"-1\" wipeAward=\"25\"", U(2) + U(2)) +
        Wave("spawn=\"-1\" wipeAward=\"40\" timeout=\"1\"", U(2) + U(2)) + "</waves>");
  map->update(0.1f);
  map->update(0.1f);
  ASSERT_EQ(waves().units().size(), 2u);
  TDUnit* second = waves().units()[1].get();
  Kill(*waves().units()[0]);
  EXPECT_EQ(Awards(), 0);  // one of two
  Kill(*second);
  EXPECT_EQ(Awards(), 25);
  TDWaveProto& first = *waves().waves()[0];
  EXPECT_TRUE(first.awardPaid);

  // A portal adds a unit to the finished wave; its death does not pay again.
  TDSpawnEntry made;
  made.id = 2;
  made.x = -1.0f;
  made.spawned = true;
  made.state = TDSpawnEntry::kPortal;
  TDUnit* late = map->spawnUnit(first.addEntry(made), map->findSpawn());
  ASSERT_NE(late, nullptr);
  Kill(*late);
  EXPECT_EQ(Awards(), 25);

  // The second wave: one killed, one through the goal.
  for (int i = 0; i < 30 && waves().units().size() < 2; ++i) map->update(0.1f);
  ASSERT_EQ(waves().units().size(), 2u);
  TDUnit* escaping = waves().units()[1].get();
  Kill(*waves().units()[0]);
  map->onUnitEscaped(*escaping);
  map->update(0.1f);
  EXPECT_TRUE(waves().units().empty());
  EXPECT_EQ(waves().waves()[1]->entries[1]->state, TDSpawnEntry::kEscaped);
  EXPECT_EQ(Awards(), 25);
  EXPECT_EQ(waves().completedWaves(), 2);
}

TEST_F(TDWavesTest, GemDrops) {
  struct Case {
    const char* what;
    int id;
    float override;
    bool escapes;
    bool drops;
  };
  const Case cases[] = {
      {"drop chance 100", 50, 0.0f, false, true},
      {"drop chance 0", 2, 0.0f, false, false},
      {"the tutorial's override makes it certain", 2, 1.0f, false, true},
      {"escaped units drop nothing", 50, 1.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorded = {};
    Start("<waves>" + Wave("spawn=\"-1\"", U(c.id)) + "</waves>");
    map->dropChanceOverride = c.override;
    math::SetRandomSeed(3);
    map->update(0.1f);
    map->update(0.1f);
    ASSERT_EQ(waves().units().size(), 1u);
    TDUnit& unit = *waves().units()[0];
    const math::Vector2 at = unit.drawPosition;
    if (c.escapes) {
      map->onUnitEscaped(unit);
      map->update(0.1f);
    } else {
      Kill(unit);
    }
    const bool announced = std::find(recorded.tutorial.events.begin(), recorded.tutorial.events.end(),
                                     "gem_dropped") != recorded.tutorial.events.end();
    EXPECT_EQ(announced, c.drops);
    ASSERT_EQ(map->pickups.size(), c.drops ? 1u : 0u);
    if (c.drops) {
      // The gem sets out from where the unit was drawn.
      const auto& gem = dynamic_cast<const TDCrystallSpecial&>(*map->pickups[0]);
      EXPECT_EQ(gem.start.x, at.x);
      EXPECT_EQ(gem.start.y, at.y);
    }
  }
}

TEST_F(TDWavesTest, ResetDeletesUnitsAndWhatPlayMadeAndRewinds) {
  // The entry at x = -1 comes from the file: a restart keeps it.
  Start("<waves>" + Wave("spawn=\"-1\" wipeAward=\"5\"", U(2, -1.0f) + U(2)) + "</waves>");
  map->update(0.1f);
  map->update(0.1f);
  ASSERT_EQ(waves().units().size(), 2u);
  map->selectedUnit = waves().units()[0].get();
  TDWaveProto& wave = *waves().waves()[0];
  TDSpawnEntry made;
  made.id = 2;
  made.x = 7.0f;
  wave.addEntry(made);
  wave.awardPaid = true;

  waves().reset();
  EXPECT_TRUE(waves().units().empty());
  EXPECT_EQ(map->selectedUnit, nullptr);  // the map was told
  EXPECT_TRUE(waves().activeWaves().empty());
  EXPECT_EQ(waves().nextWave(), 0);
  EXPECT_EQ(waves().clock(), 0.0f);
  EXPECT_EQ(waves().completedWaves(), 0);
  ASSERT_EQ(wave.entries.size(), 2u);
  EXPECT_EQ(wave.entries[0]->x, -1.0f);
  for (const auto& entry : wave.entries) {
    EXPECT_FALSE(entry->spawned);
    EXPECT_EQ(entry->state, TDSpawnEntry::kWaiting);
  }
  EXPECT_EQ(wave.running, 0);
  EXPECT_EQ(wave.clock, 0.0f);
  EXPECT_EQ(wave.spawnCount, 0);
  EXPECT_FALSE(wave.awardPaid);

  // It runs again from the start.
  map->update(0.1f);
  map->update(0.1f);
  EXPECT_EQ(waves().units().size(), 2u);
}

TEST_F(TDWavesTest, NextSpawnTimeHintsClockAndLookUps) {
  Start("<waves>" + Wave("spawn=\"-1\" timeout=\"4\"", U(999, 90) + U(999, 45)) +
        Wave("spawn=\"3\" timeout=\"1\" linked=\"0\"", U(999, 135)) + "</waves>");
  EXPECT_EQ(waves().timeToNextSpawn(), 10000000.0f);  // nothing active
  map->update(0.1f);
  ASSERT_EQ(waves().activeWaves().size(), 2u);
  EXPECT_EQ(waves().timeToNextSpawn(), 4.0f);  // min(4 + 45/45, 1 + 135/45)
  TDWaveHint& hint = map->waveHint();
  EXPECT_EQ(hint.nextWaveTime, 4.0f);
  EXPECT_EQ(hint.frames().size(), 2u);  // at points 1 and 3
  EXPECT_EQ(hint.frames()[1]->rect.x, 200);

  waves().setClock(3.95f);
  EXPECT_EQ(waves().clock(), 3.95f);
  for (const TDWaveProto* wave : waves().activeWaves()) EXPECT_EQ(wave->clock, 3.95f);
  map->update(0.1f);
  EXPECT_FALSE(hint.showsMarkers());  // the level clock reached the hint's time

  // Units by their path position, in list order, borders included.
  waves().reset();
  TDUnit& a = Spawn(2);
  TDUnit& b = Spawn(2);
  TDUnit& c = Spawn(2);
  a.position = {10.0f, 0.0f};
  b.position = {0.0f, 0.0f};
  c.position = {10.1f, 0.0f};
  std::vector<TDUnit*> found{&c};
  waves().unitsInRadius(0.0f, 0.0f, 20.0f, found);
  EXPECT_EQ(found, (std::vector<TDUnit*>{&c, &a, &b}));  // appended to what the caller had
  EXPECT_EQ(waves().unitAt(500.0f, 500.0f), nullptr);
}

// Without towers every unit of the sample levels walks to the goal; with lives enough the
// last wave's end wins the level.
TEST_F(TDWavesTest, SampleLevelsRunToTheirEndWithEveryRouteWalked) {
  ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
  for (const auto& [episode, level] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}}) {
    SCOPED_TRACE(testing::Message() << "level " << episode << "/" << level);
    map.reset();
    math::SetRandomSeed(99);
    map = std::make_unique<TDMap>(recorded.ports());
    map->episodeIndex = episode;
    map->levelIndex = level;
    ASSERT_EQ(map->loadLevel(), QS_OK);
    test::CloseUnlockMessage(*map);
    map->towers.clear();  // the levels' pre-built towers
    map->lives = 1e6f;
    for (int frame = 0; frame < 30 * 60 * 20 && map->state == TDMap::kPlaying; ++frame) map->update(1.0f / 30.0f);
    EXPECT_EQ(map->state, TDMap::kWon);
    EXPECT_EQ(waves().completedWaves(), waves().countWaves());
    // Every planned unit (and every one a portal brought) went through, from every spawn
    // point the waves use.
    int planned = 0;
    for (const auto& wave : waves().waves()) {
      SCOPED_TRACE(testing::Message() << "wave from point " << wave->spawn);
      for (const auto& entry : wave->entries) {
        EXPECT_EQ(entry->state, TDSpawnEntry::kEscaped);
        planned += entry->madeInPlay ? 0 : 1;
      }
    }
    EXPECT_GE(map->scoreKeeper().unitsEscaped, planned);
    EXPECT_GT(planned, 20);
  }
}

}  // namespace
