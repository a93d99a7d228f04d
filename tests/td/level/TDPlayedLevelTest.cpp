// A sample level played to its end by a scripted player who does everything with the mouse,
// through the controller's press, release and move handlers and a HUD that answers like the
// real one: the unlock message, buying a spot, building from the ring menu, calling a wave
// early, a tier and an upgrade from the tower menu, a spell, gems. The gold is then accounted
// for to the coin from what the player saw happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Core/File/Profiles.h"
#include "Platform/System/Directory.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDRecordingPorts.h"
#include "tests/td/support/TDMousePlayer.h"

namespace {

constexpr int kMouseFrameLimit = 60 * 60 * 10;  // ten minutes of play
constexpr int kEpisode = 0;
constexpr int kLevel = 1;  // unlike the episode index, so that swapped arguments show
constexpr int kMouseDart = 10000;
constexpr int kMouseCannon = 20000;
constexpr int kMouseFireball = 0;  // spell id
constexpr int kMouseFireballProto = 3000;
constexpr int kStartLives = 25;

// What one run of the script did and saw, compared between runs.
struct MouseOutcome {
  int state = TDMap::kPlaying;
  int frames = 0;
  int startGold = 0;
  int gold = 0;
  int killIcons = 0;      // the floating "+ N" of the kills, summed
  int incomeIcons = 0;    // the floating "+N" of gold towers, summed
  int waveCallBonus = 0;  // the floating "+ N" where the wave was called
  int comboBonus = 0;     // by the kill times and the combo rule
  int wipeAwards = 0;     // of the waves whose every unit was killed
  int spent = 0;          // by the prices of the sheets and the level file
  int kills = 0;
  int escaped = 0;
  int units = 0;  // spawn entries of the waves, broods included
  float lives = 0.0f;
  int gemsDropped = 0;
  int gemsClicked = 0;
  int gemsTakenAlone = 0;  // lay long enough to be collected without a click
  int gemsCollected = 0;
  int gemsSpent = 0;
  int profileGems = 0;
  int keeperGems = 0;
  int towers = 0;
  TDLevelResult saved;  // the profile's record after the result window
  std::vector<std::string> hudCalls;

  bool operator==(const MouseOutcome& other) const {
    auto tie = [](const MouseOutcome& o) {
      return std::tie(o.state, o.frames, o.startGold, o.gold, o.killIcons, o.incomeIcons, o.waveCallBonus, o.comboBonus,
                      o.wipeAwards, o.spent, o.kills, o.escaped, o.units, o.lives, o.gemsDropped, o.gemsClicked,
                      o.gemsTakenAlone, o.gemsCollected, o.gemsSpent, o.profileGems, o.keeperGems, o.towers,
                      o.saved.kills, o.saved.combo, o.saved.healthBonus, o.saved.stars, o.saved.high, o.saved.mode,
                      o.hudCalls);
    };
    return tie(*this) == tie(other);
  }
  std::string summary() const {
    auto n = [](int v) { return std::to_string(v); };
    return "state " + n(state) + ", frames " + n(frames) + ", gold " + n(startGold) + " -> " + n(gold) + " (kills +" +
           n(killIcons) + ", combos +" + n(comboBonus) + ", call +" + n(waveCallBonus) + ", wipes +" + n(wipeAwards) +
           ", income +" + n(incomeIcons) + ", spent " + n(spent) + "), kills " + n(kills) + " escaped " + n(escaped) +
           " of " + n(units) + ", lives " + std::to_string(lives) + ", gems dropped " + n(gemsDropped) + " clicked " +
           n(gemsClicked) + " taken alone " + n(gemsTakenAlone) + " collected " + n(gemsCollected) + " spent " +
           n(gemsSpent) + ", towers " + n(towers) + ", record stars " + n(saved.stars) + " high " + n(saved.high);
  }
};

// A combo of `count` kills pays this when it ends.
int ComboPay(int count) { return count > 1 ? static_cast<int>(static_cast<float>(count * 1.3f) + 0.5f) : 0; }

class TDPlayedLevelTest : public test::TDLevelTest {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
  }

