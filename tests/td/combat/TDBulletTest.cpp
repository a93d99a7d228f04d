#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "Src/td/combat/modifiers/areas/AreaDamageModifier.h"
#include "Src/td/combat/modifiers/areas/BlastModifier.h"
#include "Src/td/combat/modifiers/units/DotModifier.h"
#include "Src/td/combat/modifiers/areas/FireSplashModifier.h"
#include "Src/td/combat/modifiers/units/HoldAndTeleport.h"
#include "Src/td/combat/modifiers/units/HoldModifier.h"
#include "Src/td/combat/modifiers/units/StunModifier.h"
#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/combat/TDBullet.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDPlacedWorld.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

// Towers (all with r 400: range 200 on a spot without radius_mult):
//   10 instant (speed -1), strength 10, ammo 900 (r 0)
//   11 homing (aimed, 240 px/s), strength 10, ammo 901 (r 60, "hit_a")
//   12 straight (240 px/s), strength 10, splash, ammo 902 (r 60, "hit_b")
//   13 instant dot + stun + hold, strength 4;  16 instant stun, strength 1
//   14 homing splash, strength 20, ammo 903 (r 100)
//   15 flame (60 px/s), strength 8, firesplash, ammo 2003 (r 64, sprite set "tower3_1b")
//   17 straight with an ammo id that names nothing;  18 homing, same ammo id
//   19 straight with speed 0
//   20 instant teleport + dot;  21 instant hold;  22 instant firesplash
//   30 fast homing (3000 px/s, r 800), 31 fast straight (3000 px/s, r 800, ammo 902)
//   40 rotating straight with art "gun"
// Units: 1 plain (100 health), 2 ice, 3 stone.
class TDBulletTest : public test::TDPlacedWorld {
 protected:
  void SetUp() override {
    TDPlacedWorld::SetUp();
    using test::SheetRow;
    Put("td/units_sheet.csv",
        SheetRow({{"id", "1"}, {"health", "100"}, {"speed", "40"}, {"fps", "10"}}) +
            SheetRow({{"id", "2"}, {"health", "100"}, {"speed", "40"}, {"ice", "1"}}) +
            SheetRow({{"id", "3"}, {"health", "100"}, {"speed", "40"}, {"stone", "1"}}));
    auto tower = [](const std::string& id, const std::string& speed, const std::string& strength,
                    const std::string& ammo, std::map<std::string, std::string> more = {}) {
      more["id"] = id;
      more["speed"] = speed;
      more["strength"] = strength;
      more["ammoid"] = ammo;
      if (!more.count("r")) more["r"] = "400";
      return SheetRow(more);
    };
    Put("td/towers_sheet.csv",
        tower("10", "-1", "10", "900") + tower("11", "240", "10", "901", {{"aimed", "1"}}) +
            tower("12", "240", "10", "902", {{"splash", "1"}}) +
            tower("13", "-1", "4", "900", {{"dot", "1"}, {"stun", "1"}, {"hold", "1"}}) +
            tower("14", "240", "20", "903", {{"aimed", "1"}, {"splash", "1"}}) +
            tower("15", "60", "8", "2003", {{"firesplash", "1"}}) + tower("16", "-1", "1", "900", {{"stun", "1"}}) +
            tower("17", "240", "10", "999") + tower("18", "240", "10", "999", {{"aimed", "1"}}) +
            tower("19", "0", "10", "902") + tower("20", "-1", "1", "900", {{"teleport", "1"}, {"dot", "1"}}) +
            tower("21", "-1", "1", "900", {{"hold", "1"}}) + tower("22", "-1", "1", "900", {{"firesplash", "1"}}) +
            tower("30", "3000", "10", "901", {{"aimed", "1"}, {"r", "800"}}) +
            tower("31", "3000", "10", "902", {{"r", "800"}}) +
            tower("40", "240", "10", "900", {{"rotating", "1"}, {"psd", "gun"}}));
    // The rotating tower's art: 80 wide, one muzzle mark (sector frame 0) and its base mark.
    Put("td/towers/dart/layers.xml",
        "<Layers><Layer name=\"gun/idle/0\" x=\"0\" y=\"0\" width=\"80\" height=\"60\" opacity=\"255\" ind=\"0\"/>"
        "<Layer name=\"gun/s_point/00\" x=\"44\" y=\"10\" width=\"2\" height=\"2\" opacity=\"255\" ind=\"1\"/>"
        "<Layer name=\"gun/base_point/0\" x=\"30\" y=\"50\" width=\"4\" height=\"4\" opacity=\"255\" ind=\"2\"/>"
        "</Layers>");
    Put("td/ammo_sheet.csv",
        SheetRow({{"id", "900"}}) + SheetRow({{"id", "901"}, {"r", "60"}, {"onHit", "hit_a"}}) +
            SheetRow({{"id", "902"}, {"r", "60"}, {"onHit", "hit_b"}, {"onAmmo", "trail_b"}}) +
            SheetRow({{"id", "903"}, {"r", "100"}}) +
            SheetRow({{"id", "2003"}, {"r", "64"}, {"psd", "tower3_1b"}, {"onFire", "fire_muzzle"},
                      {"onAmmo", "trail_fire"}, {"onHit", "hit_fire"}}));
    PutLevel("td/level.xml", "<li>x/td/data/none/</li><budget>0</budget>" + Road());
    ASSERT_EQ(LoadMap(), QS_OK);
  }

