#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Math/Random.h"
#include "Src/td/combat/modifiers/units/DotModifier.h"
#include "Src/td/combat/modifiers/areas/DotModifierArea.h"
#include "Src/td/combat/modifiers/areas/FireSplashModifier.h"
#include "Src/td/combat/modifiers/areas/MapImpassableArea.h"
#include "Src/td/combat/modifiers/units/StunModifier.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/combat/TDBullet.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/combat/TDSpell.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/combat/modifiers/towers/TowersBoost.h"
#include "tests/td/support/TDPlacedWorld.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

constexpr float kSpellDt = 0.1f;

// Spell ids 0-7 name the prototypes 3000-3007; spell 9 names 9999, which the sheets lack.
//   3000 splash: 40 in r 130 for 1.5 s, effect "spell_fireball", sprite set "spell_fire"
//   3001 stun: 5 in r 160 for 4 s;  3002 dot: 3 in r 150 for 6 s;  3003 hold: r 120, 3 s
//   3004 tower boost: strength 30 for 10 s, effect "spell_might"
//   3005 plain: 7 in r 100 for 2 s;  3006 dot + hold with speed 0: 9 in r 100
//   3007 firesplash: 2 in r 64 for 5 s
// Towers: 10 (strength 10, r 200), 16 (instant stun, strength 1). Unit 1: 100 health.
class TDSpellTest : public test::TDPlacedWorld {
 protected:
  void SetUp() override {
    TDPlacedWorld::SetUp();
    using test::SheetRow;
    Put("td/units_sheet.csv", SheetRow({{"id", "1"}, {"health", "100"}, {"speed", "40"}, {"fps", "10"}}));
    Put("td/towers_sheet.csv",
        SheetRow({{"id", "10"}, {"strength", "10"}, {"r", "200"}, {"speed", "-1"}}) +
            SheetRow({{"id", "16"}, {"strength", "1"}, {"r", "400"}, {"speed", "-1"}, {"stun", "1"}}));
    Ammo(true);
    std::string spells;
    for (int i = 0; i < 8; ++i) spells += ";" + std::to_string(3000 + i) + ";a.png;b.png;" + std::to_string(i) + "\n";
    Put("td/spells_sheet.csv", spells + ";9999;a.png;b.png;9\n");
    Put("td/unlocks.csv", "0;0;3000,3001,3002,3003,3004,3005,3006,3007\n");
    Upgrades("");
    PutLevel("td/level.xml",
             "<li>x/td/data/none/</li><budget>0</budget><points>"
             "<p id=\"1\" x=\"0\" y=\"0\"><param name=\"spawn\" value=\"1\"/></p>"
             "<p id=\"2\" x=\"400\" y=\"0\"><param name=\"goal\" value=\"1\"/></p></points><links>"
             "<l sid=\"1\" eid=\"2\" anchor_x=\"200\" anchor_y=\"0\"/></links>");
    math::SetRandomSeed(77);
  }

  void Ammo(bool withBoost) {
    using test::SheetRow;
    Put("td/ammo_sheet.csv",
        SheetRow({{"id", "3000"}, {"strength", "40"}, {"r", "130"}, {"speed", "1.5"}, {"splash", "1"},
                  {"onAmmo", "spell_fireball"}, {"psd", "spell_fire"}, {"fps", "20"}}) +
            SheetRow({{"id", "3001"}, {"strength", "5"}, {"r", "160"}, {"speed", "4"}, {"stun", "1"}}) +
            SheetRow({{"id", "3002"}, {"strength", "3"}, {"r", "150"}, {"speed", "6"}, {"dot", "1"}}) +
            SheetRow({{"id", "3003"}, {"r", "120"}, {"speed", "3"}, {"hold", "1"}}) +
            (withBoost ? SheetRow({{"id", "3004"}, {"strength", "30"}, {"speed", "10"}, {"towerBoost", "1"},
                                   {"onAmmo", "spell_might"}})
                       : std::string()) +
            SheetRow({{"id", "3005"}, {"strength", "7"}, {"r", "100"}, {"speed", "2"}}) +
            SheetRow({{"id", "3006"}, {"strength", "9"}, {"r", "100"}, {"speed", "0"}, {"dot", "1"}, {"hold", "1"},
                      {"onAmmo", "spell_none"}}) +
            SheetRow({{"id", "3007"}, {"strength", "2"}, {"r", "64"}, {"speed", "5"}, {"firesplash", "1"}}));
  }
  // Upgrade 1 (+50% strength, +100% radius and speed) for the damage spells; upgrade 2
  // changes the speed of the boost spell by `boostSpeed` percent.
  void Upgrades(const std::string& boostSpeed) {
    std::string xml =
        "<upgrades><upgrade id=\"1\" section=\"1\"><targets><target id=\"3000\"/><target id=\"3002\"/>"
        "<target id=\"3005\"/><target id=\"3006\"/><target id=\"3007\"/></targets><steps><step><attributes>"
        "<p name=\"strength\" value=\"50\"/><p name=\"radius\" value=\"100\"/><p name=\"speed\" value=\"100\"/>"
        "</attributes></step></steps></upgrade>";
    if (!boostSpeed.empty()) {
      xml += "<upgrade id=\"2\" section=\"1\"><targets><target id=\"3004\"/></targets><steps><step><attributes>"
             "<p name=\"speed\" value=\"" + boostSpeed + "\"/></attributes></step></steps></upgrade>";
    }
    Put("td/upgrades.xml", xml + "</upgrades>");
  }
  // A fresh map on the level; `owned` upgrade ids are bought.
  TDMap& Start(const std::vector<int>& owned = {}) {
    EXPECT_EQ(LoadMap(), QS_OK);
    for (int id : owned) map->profile().setUpgradeLevel(id, 0);
    return *map;
  }

