// The game end to end through its real window: SDL events into the real Game on the GL device
// (SDL's offscreen driver), fixed frame time, a temporary per-user folder. A profile that asks
// for a window on a 720-row screen starts fullscreen with side bars, so every click goes
// through the letterboxed coordinate mapping.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Core/Math/Vector2.h"
#include "Framework/App/GameWindow.h"
#include "Src/td/Game.h"
#include "Src/td/GameWindow.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/level/ringmenu/TDContextMenuItem.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaves.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDButton.h"
#include "Src/td/hud/HUDSpellButton.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/ReferenceImage.h"
#include "tests/td/e2e/GameDriver.h"

namespace {


// A frame halved in both directions (2 x 2 averages): small committed references, and a
// comparison that forgives single-pixel filtering differences.
std::vector<std::uint32_t> Half(const std::vector<std::uint32_t>& pixels, int w, int h) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w / 2) * static_cast<std::size_t>(h / 2));
  for (int y = 0; y < h / 2; ++y) {
    for (int x = 0; x < w / 2; ++x) {
      std::uint32_t sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const std::uint32_t p = pixels[static_cast<std::size_t>(2 * y + dy) * static_cast<std::size_t>(w) +
                                         static_cast<std::size_t>(2 * x + dx)];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 255u;
        }
      }
      std::uint32_t v = 0;
      for (int c = 0; c < 4; ++c) v |= ((sum[c] / 4) & 255u) << (8 * c);
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w / 2) + static_cast<std::size_t>(x)] = v;
    }
  }
  return out;
}

class GameE2eTest : public ::testing::Test {
 protected:
  // The game on a monitor of that size; the profile asks for a window unless `fullscreen`.
  void Start(int width = 1280, int height = 720, bool fullscreen = false) {
    e2e::GameDriver::Options options;
    options.monitorWidth = width;
    options.monitorHeight = height;
    options.fullscreenValue = fullscreen ? 1 : 0;
    ASSERT_TRUE(driver.Start(options)) << driver.error;
    ASSERT_TRUE(driver.ReachLevel(0, 0));
  }

  // How many of a grid of design points show the loading picture in `frame` (the share, 0..1).
  double LoadingPictureShare(const std::vector<std::uint32_t>& frame) {
    std::vector<std::uint32_t> picture;
    std::uint32_t pw = 0, ph = 0;
    if (!test::ReadPng(std::string(TD_CONTENT_DIR) + "/td/data/loading.png", picture, pw, ph) || pw != 1024 ||
        ph != 768) {
      ADD_FAILURE() << "no loading picture";
      return 0.0;
    }
    int samples = 0, matching = 0;
    for (int y = 8; y < 768; y += 16) {
      for (int x = 8; x < 1024; x += 16) {
        const math::Vector2 w = driver.ToWindow(x + 0.5f, y + 0.5f);
        const std::uint32_t got = At(frame, static_cast<int>(w.x), static_cast<int>(w.y)) | 0xFF000000u;
        const std::uint32_t want = picture[static_cast<std::size_t>(y) * 1024u + static_cast<std::size_t>(x)] | 0xFF000000u;
        ++samples;
        matching += gputest::ChannelDistance(got, want) <= 24;
      }
    }
    return static_cast<double>(matching) / samples;
  }

  TDMap& map() { return driver.map(); }
  int gold() { return map().scoreKeeper().gold; }
  std::uint32_t At(const std::vector<std::uint32_t>& frame, int x, int y) const {
    return frame[static_cast<std::size_t>(y) * static_cast<std::size_t>(driver.width()) + static_cast<std::size_t>(x)];
  }

  void Click(const math::Vector2& at) { driver.ClickDesign(at.x, at.y); }

  // "ok" of the unlock message the level start opens (when it opens one), once per thing it
  // presents.
  void CloseUnlockMessage() {
    for (int i = 0; i < 10 && map().state == TDMap::kUnlockMessage; ++i) {
      ASSERT_TRUE(driver.StepUntil([&] { return driver.hud().topWindow() != nullptr; }, 10));
      TDButtonFrame* ok = driver.hud().topWindow()->findButton(L"ok");
      ASSERT_NE(ok, nullptr);
      Click({ok->rect.x + ok->rect.width / 2.0f, ok->rect.y + ok->rect.height / 2.0f});
    }
    ASSERT_EQ(map().state, TDMap::kPlaying);
  }