  // The mouse player on one controller, keeping what the checks need: the frames' scaled
  // times, the floating icons before each frame, the prices paid, the spells cast.
  class Player : public test::MousePlayer {
   public:
    explicit Player(test::RecordingPorts& recorded)
        : MousePlayer(kEpisode, kLevel, recorded.ports()), recorded(recorded) {}

    // One frame, remembering what the combo rule needs: the scaled time and how many floating
    // icons there were before it (kills come after the combo tick of their frame, or from a
    // click between frames).
    void step() override {
      if (map->state == TDMap::kPlaying) {
        scaled.push_back(kFrame * map->speed);
        iconsBefore.push_back(hud.floatingIcons().size());
      }
      MousePlayer::step();
    }

    TDSpotFrame& frameOf(int spot) {
      if (TDSpotFrame* frame = spotFrame(spot)) return *frame;
      ADD_FAILURE() << "no frame for spot " << spot;
      return *map->spotLayer()->frames().front();
    }

    // Presses "ok" on the unlock message the level start opens.
    void pressUnlockOk() {
      ASSERT_EQ(map->state, TDMap::kUnlockMessage);
      ASSERT_EQ(hud.topWindow(), "unlock");
      ASSERT_TRUE(hud.buttonBox("ok"));
      EXPECT_TRUE(closeUnlockMessage());
      EXPECT_EQ(map->speed, 1.0f);
      EXPECT_TRUE(hud.windows().empty());
    }

    // The release on a spot for gold opens its buy menu; its one item buys it.
    void buySpot(int spot) {
      TDSpotFrame& frame = frameOf(spot);
      const int price = frame.spot->costGold;
      const int gemPrice = frame.spot->costGems;
      const int gems = map->scoreKeeper().gems;
      clickSpot(frame);
      ASSERT_TRUE(map->contextMenu);
      ASSERT_EQ(map->contextMenu->kind, TDContextMenu::kBuySpotMenu);
      wait(kMenuWait);
      const int before = map->scoreKeeper().gold;
      click(map->contextMenu->itemPosition(0));
      EXPECT_EQ(map->scoreKeeper().gold, before - price);
      EXPECT_EQ(map->scoreKeeper().gems, gems - gemPrice);
      EXPECT_TRUE(frame.spot->bought);
      EXPECT_EQ(frame.image, map->spotLayer()->spotImage(0));
      spent += price;
      spentGems += gemPrice;
      waitMenuGone();
    }

    // The release on a bought spot opens the build menu; the tower's item builds it.
    TDTower* build(int spot, int prototype) {
      TDSpotFrame& frame = frameOf(spot);
      clickSpot(frame);
      EXPECT_TRUE(map->contextMenu && map->contextMenu->kind == TDContextMenu::kBuildMenu) << spot;
      const int price = static_cast<int>(map->prototypes().find(prototype)->cost);
      const int spentBefore = map->scoreKeeper().goldSpent;
      const std::size_t count = map->towers.size();
      EXPECT_TRUE(pressMenuItem(prototype)) << prototype;
      waitMenuGone();
      if (map->towers.size() != count + 1) {
        ADD_FAILURE() << "no tower " << prototype << " on spot " << spot;
        return nullptr;
      }
      TDTower* tower = towerOn(frame);
      EXPECT_NE(tower, nullptr);
      EXPECT_FALSE(frame.active);
      // Kills may pay while the menu opens and closes; the spending is the price.
      EXPECT_EQ(map->scoreKeeper().goldSpent - spentBefore, price);
      spent += price;
      return tower;
    }
    TDTower* towerOn(const TDSpotFrame& frame) const {
      for (const auto& tower : map->towers) {
        if (tower->spotFrame == &frame) return tower.get();
      }
      return nullptr;
    }