  TDUnit& Unit(float x) {
    TDUnit& unit = PlaceUnit(1, x, 0.0f);
    unit.health = 100.0f;  // round numbers whatever the difficulty
    return unit;
  }
  void Update(int frames = 1) {
    for (int i = 0; i < frames; ++i) map->bullets().update(kSpellDt);
  }
  // The map's modifiers for one frame, as the controller runs them.
  void ModifierFrame() {
    for (const auto& tower : map->towers) TDUnitProto::clearBoosts(tower->bonus);
    for (std::size_t i = 0, n = map->modifiers.size(); i < n; ++i) map->modifiers[i]->update(nullptr, kSpellDt);
    std::erase_if(map->modifiers, [](const auto& m) { return !m->alive; });
  }
};

TEST_F(TDSpellTest, SplashSpellHurtsUnitsPresentAtTheCastOnceAndNewcomersOnce) {
  Start();
  TDUnit& present = Unit(200.0f);
  TDUnit& later = Unit(300.0f);
  ASSERT_TRUE(map->castSpell(0, 200.7f, 0.6f));
  const TDBullet& spell = *map->bullets().bullets().back();
  EXPECT_EQ(spell.position.x, 200.0f);  // whole pixels
  EXPECT_EQ(spell.position.y, 0.0f);
  // The cast hurts through takeDamage (hit display and sound), once.
  EXPECT_EQ(present.health, 60.0f);
  EXPECT_GT(present.hitTimer, 0.0f);
  EXPECT_EQ(later.health, 100.0f);
  Update(3);
  EXPECT_EQ(present.health, 60.0f);

  // Walking in later: hurt once by the update, straight off the health.
  later.position = {250.0f, 0.0f};
  Update();
  EXPECT_EQ(later.health, 60.0f);
  EXPECT_EQ(later.hitTimer, 0.0f);
  Update(5);
  EXPECT_EQ(later.health, 60.0f);
  EXPECT_EQ(present.health, 60.0f);

  // It lasts its 1.5 s, then goes.
  Update(7);
  EXPECT_TRUE(map->bullets().bullets().empty());

  EXPECT_EQ(std::count(recorded.sounds.played.begin(), recorded.sounds.played.end(), "spell0"), 1);
  EXPECT_EQ(recorded.tutorial.events, std::vector<std::string>{"spell_casted"});
  ASSERT_EQ(particles.named("spell_fireball").size(), 1u);
  EXPECT_EQ(map->effectsA.back()->timeScale, 1.0f);
  // Three sprites of its art: at the point, then two around it, later.
  ASSERT_EQ(map->effectSprites.size(), 3u);
  const float delays[] = {0.0f, 0.5f, 0.75f};
  for (int i = 0; i < 3; ++i) {
    const auto& sprite = dynamic_cast<const TDAnimatedSprite&>(*map->effectSprites[static_cast<std::size_t>(i)]);
    EXPECT_EQ(sprite.player.spriteSet()->name(), L"td/spell_fire");
    EXPECT_EQ(sprite.delay, delays[i]);
    const float d = std::hypot(sprite.x - 200.0f, sprite.y);
    if (i == 0) {
      EXPECT_EQ(d, 0.0f);
    } else {
      EXPECT_GE(d, 25.0f - 1e-3f);
      EXPECT_LE(d, 50.0f + 1e-3f);
    }
  }
}