  bool PressMenuItem(int value) { return driver.PressMenuItem(value); }
  TDTower* BuildOn(TDSpotFrame& frame, int wish = -1) { return driver.BuildOn(frame, wish); }
  TDTower* TowerOn(const TDSpotFrame& frame) { return driver.TowerOn(frame); }

  // A unit with others near it, off towers and spots; null when there is none.
  const TDUnit* Crowd() {
    for (const auto& unit : map().waves().units()) {
      const float x = unit->position.x, y = unit->position.y;
      if (!unit->active || map().findTowerAt(x, y) || y < 80.0f || y > 680.0f) continue;
      if (map().spotLayer()->frameAt(static_cast<int>(x), static_cast<int>(y))) continue;
      near.clear();
      map().waves().unitsInRadius(x, y, 200.0f, near);
      if (near.size() >= 2) return unit.get();
    }
    return nullptr;
  }

  // A press on the marker of the next wave calls it early.
  bool CallWave() {
    const TDFrameEntry& marker = *map().waveHint().frames().front();
    const int l = marker.rect.x, w = marker.rect.width;
    driver.ClickDesign(static_cast<float>(l > 512 ? l - std::max(1, w / 2) : l + w / 2),
                       static_cast<float>(marker.rect.y));
    return !map().waveHint().showsMarkers();
  }

  e2e::GameDriver driver;
  std::vector<TDUnit*> near;
};

// A window does not fit 720 rows: fullscreen, the design frame between the side pictures.
// The first presented frame is the loading picture; after the unlock message the level.
TEST_F(GameE2eTest, TheLoadingPictureComesFirstThenTheLevelBetweenTheSidePictures) {
  Start();
  EXPECT_FALSE(driver.game().GetWindow()->IsWindowed());
  ASSERT_EQ(driver.width(), 1280);
  ASSERT_EQ(driver.height(), 720);
  EXPECT_TRUE(driver.game().BarsOn());
  EXPECT_TRUE(driver.game().SideBars());

  const std::vector<std::uint32_t>& first = driver.loadingFrame();
  ASSERT_FALSE(first.empty());
  driver.SavePng("e2e_loading", first);
  EXPECT_GE(LoadingPictureShare(first), 0.95);
  EXPECT_EQ(At(first, 10, 360) & 0xFFFFFFu, 0u) << "the bars of the loading frame are black";

  driver.Step(2);
  CloseUnlockMessage();
  driver.Step(2);
  const std::vector<std::uint32_t> frame = driver.ReadBack();
  driver.SavePng("e2e_after_unlock", frame);
  EXPECT_TRUE(test::MatchesReference("e2e_after_unlock", Half(frame, driver.width(), driver.height()),
                                     static_cast<std::uint32_t>(driver.width() / 2),
                                     static_cast<std::uint32_t>(driver.height() / 2), {24, 0.02}));
  EXPECT_NE(At(frame, 10, 360) & 0xFFFFFFu, 0u) << "the bars show the side pictures";
}