    // The release on a tower opens its menu; the item of that value buys a tier or upgrades.
    void towerAction(TDTower& tower, int value, int price) {
      click(tower.position);
      ASSERT_TRUE(map->contextMenu);
      ASSERT_EQ(map->contextMenu->tower, &tower);
      ASSERT_TRUE(waitMenuOpen());
      const std::optional<math::Vector2> at = menuItemAt(value);
      ASSERT_TRUE(at) << value;
      const int before = map->scoreKeeper().gold;
      click(*at);
      EXPECT_EQ(map->scoreKeeper().gold, before - price);
      spent += price;
      waitMenuGone();
    }

    // A press on the marker of the next wave calls it: a bonus for the time it saves, shown
    // where the press was.
    void callWaveEarly() {
      const int expected = static_cast<int>((map->waveHint().nextWaveTime - map->waves().clock()) * 2.0f);
      const int before = map->scoreKeeper().gold;
      const std::size_t icons = hud.floatingIcons().size();
      EXPECT_TRUE(callWave());
      EXPECT_EQ(map->scoreKeeper().gold, before + expected);
      EXPECT_GT(expected, 0);
      ASSERT_EQ(hud.floatingIcons().size(), icons + 1);
      EXPECT_EQ(hud.floatingIcons().back().text, L"+ " + std::to_wstring(expected));
      callIcons.push_back(icons);
    }

    // The fireball's button selects it, the press on the map casts it there.
    void castFireball(const TDUnit& target) {
      const int slot = hud.slotOfSpell(kMouseFireball);
      ASSERT_EQ(slot, 0);
      EXPECT_TRUE(selectSpell(kMouseFireball));
      const std::size_t played = recorded.sounds.played.size();
      click(target.position);
      EXPECT_EQ(map->selectedSpell, -1);
      EXPECT_EQ(hud.cooldownsStarted, casts + 1);
      ++casts;
      EXPECT_EQ(hud.cooldownLeft(slot), map->prototypes().find(kMouseFireballProto)->cooldown);
      const auto& sounds = recorded.sounds.played;
      EXPECT_NE(std::find(sounds.begin() + static_cast<std::ptrdiff_t>(played), sounds.end(), "spell0"), sounds.end());
      // Cooling down on game time: a frame takes a frame off.
      step();
      EXPECT_FLOAT_EQ(hud.cooldownLeft(slot), map->prototypes().find(kMouseFireballProto)->cooldown - kFrame * map->speed);
    }

    // A click on a button of the HUD's own.
    void pressOwnButton(const std::string& name) {
      const auto box = hud.buttonBox(name);
      ASSERT_TRUE(box) << name;
      EXPECT_EQ(hud.click(box->centreX(), box->centreY()), name);
      click(*box);
    }

    // The pause button holds the level: no game time passes, spells do not cool down and the
    // combo does not end, until the play button goes on. Then the in-game menu and back.
    void pauseAWhile() {
      pressOwnButton("pause_btn");
      EXPECT_EQ(map->speed, 0.0f);
      const float cooldown = hud.cooldownLeft(hud.slotOfSpell(kMouseFireball));
      const float clock = map->waves().clock();
      const float comboClock = map->scoreKeeper().comboClock;
      wait(120);
      EXPECT_EQ(hud.cooldownLeft(hud.slotOfSpell(kMouseFireball)), cooldown);
      EXPECT_EQ(map->waves().clock(), clock);
      EXPECT_EQ(map->scoreKeeper().comboClock, comboClock);
      pressOwnButton("play_btn");
      EXPECT_EQ(map->speed, 1.0f);

      // The options button opens the in-game menu, which alone answers while it is open.
      pressOwnButton("options_btn");
      EXPECT_EQ(map->state, TDMap::kIngameMenu);
      EXPECT_EQ(hud.topWindow(), "ingameMenu");
      EXPECT_FALSE(hud.buttonBox("pause_btn"));
      click(hud.slotBox(0));
      EXPECT_EQ(map->selectedSpell, -1);
      const auto resume = hud.buttonBox("resume");
      ASSERT_TRUE(resume);
      click(*resume);
      EXPECT_EQ(map->state, TDMap::kPlaying);
      EXPECT_TRUE(hud.windows().empty());
    }

