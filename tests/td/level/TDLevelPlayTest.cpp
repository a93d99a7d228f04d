// The sample level played headless from start to end by a scripted player.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/File/Profiles.h"
#include "Core/Math/Random.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Sound/SoundSystem.h"
#include "Platform/System/Directory.h"
#include "Src/td/data/SoundTags.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/draw/TDEngineParticles.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDRecordingPorts.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameLimit = 60 * 60 * 10;  // ten minutes of play
constexpr int kDart = 10000;
constexpr int kCannon = 20000;
constexpr int kFireball = 0;  // spell slot
// The level start opens the message of what the level unlocks.
constexpr const char* kUnlockCall = "unlock 10000 20000";

// Counts particle effects by name; makes them through `inner`, else none, as when the game
// has no particle file.
struct CountingParticles : TDParticles {
  explicit CountingParticles(TDParticles* maker) : inner(maker) {}
  std::unique_ptr<TDEmitter> createEmitter(const std::string& name) override {
    ++created[name];
    std::unique_ptr<TDEmitter> emitter = inner ? inner->createEmitter(name) : nullptr;
    made += emitter != nullptr;
    return emitter;
  }
  int count(const std::string& name) const {
    const auto found = created.find(name);
    return found == created.end() ? 0 : found->second;
  }
  TDParticles* inner;
  std::map<std::string, int> created;
  int made = 0;
};

// A tower the script builds: a prototype on the spot with that index in the level file.
struct Placement {
  int prototype;
  int spot;
};

struct Outcome {
  int state = TDMap::kPlaying;
  int frames = 0;
  int units = 0;  // spawn entries of the level's waves
  int kills = 0;
  int escaped = 0;
  int bulletsSeen = 0;  // in flight after a frame (instant hits never are)
  int arrowHits = 0;
  int cannonShots = 0;
  int cannonHits = 0;
  int spellsCast = 0;
  int fireballs = 0;
  int gemsDropped = 0;
  int gemsClicked = 0;
  int gemsTakenByController = 0;
  int gemsCollected = 0;  // the score keeper's count: clicked, taken, or counted at the end
  int gemsLeft = 0;
  bool profileMirrorsGems = false;
  int startGold = 0;  // in hand at the first frame: the budget
  int gold = 0;       // in hand at the end
  int goldSpent = 0;  // by the script
  int killScore = 0;
  int comboBonus = 0;
  int wipeAwards = 0;
  int built = 0;  // towers of the plan
  int lastBuildFrame = -1;
  float lives = 0.0f;
  std::vector<std::string> hudCalls;
  int emittersMade = 0;  // not part of the summary: the level computes the same without them

  std::string summary() const {
    return "state " + std::to_string(state) + ", frames " + std::to_string(frames) + ", kills " +
           std::to_string(kills) + "/" + std::to_string(units) + ", escaped " + std::to_string(escaped) +
           ", bullets seen " + std::to_string(bulletsSeen) + ", arrow hits " + std::to_string(arrowHits) +
           ", cannon shots " + std::to_string(cannonShots) + ", gems dropped " + std::to_string(gemsDropped) +
           " clicked " + std::to_string(gemsClicked) + " taken " + std::to_string(gemsTakenByController) +
           " collected " + std::to_string(gemsCollected) + ", gold " + std::to_string(startGold) + " at start " +
           std::to_string(gold) + " at end, spent " + std::to_string(goldSpent) + ", kill score " +
           std::to_string(killScore) + ", combos " + std::to_string(comboBonus) + ", wipe awards " +
           std::to_string(wipeAwards) + ", built " + std::to_string(built) + " (last at frame " +
           std::to_string(lastBuildFrame) + "), lives " + std::to_string(lives);
  }
};