TEST_F(TDSpellTest, SpellWithoutSplashHurtsAtItsFirstUpdate) {
  Start();
  TDUnit& present = Unit(200.0f);
  TDUnit& outside = Unit(260.0f);
  ASSERT_TRUE(map->castSpell(5, 200.0f, 0.0f));
  EXPECT_EQ(present.health, 100.0f);
  Update();
  EXPECT_EQ(present.health, 93.0f);
  EXPECT_EQ(outside.health, 100.0f);
  Update(5);
  EXPECT_EQ(present.health, 93.0f);
}

TEST_F(TDSpellTest, SpeedZeroEndsOnTheFirstUpdate) {
  Start({1});  // the upgrade doubles 0: still 0, and never a divisor
  TDUnit& unit = Unit(200.0f);
  ASSERT_TRUE(map->castSpell(6, 200.0f, 0.0f));
  ASSERT_EQ(particles.named("spell_none").size(), 1u);
  EXPECT_EQ(map->effectsA.back()->timeScale, 1.0f);
  ASSERT_EQ(OnMap<MapImpassableArea>().size(), 1u);
  ASSERT_EQ(OnMap<DotModifierArea>().size(), 1u);
  EXPECT_EQ(OnMap<MapImpassableArea>()[0]->duration, 0.0f);

  Update();
  EXPECT_TRUE(map->bullets().bullets().empty());
  EXPECT_EQ(unit.health, 100.0f);
  // The area modifiers apply once (every-update period) and end.
  ModifierFrame();
  EXPECT_TRUE(map->modifiers.empty());
  EXPECT_EQ(unit.slow, 40.0f);
  EXPECT_EQ(Held<DotModifier>(unit).size(), 1u);
}

TEST_F(TDSpellTest, UpgradesChangeTheCastButNotTheUpdate) {
  Start({1});
  TDUnit& centre = Unit(200.0f);
  TDUnit& wide = Unit(320.0f);    // inside the upgraded area (r 260) only
  TDUnit& newcomer = Unit(0.0f);
  TDUnit& wideNewcomer = Unit(0.0f);
  ASSERT_TRUE(map->castSpell(0, 200.0f, 0.0f));
  EXPECT_EQ(centre.health, 40.0f);  // 40 + 50%
  EXPECT_EQ(wide.health, 40.0f);
  EXPECT_EQ(map->effectsA.back()->timeScale, 1.5f / 2.5f);  // plain over upgraded lifetime

  newcomer.position = {250.0f, 0.0f};
  wideNewcomer.position = {310.0f, 0.0f};
  Update();
  EXPECT_EQ(newcomer.health, 60.0f);        // the plain strength
  EXPECT_EQ(wideNewcomer.health, 100.0f);   // outside the plain area
  Update(15);
  EXPECT_TRUE(map->bullets().bullets().empty());  // the plain 1.5 s, not the upgraded 2.5 s

  // The area modifiers of the cast take the upgraded values.
  ASSERT_TRUE(map->castSpell(2, 100.0f, 0.0f));
  ASSERT_TRUE(map->castSpell(7, 120.0f, 0.0f));
  const DotModifierArea& cloud = *OnMap<DotModifierArea>().at(0);
  EXPECT_EQ(cloud.amount, 5.0f);  // 3 + ceil(1.5)
  EXPECT_EQ(cloud.duration, 12.0f);
  EXPECT_EQ(cloud.diameter, 300.0f);
  EXPECT_EQ(cloud.x, 100.0f);
  const FireSplashModifier& fire = *OnMap<FireSplashModifier>().at(0);
  EXPECT_EQ(fire.amount, 3.0f);
  EXPECT_EQ(fire.duration, 10.0f);
  EXPECT_EQ(fire.diameter, 128.0f);
  EXPECT_EQ(fire.period, 1.0f);
  EXPECT_EQ(fire.source, nullptr);
}