    test::RecordingPorts& recorded;
    int spent = 0;
    int spentGems = 0;
    int casts = 0;
    std::vector<float> scaled;
    std::vector<std::size_t> iconsBefore;
    std::vector<std::size_t> callIcons;  // indices of the icons of waves called early
  };

  // The floating icons of a run, split into kills, incomes and wave calls, and the combo
  // bonus the kill times give.
  static void CountIcons(const Player& player, MouseOutcome& out) {
    const auto& icons = player.hud.floatingIcons();
    for (std::size_t i = 0; i < icons.size(); ++i) {
      const auto& icon = icons[i];
      if (icon.kind != 4) continue;
      const bool call = std::find(player.callIcons.begin(), player.callIcons.end(), i) != player.callIcons.end();
      if (icon.text.rfind(L"+ ", 0) == 0) {
        (call ? out.waveCallBonus : out.killIcons) += std::stoi(icon.text.substr(2));
      } else if (icon.text.rfind(L"+", 0) == 0) {
        out.incomeIcons += std::stoi(icon.text.substr(1));
      }
    }
    // How many kills (the "+ N" icons that were no wave calls) the first i icons show.
    std::vector<int> killsIn(icons.size() + 1, 0);
    for (std::size_t i = 0; i < icons.size(); ++i) {
      const auto& icon = icons[i];
      const bool call = std::find(player.callIcons.begin(), player.callIcons.end(), i) != player.callIcons.end();
      killsIn[i + 1] = killsIn[i] + (icon.kind == 4 && !call && icon.text.rfind(L"+ ", 0) == 0 ? 1 : 0);
    }
    // The combo rule: a tick per playing frame on scaled time ends a combo older than a
    // second; every kill after the tick continues the running combo.
    float clock = 0.0f;
    int count = 0;
    const std::size_t frames = player.scaled.size();
    for (std::size_t k = 0; k < frames; ++k) {
      clock += player.scaled[k];
      if (1.0f < clock) {
        out.comboBonus += ComboPay(count);
        count = 0;
        clock = 0.0f;
      }
      const std::size_t until = k + 1 < frames ? player.iconsBefore[k + 1] : icons.size();
      const int kills = killsIn[until] - killsIn[player.iconsBefore[k]];
      if (kills > 0) {
        count += kills;
        clock = 0.0f;
      }
    }
  }

  // A step of the script's plan, taken in order as soon as the gold pays for it.
  struct Action {
    enum Kind { kBuySpot, kBuild, kTier, kUpgrade, kCallWave, kPause, kFastForward } kind;
    int spot = -1;
    int prototype = 0;
  };

  // What an action costs by the sheets and the level file.
  static int PriceOf(Player& p, const Action& action) {
    TDMap& map = *p.map;
    switch (action.kind) {
      case Action::kBuySpot:
        return map.spots()[static_cast<std::size_t>(action.spot)]->costGold;
      case Action::kBuild:
        return static_cast<int>(map.prototypes().find(action.prototype)->cost);
      case Action::kTier:
      case Action::kUpgrade: {
        const TDTower* tower = p.towerOn(p.frameOf(action.spot));
        if (!tower) return 0;
        if (action.kind == Action::kTier) return static_cast<int>(tower->currentProto()->tierCost);
        const TDUnitProto* child = tower->baseProto->childByLevel(tower->levelid + 1);
        return child ? static_cast<int>(child->cost) : 0;
      }
      case Action::kCallWave:
      case Action::kPause:
      case Action::kFastForward:
        return 0;
    }
    return 0;
  }