class TDLevelPlayTest : public test::TDLevelTest {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
  }

  // The frame of a spot of the level file (icon frames have no spot).
  static TDSpotFrame* SpotFrame(TDMap& map, int spot) {
    for (const auto& frame : map.spotLayer()->frames()) {
      if (frame->spot && frame->spot == map.spots()[static_cast<std::size_t>(spot)].get()) return frame.get();
    }
    return nullptr;
  }

  // What the buy-spot menu does: the spot is the profile's from now on, paid in gold and gems.
  static void BuySpot(TDMap& map, TDSpotFrame& frame) {
    TDSpot& spot = *frame.spot;
    map.profile().addOwnedSpot(frame.name, map.episodeIndex, map.levelIndex);
    map.scoreKeeper().spendGold(spot.costGold);
    EXPECT_TRUE(map.scoreKeeper().spendGems(spot.costGems)) << spot.costGems;
    frame.image = map.spotLayer()->spotImage(0);
    spot.bought = true;
  }

  // Buys the placement's spot (unless bought) and builds its tower when the gold in hand pays
  // for both; false while it does not.
  static bool TryBuild(TDMap& map, const Placement& placement) {
    const TDUnitProto* proto = map.prototypes().find(placement.prototype);
    TDSpotFrame* frame = SpotFrame(map, placement.spot);
    EXPECT_TRUE(proto && frame && frame->active) << placement.spot;
    if (!proto || !frame || !frame->active) return false;
    const int price = static_cast<int>(proto->cost) + (frame->spot->bought ? 0 : frame->spot->costGold);
    if (map.scoreKeeper().gold < price) return false;
    if (!frame->spot->bought) BuySpot(map, *frame);
    EXPECT_NE(map.buildTower(*proto, *frame), nullptr) << placement.prototype;
    return true;
  }

  // Level 1 of episode 1 at a fixed step and seed. The script builds the towers of its plan in
  // order, each as soon as the level's gold (budget plus what kills and wipes brought) pays for
  // it and its spot; it casts a fireball into the first crowd of brutes and clicks the first gem
  // that lands, leaving the others to the controller. Without `keepPrebuilt` the level's own
  // tower goes too. Effects and sounds come from `effects` and `sounds` when given.
  Outcome Play(const std::vector<Placement>& plan, bool keepPrebuilt, TDParticles* effects = nullptr,
               TDSoundTags* sounds = nullptr) {
    math::SetRandomSeed(4321);
    CountingParticles particles(effects);
    test::RecordingPorts recorded;
    TDPorts ports = recorded.ports();
    ports.particles = &particles;
    if (sounds) ports.sounds = sounds;
    TDMap map(ports);
    // As the game window does: the level's score keeper starts with the profile's gems.
    map.scoreKeeper().addGems(map.profile().getGems());
    EXPECT_EQ(map.loadLevel(), QS_OK) << system.debugOutput;
    test::CloseUnlockMessage(map);
    EXPECT_EQ(map.state, TDMap::kPlaying);
    if (!keepPrebuilt) map.towers.clear();  // nothing refers to them before the first frame

    Outcome out;
    out.startGold = map.scoreKeeper().gold;
    const int spentBefore = map.scoreKeeper().goldSpent;  // the pre-built tower's price
    std::size_t next = 0;
    std::set<const TDBullet*> previous;
    while (map.state == TDMap::kPlaying && out.frames < kFrameLimit) {
      while (next < plan.size() && TryBuild(map, plan[next])) {
        ++next;
        out.lastBuildFrame = out.frames;
      }

      if (out.spellsCast == 0) {
        for (const auto& unit : map.waves().units()) {
          if (!unit->active || !unit->baseProto() || unit->baseProto()->id != 3) continue;
          std::vector<TDUnit*> near;
          map.waves().unitsInRadius(unit->drawPosition.x, unit->drawPosition.y, 200.0f, near);
          if (near.size() < 3) continue;
          out.spellsCast += map.castSpell(kFireball, unit->drawPosition.x, unit->drawPosition.y) ? 1 : 0;
          break;
        }
      }
      if (out.gemsClicked == 0) {
        for (const auto& pickup : map.pickups) {
          if (pickup->state != TDTowerSpecial::kLying) continue;
          // A click a little off the gem.
          TDTowerSpecial* found = pickupAt(map.pickups, pickup->position.x + 5.0f, pickup->position.y - 5.0f);
          EXPECT_EQ(found, pickup.get());
          if (!found) break;
          found->setState(TDTowerSpecial::kCollected);
          map.scoreKeeper().addGems(1);
          ++out.gemsClicked;
          break;
        }
      }

      map.update(kFrame);
      ++out.frames;
      std::set<const TDBullet*> current;
      for (const auto& bullet : map.bullets().bullets()) {
        current.insert(bullet.get());
        out.bulletsSeen += previous.count(bullet.get()) ? 0 : 1;
      }
      previous = std::move(current);
    }

    out.built = static_cast<int>(next);
    for (const auto& wave : map.waves().waves()) {
      out.wipeAwards += wave->awardPaid ? wave->wipeAward : 0;
      for (const auto& entry : wave->entries) {
        ++out.units;
        out.kills += entry->state == TDSpawnEntry::kKilled ? 1 : 0;
        out.escaped += entry->state == TDSpawnEntry::kEscaped ? 1 : 0;
      }
    }
    const auto& events = recorded.tutorial.events;
    out.gemsDropped = static_cast<int>(std::count(events.begin(), events.end(), std::string("gem_dropped")));
    out.gemsTakenByController =
        static_cast<int>(std::count(events.begin(), events.end(), std::string("gem_collected"))) - out.gemsClicked;
    out.arrowHits = particles.count("hit_arrow");
    out.cannonShots = particles.count("smoke_cannon");
    out.cannonHits = particles.count("hit_cannon");
    out.fireballs = particles.count("spell_fireball");
    out.emittersMade = particles.made;
    out.state = map.state;
    out.gemsCollected = map.scoreKeeper().gemsCollected;
    out.gemsLeft = static_cast<int>(map.pickups.size());
    out.profileMirrorsGems = map.profile().getGems() == map.scoreKeeper().gems;
    out.gold = map.scoreKeeper().gold;
    out.goldSpent = map.scoreKeeper().goldSpent - spentBefore;
    out.killScore = map.scoreKeeper().killScore;
    out.comboBonus = map.scoreKeeper().comboBonus;
    out.lives = map.lives;
    out.hudCalls = recorded.hud.calls;
    return out;
  }
};