  // A unit standing at (x, y): its path and drawn positions.
  TDUnit& Unit(float x, float y = 0.0f, int id = 1) {
    TDUnit& unit = PlaceUnit(id, x, y);
    unit.health = 100.0f;  // round numbers whatever the difficulty
    return unit;
  }
  TDTower& Tower(int id, float x = 200.0f, float y = 100.0f) { return PlaceTower(id, x, y); }
  TDBullet& Fire(TDTower& tower, TDUnit& target) {
    map->bullets().addBullet(std::make_unique<TDBullet>(*map, &tower, &target));
    return *map->bullets().bullets().back();
  }
  // Bullet frames of dt until none is left (at most `frames`); the frames run.
  int Fly(float dt, int frames = 1000) {
    int n = 0;
    while (!map->bullets().bullets().empty() && n < frames) {
      map->bullets().update(dt);
      ++n;
    }
    return n;
  }
};

TEST_F(TDBulletTest, DamageTable) {
  // A spot whose damage bonus is added to every hit of the tower on it.
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.Parse(R"(<spot x="0" y="0"><param name="damage_mult" value="1"/></spot>)"), tinyxml2::XML_SUCCESS);
  TDSpot spot(*doc.FirstChildElement());
  TDSpotFrame frame;
  frame.spot = &spot;

  struct Case {
    const char* name;
    int tower;
    float bonus;
    bool onSpot;
    int unit;
    bool direct;
    float offset;  // of the bullet from the unit's drawn position
    float damage;
    bool immune;
  };
  const Case cases[] = {
      {"strength", 10, 0, false, 1, true, 0, 10, false},
      {"plus bonus", 10, 5, false, 1, true, 0, 15, false},
      {"plus spot", 10, 0, true, 1, true, 0, 11, false},
      {"bonus and spot", 10, 5, true, 1, true, 0, 16, false},
      {"direct ignores distance", 11, 0, false, 1, true, 45, 10, false},
      {"falloff", 11, 0, false, 1, false, 15, 7.5f, false},
      {"falloff with bonus", 11, 2, true, 1, false, 30, 6.5f, false},
      {"edge of reach", 11, 0, false, 1, false, 60, 0, false},
      {"beyond reach", 11, 0, false, 1, false, 90, 0, false},
      {"ammo r 0", 10, 0, false, 1, false, 0, 0, false},
      {"no ammo, direct", 18, 0, false, 1, true, 0, 10, false},
      {"no ammo, caught", 18, 0, false, 1, false, 0, 0, false},
      {"ice vs dot and stun", 13, 0, false, 2, true, 0, 0, true},
      {"stone vs stun", 16, 0, false, 3, true, 0, 0, true},
      {"ice vs plain", 10, 0, false, 2, true, 0, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDTower& tower = Tower(c.tower);
    tower.bonus.strength = c.bonus;
    if (c.onSpot) tower.spotFrame = &frame;
    TDUnit& unit = Unit(100.0f, 0.0f, c.unit);
    TDBullet bullet(*map, &tower, &unit);
    bullet.position = {100.0f + c.offset, 0.0f};
    map->floatingIcons().clear();
    unit.hit(bullet, c.direct);
    EXPECT_FLOAT_EQ(100.0f - unit.health, c.damage);
    EXPECT_EQ(test::iconTexts(map->floatingIcons()), c.immune ? std::vector<std::string>{"2:"} : std::vector<std::string>{});
    if (c.immune) {
      EXPECT_TRUE(unit.modifiers.empty());
    }
  }

  // A dead unit (health 0, not yet dying) is left alone entirely.
  TDTower& tower = Tower(13);
  TDUnit& dead = Unit(100.0f);
  dead.health = 0.0f;
  const TDBullet bullet(*map, &tower, &dead);
  dead.hit(bullet, true);
  EXPECT_EQ(dead.health, 0.0f);
  EXPECT_TRUE(dead.modifiers.empty());
  EXPECT_EQ(dead.hitTimer, 0.0f);
}