TEST_F(TDSpellTest, StunSpellStacksOnATowerStun) {
  Start();
  TDTower& stunner = PlaceTower(16, 200.0f, 100.0f);
  TDUnit& unit = Unit(200.0f);
  unit.hit(TDBullet(*map, &stunner, &unit), true);
  ASSERT_EQ(Held<StunModifier>(unit).size(), 1u);
  ASSERT_TRUE(map->castSpell(1, 200.0f, 0.0f));
  Update(3);
  const auto stuns = Held<StunModifier>(unit);
  ASSERT_EQ(stuns.size(), 2u);
  EXPECT_EQ(stuns[1]->source, nullptr);
  EXPECT_EQ(stuns[1]->amount, 0.0f);
  EXPECT_EQ(stuns[1]->duration, 4.0f);
  EXPECT_EQ(stuns[1]->period, -1.0f);
  EXPECT_EQ(unit.health, 100.0f - 1.0f - 5.0f);
}

TEST_F(TDSpellTest, MissingRecordOrPrototypeCastsNothing) {
  Start();
  TDUnit& unit = Unit(200.0f);
  EXPECT_FALSE(map->castSpell(9, 200.0f, 0.0f));   // a record without its prototype
  EXPECT_FALSE(map->castSpell(42, 200.0f, 0.0f));  // no record
  EXPECT_TRUE(map->bullets().bullets().empty());

  // A spell object of an unknown prototype is safe all the same.
  auto spell = std::make_unique<TDSpell>(*map, 9999);
  TDSpell& orphan = *spell;
  orphan.position = {200.0f, 0.0f};
  map->bullets().addBullet(std::move(spell));
  orphan.cast();
  EXPECT_FALSE(orphan.alive);
  EXPECT_TRUE(map->modifiers.empty());
  EXPECT_TRUE(map->effectsA.empty());
  EXPECT_TRUE(recorded.tutorial.events.empty());
  Update();
  EXPECT_TRUE(map->bullets().bullets().empty());
  EXPECT_EQ(unit.health, 100.0f);
}

TEST_F(TDSpellTest, TowerBoostRaisesEveryTowerWithOneHammerEach) {
  Start();
  TDTower& left = PlaceTower(10, 100.0f, 100.0f);
  TDTower& right = PlaceTower(10, 300.0f, 100.0f);
  ASSERT_TRUE(map->castSpell(4, 0.0f, 0.0f));
  ASSERT_EQ(OnMap<TowersBoost>().size(), 1u);
  EXPECT_FLOAT_EQ(OnMap<TowersBoost>()[0]->amount, 0.3f);
  EXPECT_EQ(OnMap<TowersBoost>()[0]->duration, 10.0f);
  for (int i = 0; i < 3; ++i) {
    ModifierFrame();
    for (const TDTower* tower : {&left, &right}) {
      EXPECT_FLOAT_EQ(tower->bonus.strength, 3.0f);  // every frame anew, not summed
      EXPECT_FLOAT_EQ(tower->bonus.r, 60.0f);
    }
  }
  const auto hammers = particles.named("hammer");
  ASSERT_EQ(hammers.size(), 2u);
  EXPECT_EQ(hammers[0]->x, 100.0f);
  EXPECT_EQ(hammers[0]->y, 50.0f);
  EXPECT_EQ(hammers[1]->state, TDEmitter::kRunning);

  // A sold tower's hammer finishes; the boost's end finishes the rest.
  map->bullets().removeTower(right);
  EXPECT_EQ(hammers[1]->state, TDEmitter::kFinishing);
  EXPECT_EQ(hammers[0]->state, TDEmitter::kRunning);
  for (int i = 0; i < 100 && !map->modifiers.empty(); ++i) ModifierFrame();
  EXPECT_TRUE(map->modifiers.empty());
  EXPECT_EQ(hammers[0]->state, TDEmitter::kFinishing);
}

TEST_F(TDSpellTest, HammerSpeedFollowsTheUpgradedBoostSpell) {
  struct Case {
    const char* name;
    bool boostInSheet;
    std::string speedPercent;  // empty: not upgraded
    float factor;
  };
  const Case cases[] = {
      {"plain", true, "", 1.0f},
      {"twice as long", true, "100", 0.5f},
      {"upgraded to 0", true, "-100", 1.0f},
      {"no boost spell", false, "", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ammo(c.boostInSheet);
    Upgrades(c.speedPercent);
    Start({2});
    PlaceTower(10, 100.0f, 100.0f);
    TowersBoost boost(*map, 10.0f, 0.3f);
    EXPECT_EQ(boost.hammerSpeed(), c.factor);
    boost.update(nullptr, kSpellDt);
    EXPECT_TRUE(boost.isBoosted(*map->towers.back()));
  }
}

}  // namespace