  // Cannon and darts where the roads meet and where the straight walkers cross, bought with
  // the budget; then, as kills and wipes pay, two more darts (one on a spot for gems), the
  // first upgrades and a tier.
  static std::vector<Action> WinningPlan() {
    using A = Action;
    return {
        {A::kBuySpot, 2},      {A::kBuild, 2, kMouseCannon},
        {A::kBuild, 7, kMouseDart}, {A::kBuild, 4, kMouseDart},
        {A::kBuySpot, 6},      {A::kBuild, 6, kMouseDart},
        {A::kCallWave},        {A::kBuild, 8, kMouseDart},
        {A::kBuySpot, 3},      {A::kBuild, 3, kMouseDart},
        {A::kUpgrade, 7},      {A::kUpgrade, 6},
        {A::kTier, 2},         {A::kPause},
        {A::kFastForward},
    };
  }

  // What the player does once the level is won.
  enum class AfterWin { kRestart, kNextLevel };

  // The level played by the script to its end. Without `fight` no spell is cast and the
  // level's pre-built towers go.
  MouseOutcome Play(const std::wstring& profileName, const std::vector<Action>& plan, bool fight = true,
               AfterWin afterWin = AfterWin::kRestart) {
    // Every run starts from a profile of its own: nothing bought, no records.
    file::Profiles::Instance()->SelectProfile(profileName);
    test::RecordingPorts recorded;
    Player p(recorded);
    TDMap& map = *p.map;
    EXPECT_EQ(map.loadLevel(), QS_OK) << system.debugOutput;
    if (!fight) map.towers.clear();  // nothing refers to them before the first frame
    // The fireball is this level's spell (its record, made at the start, already counts for
    // the unlocks).
    EXPECT_EQ(p.hud.spellButtonCount(), 1);
    p.pressUnlockOk();

    MouseOutcome out;
    out.startGold = map.scoreKeeper().gold;
    EXPECT_EQ(out.startGold, 400);

    std::size_t next = 0;
    int gemsClicked = 0;
    while (map.state == TDMap::kPlaying && p.frames < kMouseFrameLimit) {
      if (next < plan.size() && map.scoreKeeper().gold >= PriceOf(p, plan[next]) &&
          (plan[next].kind != Action::kCallWave || map.waveHint().showsMarkers())) {
        const Action& action = plan[next++];
        switch (action.kind) {
          case Action::kBuySpot:
            p.buySpot(action.spot);
            break;
          case Action::kBuild:
            p.build(action.spot, action.prototype);
            break;
          case Action::kTier:
          case Action::kUpgrade:
            if (TDTower* tower = p.towerOn(p.frameOf(action.spot))) {
              const int price = PriceOf(p, action);
              const int tier = tower->tier;
              const int level = tower->levelid;
              p.towerAction(*tower, action.kind == Action::kTier ? 1 : level + 1, price);
              EXPECT_EQ(tower->tier, action.kind == Action::kTier ? tier + 1 : 0);
              EXPECT_EQ(tower->levelid, action.kind == Action::kTier ? level : level + 1);
            } else {
              ADD_FAILURE() << "no tower on spot " << action.spot;
            }
            break;
          case Action::kCallWave:
            p.callWaveEarly();
            break;
          case Action::kPause:
            p.pauseAWhile();
            break;
          case Action::kFastForward:
            p.pressOwnButton("speed_btn");
            EXPECT_EQ(map.speed, 2.0f);
            // The lit twin now answers there, and it does nothing.
            p.pressOwnButton("speed_btn_ac");
            EXPECT_EQ(map.speed, 2.0f);
            break;
        }
        continue;
      }
      // The fireball goes into every crowd it is ready for.
      if (fight && p.hud.cooldownLeft(p.hud.slotOfSpell(kMouseFireball)) == 0.0f) {
        if (const TDUnit* target = p.crowd()) {
          p.castFireball(*target);
          continue;
        }
      }
      if (gemsClicked == 0) {
        const int gems = map.scoreKeeper().gems;
        // A click a little off the gem still takes it.
        if (const TDTowerSpecial* gem = p.clickGem(3, -3)) {
          EXPECT_EQ(gem->state, TDTowerSpecial::kCollected);
          EXPECT_EQ(map.scoreKeeper().gems, gems + 1);
          ++gemsClicked;
          continue;
        }
      }
      p.step();
    }
    EXPECT_EQ(next, plan.size());
    EXPECT_EQ(p.casts > 0, fight);

    out.state = map.state;
    out.frames = p.frames;
    out.gold = map.scoreKeeper().gold;
    out.spent = p.spent;
    CountIcons(p, out);
    for (const auto& wave : map.waves().waves()) {
      bool wiped = !wave->entries.empty();
      for (const auto& entry : wave->entries) {
        ++out.units;
        out.kills += entry->state == TDSpawnEntry::kKilled ? 1 : 0;
        out.escaped += entry->state == TDSpawnEntry::kEscaped ? 1 : 0;
        wiped = wiped && entry->state == TDSpawnEntry::kKilled;
      }
      out.wipeAwards += wiped ? wave->wipeAward : 0;
    }
    out.lives = map.lives;
    const auto& events = p.recorded.tutorial.events;
    out.gemsDropped = static_cast<int>(std::count(events.begin(), events.end(), std::string("gem_dropped")));
    out.gemsClicked = gemsClicked;
    out.gemsTakenAlone =
        static_cast<int>(std::count(events.begin(), events.end(), std::string("gem_collected"))) - gemsClicked;
    out.gemsSpent = p.spentGems;
    out.gemsCollected = map.scoreKeeper().gemsCollected;
    out.profileGems = map.profile().getGems();
    out.keeperGems = map.scoreKeeper().gems;
    out.towers = static_cast<int>(map.towers.size());
    if (auto record = map.profile().getLevelRecord(kEpisode, kLevel)) out.saved = *record;
    out.hudCalls = p.hud.calls;

    // The outcome the result window saved.
    EXPECT_EQ(p.hud.results.size(), 1u);
    if (!p.hud.results.empty()) {
      const TDMap::Outcome& result = p.hud.results.front();
      EXPECT_EQ(result.record.kills, map.scoreKeeper().killScore);
      EXPECT_TRUE(result.hadRecord);  // the level start made an empty one
    }

    if (map.state == TDMap::kWon && afterWin == AfterWin::kNextLevel) {
      // The shop's "next" starts the episode's following level, which opens the message of
      // what it unlocks. (A next level without a file is the state tests' case.)
      const auto done = p.hud.buttonBox("done");
      EXPECT_TRUE(done);
      if (done) p.click(*done);
      EXPECT_EQ(map.state, TDMap::kShop);
      EXPECT_EQ(p.hud.topWindow(), "shop");
      const auto next = p.hud.buttonBox("return_ac");
      EXPECT_TRUE(next);
      if (next) p.click(*next);
      EXPECT_EQ(map.episodeIndex, kEpisode);
      EXPECT_EQ(map.levelIndex, kLevel + 1);
      EXPECT_EQ(map.levelPath, L"td/level_01_03.xml");
      EXPECT_EQ(map.state, TDMap::kUnlockMessage);
      EXPECT_EQ(p.hud.topWindow(), "unlock");
      // Progress counts the level started, on top of the one won.
      EXPECT_NE(map.profile().getLevelRecord(kEpisode, kLevel + 1), nullptr);
      EXPECT_NE(map.profile().getLevelRecord(kEpisode, kLevel), nullptr);
      EXPECT_EQ(map.profile().getHighestLevel(), std::make_pair(kEpisode, kLevel + 1));
      EXPECT_EQ(system.debugOutput.find("the level cannot start"), std::string::npos);
      p.pressUnlockOk();
      EXPECT_EQ(map.state, TDMap::kPlaying);
      EXPECT_TRUE(map.towers.empty());
    } else if (map.state == TDMap::kWon) {
      // Restarting from the result window keeps the bought spot: it is the profile's.
      const auto restart = p.hud.buttonBox("restart");
      EXPECT_TRUE(restart);
      if (restart) p.click(*restart);
      p.pressUnlockOk();
      EXPECT_TRUE(map.towers.empty());
      EXPECT_EQ(map.scoreKeeper().gold, out.startGold);
      EXPECT_TRUE(map.spots()[2]->bought);
      EXPECT_EQ(p.frameOf(2).image, map.spotLayer()->spotImage(0));
      EXPECT_TRUE(map.profile().isSpotOwned(L"#2", kEpisode, kLevel));
      EXPECT_FALSE(map.profile().isSpotOwned(L"#2", kLevel, kEpisode));
      // Its release now opens the build menu at once.
      p.clickSpot(p.frameOf(2));
      EXPECT_TRUE(map.contextMenu && map.contextMenu->kind == TDContextMenu::kBuildMenu);
    } else if (map.state == TDMap::kLost) {
      // "done" on the result leads to the shop, which offers the restart.
      const auto done = p.hud.buttonBox("done");
      EXPECT_TRUE(done);
      if (done) p.click(*done);
      EXPECT_EQ(map.state, TDMap::kShop);
      EXPECT_EQ(p.hud.calls.back(), "shop1");
      EXPECT_EQ(p.hud.windows().size(), 1u);
      EXPECT_EQ(p.hud.topWindow(), "shop");
      EXPECT_TRUE(p.hud.buttonBox("return_ac"));
    }
    return out;
  }
};