TEST_F(TDBulletTest, EffectsOfAHitOnePerSource) {
  // The first effect in the order teleport, dot, stun, hold is the one a tower gets on.
  struct Case {
    int tower;
    std::size_t teleports, dots, stuns, holds;
  };
  for (const Case& c : std::vector<Case>{{20, 1, 0, 0, 0}, {13, 0, 1, 0, 0}, {16, 0, 0, 1, 0}, {21, 0, 0, 0, 1}}) {
    SCOPED_TRACE(c.tower);
    TDTower& tower = Tower(c.tower);
    TDUnit& unit = Unit(100.0f);
    const TDBullet bullet(*map, &tower, &unit);
    unit.hit(bullet, true);
    unit.hit(bullet, true);  // refused while the first lasts
    EXPECT_EQ(Held<HoldAndTeleport>(unit).size(), c.teleports);
    EXPECT_EQ(Held<DotModifier>(unit).size(), c.dots);
    EXPECT_EQ(Held<StunModifier>(unit).size(), c.stuns);
    EXPECT_EQ(Held<HoldModifier>(unit).size(), c.holds);
    for (const auto& m : unit.modifiers) EXPECT_EQ(m->source, &tower);
  }

  // Dot and stun: the dot tower's stun never lands beside its dot; once the dot is over the
  // next hit poisons again. Another tower's stun is welcome meanwhile.
  TDTower& both = Tower(13);
  TDTower& stunner = Tower(16);
  TDUnit& unit = Unit(100.0f);
  const TDBullet poison(*map, &both, &unit);
  const TDBullet stun(*map, &stunner, &unit);
  unit.hit(poison, true);
  unit.hit(stun, true);
  EXPECT_EQ(Held<DotModifier>(unit).size(), 1u);
  EXPECT_EQ(Held<StunModifier>(unit).size(), 1u);
  const DotModifier& dot = *dynamic_cast<DotModifier*>(unit.modifiers[0].get());
  EXPECT_EQ(dot.amount, DotModifier::kHitAmount);
  EXPECT_EQ(dot.duration, DotModifier::kHitDuration);
  EXPECT_EQ(dot.period, DotModifier::kHitPeriod);
  for (int i = 0; i < 31; ++i) {  // past both durations: they die and go
    unit.updateModifiers(0.1f);
    unit.update(0.1f);
  }
  EXPECT_TRUE(unit.modifiers.empty());
  unit.hit(poison, true);
  EXPECT_EQ(Held<DotModifier>(unit).size(), 1u);
  EXPECT_EQ(Held<StunModifier>(unit).size(), 0u);
}