// 1920 x 1080 fullscreen: drawn off-screen and blitted 1.40625 times larger between side bars
// of 240 pixels, which show the side pictures scaled alike, each against its edge of the
// picture, their pennants whole; the loading picture is blitted like the frames.
TEST_F(GameE2eTest, OnAFullHdScreenTheSidePicturesFillTheBarsAtTheFramesScale) {
  Start(1920, 1080, true);
  ASSERT_EQ(driver.width(), 1920);
  ASSERT_EQ(driver.height(), 1080);
  ASSERT_TRUE(driver.game().SideBars());
  EXPECT_NE(driver.game().GetOffscreenTarget(), nullptr);
  EXPECT_GE(LoadingPictureShare(driver.loadingFrame()), 0.95);

  driver.Step(3);
  const std::vector<std::uint32_t> frame = driver.ReadBack();
  driver.SavePng("e2e_fullhd", frame);
  const float s = 1080.0f / 768.0f;
  for (const char* side : {"l", "r"}) {
    SCOPED_TRACE(side);
    std::vector<std::uint32_t> picture;
    std::uint32_t pw = 0, ph = 0;
    ASSERT_TRUE(test::ReadPng(std::string(TD_CONTENT_DIR) + "/td/data/sides/" + side + ".png", picture, pw, ph));
    ASSERT_EQ(ph, 768u);
    const bool left = side[0] == 'l';
    int samples = 0, matching = 0;
    for (int y = 5; y < 1080; y += 23) {
      for (int dx = 3; dx < 240; dx += 17) {
        // Window column, and the picture's column: the left picture ends at x 240, the right
        // one starts at 1680.
        const int x = left ? 240 - dx : 1680 + dx;
        const int px = left ? static_cast<int>(pw) - static_cast<int>(std::ceil(dx / s)) : static_cast<int>(dx / s);
        const int py = static_cast<int>(y / s);
        const std::uint32_t want = picture[static_cast<std::size_t>(py) * pw + static_cast<std::size_t>(px)] | 0xFF000000u;
        ++samples;
        matching += gputest::ChannelDistance(At(frame, x, y) | 0xFF000000u, want) <= 40;
      }
    }
    EXPECT_GE(matching, samples * 9 / 10) << matching << " of " << samples;

    // The pennant is whole on the screen: as many of its red pixels as the picture holds,
    // scaled, and none at the screen's edge.
    auto pennant = [](std::uint32_t p) { return gputest::ChannelDistance(p | 0xFF000000u, 0xFFD23C32u) <= 30; };
    const double inPicture = static_cast<double>(std::count_if(picture.begin(), picture.end(), pennant));
    ASSERT_GT(inPicture, 500.0);
    int shown = 0, atEdge = 0;
    for (int y = 0; y < 1080; ++y) {
      for (int dx = 0; dx < 240; ++dx) {
        if (!pennant(At(frame, left ? dx : 1919 - dx, y))) continue;
        ++shown;
        atEdge += dx < 4;
      }
    }
    EXPECT_EQ(atEdge, 0);
    EXPECT_NEAR(shown / (inPicture * s * s), 1.0, 0.1);
  }
}