TEST_F(TDPlayedLevelTest, TheLevelPlayedWithTheMouseIsWonAndEveryCoinIsAccountedFor) {
  const std::vector<Action> plan = WinningPlan();
  const MouseOutcome out = Play(L"first", plan);
  SCOPED_TRACE(out.summary());
  RecordProperty("outcome", out.summary());
  EXPECT_EQ(out.state, TDMap::kWon);
  EXPECT_LT(out.frames, kMouseFrameLimit);
  EXPECT_EQ(out.kills + out.escaped, out.units);
  EXPECT_GT(out.kills, 4 * out.escaped);

  // Gold: the budget, what the player saw paid and what the sheets charge.
  EXPECT_EQ(out.gold, out.startGold + out.killIcons + out.comboBonus + out.waveCallBonus + out.wipeAwards +
                          out.incomeIcons - out.spent);
  EXPECT_GT(out.comboBonus, 0);
  EXPECT_GT(out.wipeAwards, 0);

  // The record: stars by the lives kept, the score of kills and lives, the mode played.
  const float kept = out.lives / static_cast<float>(kStartLives);
  const int stars = kept == 1.0f ? 3 : kept >= 0.5f ? 2 : kept > 0.0f ? 1 : 0;
  const int healthBonus = static_cast<int>(out.lives * 100.0f);
  EXPECT_EQ(out.saved.stars, stars);
  EXPECT_EQ(out.saved.healthBonus, healthBonus);
  EXPECT_EQ(out.saved.high, out.killIcons + healthBonus);
  EXPECT_EQ(out.saved.kills, out.killIcons);
  EXPECT_EQ(out.saved.combo, out.comboBonus);
  EXPECT_EQ(out.saved.mode, 0);

  // Gems: one clicked, the others collected by themselves or at the end; the profile agrees.
  EXPECT_EQ(out.gemsClicked, 1);
  EXPECT_GE(out.gemsTakenAlone, 1);
  EXPECT_GE(out.gemsDropped, out.gemsClicked + out.gemsTakenAlone);
  EXPECT_EQ(out.gemsCollected, out.gemsDropped);
  EXPECT_GT(out.gemsSpent, 0);
  EXPECT_EQ(out.keeperGems, 100 + out.gemsDropped - out.gemsSpent);
  EXPECT_EQ(out.profileGems, out.keeperGems);

  // The same script on a fresh profile plays the same level.
  const MouseOutcome again = Play(L"second", plan);
  EXPECT_TRUE(again == out) << again.summary();
}