TEST_F(TDBulletTest, GroundEffectsAndTheSplashChain) {
  // Burning ground at the hit unit's path position.
  TDTower& burner = Tower(22);
  TDUnit& burnt = Unit(50.0f);
  burnt.drawPosition = {50.0f, 20.0f};
  burnt.hit(TDBullet(*map, &burner, &burnt), true);
  auto fires = OnMap<FireSplashModifier>();
  ASSERT_EQ(fires.size(), 1u);
  EXPECT_EQ(fires[0]->x, 50.0f);
  EXPECT_EQ(fires[0]->y, 0.0f);
  EXPECT_EQ(fires[0]->diameter, FireSplashModifier::kHitDiameter);
  EXPECT_EQ(fires[0]->amount, FireSplashModifier::kHitAmount);
  EXPECT_EQ(fires[0]->duration, FireSplashModifier::kHitDuration);
  EXPECT_EQ(fires[0]->source, &burner);

  // A direct splash hit (ammo r 100) marks the area and catches every other unit within 50
  // of the target's path position; the falloff is measured from drawn positions.
  TDTower& cannon = Tower(14);
  TDUnit& target = Unit(200.0f);
  TDUnit& near = Unit(230.0f);
  TDUnit& aside = Unit(220.0f);
  aside.drawPosition = {220.0f, 40.0f};
  TDUnit& far = Unit(260.0f);
  TDBullet shell(*map, &cannon, &target);
  shell.position = target.position;
  target.hit(shell, true);
  EXPECT_EQ(target.health, 80.0f);
  EXPECT_FLOAT_EQ(100.0f - near.health, 20.0f * 0.7f);
  EXPECT_FLOAT_EQ(100.0f - aside.health, 20.0f * (100.0f - std::sqrt(2000.0f)) / 100.0f);
  EXPECT_EQ(far.health, 100.0f);
  auto areas = OnMap<AreaDamageModifier>();
  ASSERT_EQ(areas.size(), 1u);  // the caught units do not splash on
  EXPECT_EQ(areas[0]->x, 200.0f);
  EXPECT_EQ(areas[0]->diameter, AreaDamageModifier::kHitDiameter);
  EXPECT_EQ(areas[0]->kind, TDModifier::kAreaDamageKind);

  // A caught (not direct) hit does not splash.
  TDUnit& other = Unit(300.0f);
  TDUnit& beside = Unit(310.0f);
  shell.position = other.position;
  other.hit(shell, false);
  EXPECT_EQ(other.health, 80.0f);
  EXPECT_EQ(beside.health, 100.0f);
  EXPECT_EQ(OnMap<AreaDamageModifier>().size(), 1u);
}

TEST_F(TDBulletTest, RotatingTowersFireFromTheirMuzzleMark) {
  // Sector frame i = 32 - frameIndex (0 for 32); the art has a mark for frame 0 only, so other
  // sectors fire from the tower's position.
  struct Case {
    int frameIndex;
    float x, y;
  };
  TDTower& tower = Tower(40, 200.0f, 100.0f);
  ASSERT_EQ(tower.extent.x, 80.0f);
  TDUnit& unit = Unit(200.0f);
  for (const Case& c : {Case{0, 206.0f, 60.0f}, Case{-3, 206.0f, 60.0f}, Case{40, 206.0f, 60.0f},
                        Case{8, 200.0f, 100.0f}}) {
    SCOPED_TRACE(c.frameIndex);
    tower.frameIndex = c.frameIndex;
    const TDBullet shot(*map, &tower, &unit);
    EXPECT_EQ(shot.position.x, c.x);
    EXPECT_EQ(shot.position.y, c.y);
  }
}