TEST_F(TDLevelPlayTest, TheSampleLevelIsWonWithTowersBoughtFromItsOwnGold) {
  // Darts first where the road enters and where the flyers cross, cannons where the route
  // bends and crowds; the level's own dart stands on spot 5. The budget pays for the first
  // two, kills and wipes for the rest: free spots, a spot for gold, one for gold and gems with
  // wider range, one with double damage and one with more income.
  const std::vector<Placement> plan = {{kDart, 0},   {kCannon, 10}, {kCannon, 2}, {kDart, 6},
                                       {kCannon, 1}, {kDart, 9},    {kDart, 7},   {kDart, 8}};
  const Outcome out = Play(plan, true);
  SCOPED_TRACE(out.summary());
  RecordProperty("outcome", out.summary());
  EXPECT_EQ(out.state, TDMap::kWon);
  EXPECT_EQ(out.hudCalls, (std::vector<std::string>{kUnlockCall, "won"}));
  EXPECT_LT(out.frames, kFrameLimit);
  EXPECT_EQ(out.kills + out.escaped, out.units);
  EXPECT_GT(out.kills, 3 * out.escaped);
  EXPECT_GT(out.lives, 0.0f);
  EXPECT_GT(out.killScore, 0);

  // The whole plan was paid for, beyond the budget with gold earned while playing, and no gold
  // came from anywhere but the budget, the kills (with their combos) and the wipe awards.
  EXPECT_EQ(out.built, static_cast<int>(plan.size()));
  EXPECT_GT(out.lastBuildFrame, 0);
  EXPECT_GT(out.goldSpent, out.startGold);
  EXPECT_EQ(out.gold + out.goldSpent, out.startGold + out.killScore + out.comboBonus + out.wipeAwards);

  EXPECT_GT(out.bulletsSeen, 0);
  EXPECT_GT(out.arrowHits, 0);
  EXPECT_GT(out.cannonShots, 0);
  EXPECT_GT(out.cannonHits, 0);
  EXPECT_EQ(out.spellsCast, 1);
  EXPECT_EQ(out.fireballs, 1);

  // Every gem counts once: clicked, taken by the controller, or counted at the end.
  EXPECT_GT(out.gemsDropped, 0);
  EXPECT_EQ(out.gemsClicked, 1);
  EXPECT_EQ(out.gemsCollected, out.gemsDropped);
  EXPECT_LE(out.gemsClicked + out.gemsTakenByController, out.gemsDropped);
  EXPECT_EQ(out.gemsLeft, 0);
  EXPECT_TRUE(out.profileMirrorsGems);
}

// The effects of the sample particle file and the sounds of the sound sheet run beside the
// level and change nothing it computes.
TEST_F(TDLevelPlayTest, TheSampleEffectsAndSoundsChangeNothingTheLevelComputes) {
  const std::vector<Placement> plan = {{kDart, 0}, {kCannon, 10}, {kCannon, 2}, {kDart, 6}};
  const Outcome headless = Play(plan, true);
  // The same profile again: the first play bought spots and earned gems.
  std::filesystem::remove(dir / "user/profiles.xml");
  file::Profiles::Instance()->Load();

  render::ParticleSystem& system = *render::ParticleSystem::Instance();
  system.SetBaseFolder("td/fx/");
  system.Load("fx2.ptc", nullptr);
  ASSERT_FALSE(system.GetTemplates().empty());
  TDEngineParticles engine(system);
  SoundSystem::ScopedOutputMode offline{audio::OutputMode::Offline};
  zq::SoundTags& sounds = zq::SoundTags::instance();
  const Outcome withEffects = Play(plan, true, &engine, &sounds);

  EXPECT_EQ(withEffects.summary(), headless.summary());
  EXPECT_EQ(withEffects.hudCalls, headless.hudCalls);
  EXPECT_EQ(headless.emittersMade, 0);
  EXPECT_GT(withEffects.emittersMade, 100);  // every shot, hit and build had its effect
  EXPECT_GT(sounds.entries().size(), 100u);  // the level loaded the sheet
}

TEST_F(TDLevelPlayTest, WithoutTowersTheSampleLevelIsLost) {
  const Outcome out = Play({}, false);
  SCOPED_TRACE(out.summary());
  RecordProperty("outcome", out.summary());
  EXPECT_EQ(out.state, TDMap::kLost);
  EXPECT_EQ(out.hudCalls, (std::vector<std::string>{kUnlockCall, "lost"}));
  EXPECT_EQ(out.lives, 0.0f);
  EXPECT_EQ(out.kills, 0);
  EXPECT_GT(out.escaped, 0);
  EXPECT_EQ(out.arrowHits + out.cannonShots, 0);
  EXPECT_EQ(out.gemsDropped, 0);
}

}  // namespace