// Winning a level and pressing the shop's "next" starts the episode's following level, with
// its record and its unlock message; the checks are in Play.
TEST_F(TDPlayedLevelTest, NextAfterAWonLevelStartsTheFollowingLevel) {
  const MouseOutcome out = Play(L"next", WinningPlan(), true, AfterWin::kNextLevel);
  EXPECT_EQ(out.state, TDMap::kWon) << out.summary();
}

TEST_F(TDPlayedLevelTest, WithoutTowersTheLevelIsLostAndRecordedWithoutStars) {
  const MouseOutcome out = Play(L"idle", {}, false);
  SCOPED_TRACE(out.summary());
  RecordProperty("outcome", out.summary());
  EXPECT_EQ(out.state, TDMap::kLost);
  EXPECT_EQ(out.lives, 0.0f);
  EXPECT_EQ(out.kills, 0);
  EXPECT_GT(out.escaped, 0);
  EXPECT_EQ(out.gold, out.startGold);
  EXPECT_EQ(std::count(out.hudCalls.begin(), out.hudCalls.end(), "lost"), 1);
  EXPECT_EQ(std::count(out.hudCalls.begin(), out.hudCalls.end(), "won"), 0);
  EXPECT_EQ(out.saved.stars, 0);
  EXPECT_EQ(out.saved.kills, 0);
  EXPECT_EQ(out.saved.healthBonus, 0);
  EXPECT_EQ(out.saved.high, 0);
}