TEST_F(TDBulletTest, InstantAndHomingShots) {
  // Instant: hits on its first update.
  TDTower& instant = Tower(10);
  TDUnit& a = Unit(100.0f);
  Fire(instant, a);
  EXPECT_EQ(Fly(0.1f), 1);
  EXPECT_EQ(a.health, 90.0f);

  // Homing: flies at 240 px/s to the unit's path position and hits once within 10 of it.
  TDTower& homing = Tower(11, 200.0f, 100.0f);
  TDUnit& b = Unit(200.0f);
  TDBullet& shot = Fire(homing, b);
  map->bullets().update(0.1f);
  EXPECT_FLOAT_EQ(shot.position.y, 76.0f);
  EXPECT_EQ(shot.direction.y, -1.0f);
  recorded.sounds.played.clear();
  EXPECT_EQ(Fly(0.1f), 4);  // 52, 28, 4, then the hit
  EXPECT_EQ(b.health, 90.0f);
  EXPECT_EQ(recorded.sounds.played, (std::vector<std::string>{"enemy1hit", "ammo901hit"}));
  EXPECT_EQ(particles.count("hit_a"), 1);
  EXPECT_TRUE(OnMap<BlastModifier>().empty());
}

TEST_F(TDBulletTest, HomingShotBlastsWhenItLosesItsTarget) {
  struct Case {
    const char* name;
    bool removed;  // else it walks out of range
  };
  for (const Case& c : {Case{"removed", true}, Case{"out of range", false}}) {
    SCOPED_TRACE(c.name);
    map->modifiers.clear();
    TDTower& tower = Tower(11, 200.0f, 100.0f);
    TDUnit& target = Unit(200.0f);
    TDBullet& shot = Fire(tower, target);
    map->bullets().update(0.1f);  // at (200, 76)
    // Units around the blast: within ammo r / 2 (30) of the shot, and beyond.
    TDUnit& close = Unit(220.0f, 76.0f);
    TDUnit& away = Unit(240.0f, 76.0f);
    EXPECT_EQ(shot.position.y, 76.0f);
    if (c.removed) {
      map->bullets().forgetUnit(target);
      EXPECT_EQ(shot.target, nullptr);
    } else {
      target.drawPosition = {200.0f, 301.0f};  // range 200 from the tower
    }
    map->bullets().update(0.1f);
    EXPECT_TRUE(map->bullets().bullets().empty());
    ASSERT_EQ(OnMap<BlastModifier>().size(), 1u);
    EXPECT_EQ(close.health, 90.0f);  // the plain strength, no falloff
    EXPECT_EQ(away.health, 100.0f);
    EXPECT_EQ(target.health, 100.0f);
    BlastModifier& blast = *OnMap<BlastModifier>()[0];
    blast.update(nullptr, 0.1f);
    EXPECT_FALSE(blast.alive);
  }
  EXPECT_EQ(particles.count("hit_a"), 2);
}

TEST_F(TDBulletTest, StraightShotExplodesOnEveryoneWithinReach) {
  TDTower& tower = Tower(12, 200.0f, 100.0f);
  TDUnit& aimed = Unit(200.0f);
  TDUnit& near = Unit(230.0f);
  TDUnit& far = Unit(270.0f);
  TDBullet& shot = Fire(tower, aimed);
  EXPECT_EQ(particles.count("trail_b"), 1);
  ASSERT_NE(shot.trail, nullptr);
  aimed.position = aimed.drawPosition = {250.0f, 0.0f};  // the shot keeps to its aim point
  near.position = near.drawPosition = {200.0f, 30.0f};
  // 240 px/s at 0.1 s: 76, 52, 28, 4, where it is within 10 of the aim point.
  EXPECT_EQ(Fly(0.1f), 4);
  EXPECT_EQ(particles.last("trail_b")->y, 4.0f);  // the trail followed
  auto falloff = [](float d) { return 10.0f * (60.0f - d) / 60.0f; };
  EXPECT_FLOAT_EQ(near.health, 100.0f - falloff(26.0f));
  EXPECT_FLOAT_EQ(aimed.health, 100.0f - falloff(std::sqrt(2500.0f + 16.0f)));
  EXPECT_EQ(far.health, 100.0f);  // 70 away: outside the reach of 60 (not r / 2)
  // No direct hit: no splash mark, no chain.
  EXPECT_TRUE(OnMap<AreaDamageModifier>().empty());
  EXPECT_EQ(particles.count("hit_b"), 3);  // on both caught units and at the impact
}