// The first level played with the mouse as the reference player plays it (towers on the spots
// nearest the roads, darts and cannons in turn, upgrades whenever they are paid for, spells
// into crowds) at the fast speed, with a spot bought, a wave called early, a tower sold and a
// gem clicked on the way; won, and the record and the gems are in the profile file.
TEST_F(GameE2eTest, TheFirstLevelIsWonWithTheMouseAndTheRecordSaved) {
  Start();
  // The fireball comes with the second level: a player who reached it plays the first again.
  map().profile().ensureLevelRecord(0, 1);
  ASSERT_EQ(map().restartLevel(), QS_OK);
  CloseUnlockMessage();
  // The HUD's own fast-speed button.
  {
    TDButtonFrame* fast = driver.hud().findButton(L"speed_btn");
    ASSERT_NE(fast, nullptr);
    driver.ClickDesign(fast->rect.x + fast->rect.width / 2.0f, fast->rect.y + fast->rect.height / 2.0f);
    EXPECT_EQ(map().speed, 2.0f);
  }

  // Spots by how much road lies within a dart's reach, then by the nearest road.
  std::vector<TDSpotFrame*> spots = driver.SpotsByRoad();
  ASSERT_FALSE(spots.empty());
  auto usable = [&](const TDSpotFrame* f) {
    return f->active && !TowerOn(*f) && (f->spot->bought || f->spot->costGems <= map().scoreKeeper().gems);
  };

  // The best spot's first tower is taken back at once, for the sell ratio of its price.
  bool sold = false;
  for (TDSpotFrame* f : spots) {
    if (!usable(f)) continue;
    TDTower* tower = BuildOn(*f, 10000);
    ASSERT_NE(tower, nullptr);
    const int before = gold();
    const int refund = static_cast<int>(std::floor(map().sellRatio * tower->currentProto()->cost));
    Click(tower->position);
    ASSERT_TRUE(PressMenuItem(0));
    EXPECT_EQ(TowerOn(*f), nullptr);
    EXPECT_GE(gold(), before + refund);
    EXPECT_GT(refund, 0);
    sold = true;
    break;
  }

  int spotsBought = 0, built = 0, upgrades = 0, casts = 0, gemsClicked = 0, gemsSpent = 0;
  bool calledEarly = false, firstWave = false;
  int frames = 0;
  const int kLimit = 60 * 60 * 6;
  while (map().state == TDMap::kPlaying && frames < kLimit) {
    if (!calledEarly && map().waveHint().showsMarkers() && map().waves().clock() > 1.0f) {
      const int before = gold();
      calledEarly = CallWave();
      EXPECT_TRUE(calledEarly);
      EXPECT_GT(gold(), before) << "calling early pays";
      continue;
    }
    if (!firstWave && map().waves().units().size() >= 3) {
      firstWave = true;
      driver.Step(2);
      const std::vector<std::uint32_t> frame = driver.ReadBack();
      driver.SavePng("e2e_first_wave", frame);
      // A seeded simulation at a fixed step gives the same frame on every run; the tolerance
      // is the rasteriser's rounding, so that a missing HUD element or unit fails.
      EXPECT_TRUE(test::MatchesReference("e2e_first_wave", Half(frame, driver.width(), driver.height()),
                                         static_cast<std::uint32_t>(driver.width() / 2),
                                         static_cast<std::uint32_t>(driver.height() / 2), {16, 0.0002}));
    }
    // Every ready spell from its button into a crowd.
    for (int slot = 0; slot < driver.hud().spellButtonCount(); ++slot) {
      if (driver.hud().spellButton(slot)->remaining() > 0.0f) continue;
      const TDUnit* target = Crowd();
      if (!target) break;
      const math::Vector2 aim = target->position;
      driver.ClickDesign(driver.hud().spellButtonX(slot), driver.hud().spellButtonY(slot));
      if (map().selectedSpell != slot) continue;
      Click(aim);
      casts += driver.hud().spellButton(slot)->remaining() > 0.0f ? 1 : 0;
    }
    // A lying gem clicked.
    if (gemsClicked == 0) {
      for (const auto& pickup : map().pickups) {
        if (pickup->state != TDTowerSpecial::kLying) continue;
        const int x = static_cast<int>(pickup->position.x), y = static_cast<int>(pickup->position.y);
        // Not where the press would be a wave's marker, a spot, a tower or a unit.
        if (map().waveHint().hitTest(x, y) || map().spotLayer()->frameAt(x, y) ||
            map().findTowerAt(pickup->position.x, pickup->position.y) ||
            map().waves().unitAt(pickup->position.x, pickup->position.y)) {
          continue;
        }
        const int gems = map().scoreKeeper().gems;
        driver.ClickDesign(static_cast<float>(x), static_cast<float>(y));
        EXPECT_EQ(pickup->state, TDTowerSpecial::kCollected);
        EXPECT_EQ(map().scoreKeeper().gems, gems + 1);
        ++gemsClicked;
        break;
      }
    }
    // Three towers first; then upgrades whenever paid for, a new tower once none is left.
    TDSpotFrame* next = nullptr;
    for (TDSpotFrame* f : spots) {
      if (usable(f)) {
        next = f;
        break;
      }
    }
    bool upgrading = false;
    if (built >= 3 || !next) {
      for (const auto& tower : map().towers) {
        const auto [value, price] = driver.NextStep(*tower);
        if (value < 0) continue;
        upgrading = true;
        if (gold() >= price) {
          const int spent = map().scoreKeeper().goldSpent;
          const int tier = tower->tier, level = tower->levelid;
          TDTower& upgraded = *tower;
          Click(upgraded.position);
          // A press the closing menu missed (its tower under a passing unit) buys nothing.
          if (PressMenuItem(value) && (upgraded.tier != tier || upgraded.levelid != level)) {
            // Kills may pay while the menu opens; the spending is the price.
            EXPECT_EQ(map().scoreKeeper().goldSpent - spent, price);
            ++upgrades;
          }
        }
        break;
      }
    }
    if (!upgrading && next) {
      const bool boughtBefore = next->spot->bought;
      const TDUnitProto* cheapest = map().prototypes().find(built % 3 == 1 ? 20000 : 10000);
      const int price = (cheapest ? static_cast<int>(cheapest->cost) : 0) + (boughtBefore ? 0 : next->spot->costGold);
      if (gold() >= price) {
        if (BuildOn(*next, built % 3 == 1 ? 20000 : 10000)) ++built;
        spotsBought += !boughtBefore && next->spot->bought ? 1 : 0;
        gemsSpent += !boughtBefore && next->spot->bought ? next->spot->costGems : 0;
      }
    }
    driver.Advance(10);
    frames += 10;
  }
  driver.Step(3);
  driver.SavePng("e2e_won", driver.ReadBack());
  EXPECT_TRUE(firstWave) << "never three units on the map at once: the first wave's frame was not compared";
  ASSERT_EQ(map().state, TDMap::kWon) << "after " << frames << " frames, lives " << map().lives << ", towers "
                                      << built << ", upgrades " << upgrades;
  EXPECT_GE(spotsBought, 1);
  EXPECT_GE(upgrades, 1);
  EXPECT_TRUE(calledEarly);
  EXPECT_GE(casts, 1);
  EXPECT_TRUE(sold);
  EXPECT_EQ(gemsClicked, 1);

  // The record (stars, high score, mode) and the gems are in the profile file.
  tinyxml2::XMLDocument profiles;
  ASSERT_EQ(profiles.LoadFile((driver.userFolder() + "/profiles.xml").c_str()), tinyxml2::XML_SUCCESS);
  bool record = false;
  int savedGems = -1;
  std::vector<const tinyxml2::XMLElement*> stack{profiles.RootElement()};
  while (!stack.empty()) {
    const tinyxml2::XMLElement* e = stack.back();
    stack.pop_back();
    if (!e) continue;
    if (e->IntAttribute("stars") >= 1 && e->IntAttribute("high") > 0 && e->Attribute("mode")) record = true;
    if (std::string(e->Name()) == "gems") savedGems = e->IntAttribute("amount", -1);
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) stack.push_back(c);
  }
  EXPECT_TRUE(record) << "no level record with stars, a high score and a mode";
  // The start gems and the one clicked, less the spots bought with gems.
  EXPECT_GE(savedGems, 100 + gemsClicked - gemsSpent) << gemsSpent << " gems spent on spots";
}