// A spot's bonus icon is no spot: a click on it opens no menu of its own, and once a tower
// stands on the spot the click is the tower's.
TEST_F(TDPlayedLevelTest, BonusIconsOpenNoMenuOfTheirOwn) {
  test::RecordingPorts recorded;
  test::MousePlayer player(kEpisode, kLevel, recorded.ports());
  ASSERT_TRUE(player.start());
  TDMap& map = *player.map;
  // The icon closest to the centre of its spot: within a tower's reach.
  const TDFrameEntry* icon = nullptr;
  TDSpotFrame* spot = nullptr;
  float nearest = 0.0f;
  auto centre = [](const TDFrameEntry& f) {
    return math::Vector2{static_cast<float>(f.rect.x + f.rect.width / 2), static_cast<float>(f.rect.y + f.rect.height / 2)};
  };
  for (const auto& frame : map.spotLayer()->frames()) {
    if (!frame->spot) continue;
    for (const TDFrameEntry* i : frame->spot->icons) {
      if (i->rect.width <= 0 || i->rect.height <= 0) continue;
      const math::Vector2 a = centre(*i), b = centre(*frame);
      const float d = distance(a.x, a.y, b.x, b.y);
      if (!icon || d < nearest) icon = i, spot = frame.get(), nearest = d;
    }
  }
  ASSERT_NE(icon, nullptr) << "the level shows no bonus icon";
  // The icon's top edge, nearest the spot.
  const int x = icon->rect.x + icon->rect.width / 2, y = icon->rect.y + 1;
  ASSERT_EQ(map.spotLayer()->frameAt(x, y), icon);

  player.click(x, y);
  EXPECT_EQ(map.contextMenu, nullptr);

  const TDUnitProto* dart = map.prototypes().find(10000);
  ASSERT_NE(dart, nullptr);
  map.scoreKeeper().addGold(1000);
  TDTower* tower = map.buildTower(*dart, *spot);
  ASSERT_NE(tower, nullptr);
  ASSERT_EQ(map.findTowerAt(static_cast<float>(x), static_cast<float>(y)), tower) << nearest;
  player.click(x, y);
  ASSERT_NE(map.contextMenu, nullptr);
  EXPECT_EQ(map.contextMenu->tower, tower);
}

}  // namespace