TEST_F(TDBulletTest, StraightShotsThatCannotFlyDie) {
  // Speed 0: dies on its first update; no ammo prototype: explodes without effects.
  struct Case {
    int tower;
    float unitY;  // the aimed unit below the tower at (200, 100)
    int frames;
    float damage;
  };
  for (const Case& c : {Case{19, 0.0f, 1, 0.0f}, Case{17, 0.0f, 4, 0.0f}, Case{12, 100.0f, 1, 10.0f}}) {
    SCOPED_TRACE(c.tower);
    TDTower& tower = Tower(c.tower, 200.0f, 100.0f);
    TDUnit& unit = Unit(200.0f, c.unitY);
    Fire(tower, unit);
    EXPECT_EQ(Fly(0.1f, 10), c.frames);
    EXPECT_TRUE(map->bullets().bullets().empty());
    EXPECT_FLOAT_EQ(100.0f - unit.health, c.damage);
  }
  // The homing shot without ammo blasts harmlessly once its target is gone.
  TDTower& homing = Tower(18);
  TDUnit& target = Unit(200.0f);
  TDUnit& close = Unit(200.0f, 90.0f);
  Fire(homing, target);
  map->bullets().forgetUnit(target);
  EXPECT_EQ(Fly(0.1f), 1);
  EXPECT_EQ(close.health, 100.0f);
  EXPECT_EQ(OnMap<BlastModifier>().size(), 1u);
}

TEST_F(TDBulletTest, FastShotsHitTheSameUnitsAtAnyFrameRate) {
  // 3000 px/s: at 10 fps a step is 300 px, far longer than the hit distance of 10.
  struct Result {
    float aimed, beside, beyond;
  };
  auto run = [&](int tower, float dt) {
    map->towers.clear();
    map->modifiers.clear();
    map->waves().reset();
    TDTower& shooter = Tower(tower, 200.0f, 150.0f);
    TDUnit& aimed = Unit(200.0f);
    TDUnit& beside = Unit(240.0f);
    TDUnit& beyond = Unit(200.0f, -100.0f);
    Fire(shooter, aimed);
    Fly(dt, 100);
    EXPECT_TRUE(map->bullets().bullets().empty());
    return Result{100.0f - aimed.health, 100.0f - beside.health, 100.0f - beyond.health};
  };
  for (int tower : {30, 31}) {
    SCOPED_TRACE(tower);
    const Result slow = run(tower, 1.0f / 60.0f);
    const Result fast = run(tower, 0.1f);
    EXPECT_NEAR(slow.aimed, 10.0f, 1e-3f);
    EXPECT_NEAR(fast.aimed, slow.aimed, 1e-3f);
    EXPECT_NEAR(fast.beside, slow.beside, 1e-3f);
    EXPECT_EQ(fast.beyond, 0.0f);
    EXPECT_EQ(slow.beyond, 0.0f);
  }
}