TEST_F(GameE2eTest, WithoutTowersTheLevelIsLostAndRestarts) {
  Start();
  CloseUnlockMessage();
  // The level's own tower is sold first.
  ASSERT_FALSE(map().towers.empty()) << "the level has a tower of its own";
  while (!map().towers.empty()) {
    TDTower* tower = map().towers.front().get();
    Click(tower->position);
    ASSERT_TRUE(PressMenuItem(0));
  }
  int frames = 0;
  while (map().state == TDMap::kPlaying && frames < 60 * 60 * 8) {
    driver.Advance(60);
    frames += 60;
  }
  ASSERT_EQ(map().state, TDMap::kLost) << "time " << map().gameTime << " speed " << map().speed << " lives "
                                       << map().lives << " units " << map().waves().units().size();
  driver.Step(10);
  driver.SavePng("e2e_lost", driver.ReadBack());
  HUDWindow* result = driver.hud().topWindow();
  ASSERT_NE(result, nullptr);
  TDButtonFrame* restart = result->findButton(L"restart");
  ASSERT_NE(restart, nullptr);
  driver.ClickDesign(restart->rect.x + restart->rect.width / 2.0f, restart->rect.y + restart->rect.height / 2.0f);
  driver.Step(2);
  CloseUnlockMessage();
  EXPECT_EQ(map().state, TDMap::kPlaying);
  EXPECT_EQ(map().lives, map().livesAtStart);
  EXPECT_EQ(map().waves().units().size(), 0u);
}

}  // namespace