TEST_F(TDBulletTest, FlameShotRisesArcsAndLandsOnTheUnit) {
  TDTower& tower = Tower(15, 200.0f, 100.0f);
  TDUnit& unit = Unit(200.0f);
  TDUnit& bystander = Unit(200.0f, 200.0f);
  tower.state = TDTower::kFlameWait;
  tower.angle = 30.0f;
  TDBullet& shot = Fire(tower, unit);
  EXPECT_EQ(particles.count("fire_muzzle"), 1);
  EXPECT_EQ(particles.last("fire_muzzle")->direction, 30.0f - 180.0f);
  EXPECT_EQ(particles.count("trail_fire"), 1);
  ASSERT_NE(shot.flameSprite, nullptr);
  EXPECT_EQ(shot.flameSprite->animation(), "fire");
  EXPECT_EQ(shot.position.y, 85.0f);  // lifted from the tower

  // Rises at 60 px/s while its timer is below 0.5 s.
  for (int i = 0; i < 3; ++i) map->bullets().update(0.125f);
  EXPECT_EQ(shot.phase, 0);
  EXPECT_FLOAT_EQ(shot.position.y, 85.0f - 3 * 7.5f);
  EXPECT_EQ(particles.last("trail_fire")->y, shot.position.y);
  // Meanwhile the unit walks on: the arc ends where it stands now.
  unit.position = unit.drawPosition = {260.0f, 0.0f};
  map->bullets().update(0.125f);
  EXPECT_EQ(shot.phase, 1);
  EXPECT_EQ(shot.timer, 0.0f);
  EXPECT_EQ(shot.arcEnd.x, 260.0f);
  EXPECT_EQ(shot.arcApex.x, 230.0f);
  EXPECT_FLOAT_EQ(shot.arcApex.y, 62.5f + 62.5f / 2.0f - 35.0f);
  map->bullets().update(0.5f);
  EXPECT_FLOAT_EQ(shot.position.x, 230.0f);  // half way along the curve
  map->bullets().update(0.25f);
  map->bullets().update(0.25f);  // at 1 s: at the end of the curve, still arcing
  EXPECT_EQ(shot.phase, 1);
  EXPECT_EQ(shot.position.x, 260.0f);
  EXPECT_EQ(tower.state, TDTower::kFlameWait);
  EXPECT_EQ(unit.health, 100.0f);

  // Landed, it flies on one step and goes off there; the tower may aim again.
  tower.animClock = 2.0f;
  EXPECT_EQ(Fly(0.05f), 1);
  EXPECT_FLOAT_EQ(100.0f - unit.health, 8.0f * (64.0f - 3.0f) / 64.0f);
  EXPECT_EQ(bystander.health, 100.0f);
  EXPECT_EQ(OnMap<FireSplashModifier>().size(), 1u);
  EXPECT_EQ(tower.state, TDTower::kIdle);
  EXPECT_EQ(tower.animClock, 0.0f);

  // Without a target before it arcs, the shot ends and the tower is freed as well.
  tower.state = TDTower::kFlameWait;
  TDBullet& lost = Fire(tower, unit);
  map->bullets().forgetUnit(unit);
  EXPECT_EQ(lost.target, nullptr);
  EXPECT_EQ(Fly(0.1f), 1);
  EXPECT_EQ(tower.state, TDTower::kIdle);
}

TEST_F(TDBulletTest, ForgettingUnitsAndTowers) {
  TDTower& sold = Tower(11);
  TDTower& kept = Tower(11, 100.0f, 100.0f);
  TDTower& teleporter = Tower(20);
  TDUnit& a = Unit(200.0f);
  TDUnit& b = Unit(150.0f);
  TDBullet& first = Fire(sold, a);
  Fire(sold, b);
  TDBullet& other = Fire(kept, a);
  first.hitList = {&a, &b};
  map->bullets().forgetUnit(a);
  EXPECT_EQ(first.target, nullptr);
  EXPECT_EQ(other.target, nullptr);
  EXPECT_EQ(first.hitList, std::vector<TDUnit*>{&b});

  a.hit(TDBullet(*map, &teleporter, &a), true);
  ASSERT_EQ(Held<HoldAndTeleport>(a).size(), 1u);
  map->bullets().removeTower(sold);
  ASSERT_EQ(map->bullets().bullets().size(), 1u);
  EXPECT_EQ(map->bullets().bullets()[0]->tower, &kept);
  EXPECT_EQ(a.modifiers[0]->source, &teleporter);
  // One modifier per tower and unit, while the tower stands; a tower built later may have the
  // sold one's address and is not barred by what the sold one left.
  const TDModifier sameAddress(*map, "", 0.0f, 1.0f, &teleporter);
  EXPECT_FALSE(a.canAddModifier(sameAddress));
  map->bullets().removeTower(teleporter);
  EXPECT_EQ(a.modifiers[0]->source, nullptr);
  EXPECT_TRUE(a.modifiers[0]->orphaned());
  EXPECT_TRUE(a.canAddModifier(sameAddress));
}

}  // namespace
