// The episode and level selections over layouts written by the test: what each plate shows
// for the profile's records, the hit boxes, the mode tabs, the lock of the second episode and
// the layers they leave in the board's tree.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Render/Image.h"
#include "Framework/Layer/Layer.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/hud/select/HUDEpisodeSelect.h"
#include "Src/td/hud/select/HUDLevelSelect.h"
#include "tests/td/hud/ScreenFixture.h"

namespace test {
namespace {

// A record with a fixed 10 kills; only the stars and the mode change.
TDLevelResult Result(int stars, int mode = 0) {
  TDLevelResult r;
  r.stars = stars;
  r.mode = mode;
  r.kills = 10;
  return r;
}

class SelectTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Four plate faces stand 130 apart from x 77, so the same step places the plates in their
    // rows. The tab and text frames place the mode tabs and the title.
    PutFolder("td/level_select", {
                                     {"background", 0, 0, 1024, 768, 0},
                                     {"plate/super", 77, 188, 110, 110, 1},
                                     {"plate/complete", 207, 188, 110, 110, 2},
                                     {"plate/incomplete", 337, 188, 110, 110, 3},
                                     {"plate/locked", 467, 188, 110, 110, 4},
                                     {"stars_plate/plate", 82, 282, 100, 32, 5},
                                     {"stars_plate/star", 82, 282, 32, 32, 6},
                                     {"tabs/up_button_ac", 248, 118, 176, 56, 7},
                                     {"tabs/up_button_in", 248, 118, 176, 56, 8},
                                     {"text/episode", 162, 10, 700, 90, 9},
                                     {"text/gems", 906, 30, 110, 60, 10},
                                     {"button/back", 40, 690, 170, 60, 11},
                                     {"button/upgrade", 814, 690, 170, 60, 12},
                                 });
    // Two thumbnails side by side, each 297 wide, and a lock picture for the second.
    PutFolder("td/episode_select", {
                                       {"background", 0, 0, 1024, 768, 0},
                                       {"plate_thumbs/e1", 243, 204, 297, 300, 1},
                                       {"plate_thumbs/e2", 540, 204, 297, 300, 2},
                                       {"plate_thumbs/e2_lock", 628, 284, 120, 140, 3},
                                       {"text/campaign", 212, 14, 600, 90, 4},
                                       {"text/gems", 906, 30, 110, 60, 5},
                                       {"button/back", 40, 690, 170, 60, 6},
                                   });
    // Every level of both episodes gets a file, since a level without its file shows locked.
    for (int episode = 0; episode < 2; ++episode) {
      for (int level = 0; level < 20; ++level) PutLevelFile(episode, level);
    }
    // Only the sounds port is filled, so music and click sounds are recorded.
    TDPorts ports;
    ports.sounds = &sounds;
    map = std::make_unique<TDMap>(ports);
    // The windows hang their layers on this root, so the tests can count and check them.
    board.rootLayer = &root;
  }
  void TearDown() override {
    map.reset();
    ScreenTest::TearDown();
  }
  void PutLevelFile(int episode, int level) {
    // An empty map document at the controller's own path for that level is enough to count as
    // present.
    Put(base::WideToUtf8(TDMap::levelFile(episode, level)), "<map/>");
  }
  TDProfile& profile() { return map->profile(); }
  std::unique_ptr<HUDLevelSelect> Levels() { return std::make_unique<HUDLevelSelect>(board, *map); }
  // The episode selection sees only the profile, not the controller.
  std::unique_ptr<HUDEpisodeSelect> Episodes() { return std::make_unique<HUDEpisodeSelect>(board, profile()); }

  // What a plate shows: its face, stars drawn, number shown.
  struct Shown {
    std::wstring face;
    int stars;
    bool number;
    bool open;
  };
  // Counts only the stars that hang on the plate's own ribbon and have an image. A plate without a
  // face reads as an empty string.
  static Shown Show(const HUDLevelSelect::Plate& p) {
    int stars = 0;
    for (const auto& star : p.starLayers) {
      if (star && star->GetParent() == p.starPlate.get() && star->GetImage()) ++stars;
    }
    return {p.face ? p.face : L"", stars, p.number->IsVisible(), p.open};
  }

  layer::Layer root;
  std::unique_ptr<TDMap> map;
};

TEST_F(SelectTest, LevelPlatesShowTheRecordsOfTheProfile) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> records;  // (level, stars) of episode 0, mode 0
    int level;
    Shown shown;
  } cases[] = {
      {"fresh: the first level open", {}, 0, {L"plate/incomplete", 0, true, true}},
      {"fresh: the second locked", {}, 1, {L"plate/locked", 0, false, false}},
      {"fresh: the last locked", {}, 19, {L"plate/locked", 0, false, false}},
      {"won with 2 stars", {{0, 2}}, 0, {L"plate/complete", 2, true, true}},
      {"won with 2 stars: the next opens", {{0, 2}}, 1, {L"plate/incomplete", 0, true, true}},
      {"lost: completed without stars", {{0, 0}}, 0, {L"plate/complete", 0, true, true}},
      {"lost: the next stays locked", {{0, 0}}, 1, {L"plate/locked", 0, false, false}},
      {"3 stars: super without number", {{0, 3}}, 0, {L"plate/super", 3, false, true}},
      {"1 star", {{0, 3}, {1, 1}}, 1, {L"plate/complete", 1, true, true}},
      {"a later level open", {{0, 3}, {1, 1}}, 2, {L"plate/incomplete", 0, true, true}},
      {"a stored star count above 3 draws 3", {{0, 7}}, 0, {L"plate/super", 3, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the first episode's records, so each case starts from a fresh profile.
    for (int level = 0; level < 20; ++level) profile().removeLevelRecord(0, level);
    for (auto [level, stars] : c.records) profile().saveLevelResult(0, level, Result(stars));
    auto window = Levels();
    ASSERT_EQ(window->plates().size(), 20u);
    const Shown s = Show(*window->plates()[static_cast<std::size_t>(c.level)]);
    EXPECT_EQ(s.face, c.shown.face);
    EXPECT_EQ(s.stars, c.shown.stars);
    EXPECT_EQ(s.number, c.shown.number);
    EXPECT_EQ(s.open, c.shown.open);
  }
}

// A record on level 0 opens level 1, so the two plates differ in the hover part below.
TEST_F(SelectTest, PlatesStandInRowsOfSevenSevenAndSixAndHitByTheirRectangle) {
  profile().saveLevelResult(0, 0, Result(1));
  auto window = Levels();
  const auto& plates = window->plates();
  struct Cell {
    int level, x, y;
  } cells[] = {{0, 77, 188}, {6, 857, 188}, {7, 77, 318}, {13, 857, 318}, {14, 77, 448}, {19, 727, 448}};
  for (const Cell& c : cells) {
    const auto& p = *plates[static_cast<std::size_t>(c.level)];
    EXPECT_EQ(p.rect.x, c.x) << c.level;
    EXPECT_EQ(p.rect.y, c.y) << c.level;
    EXPECT_EQ(p.rect.width, 110);
    // The outer layer sits at the plate's centre, half of 110 in from the corner.
    EXPECT_FLOAT_EQ(p.outer->GetPosition().x, static_cast<float>(c.x) + 55.0f);
    EXPECT_FLOAT_EQ(p.outer->GetPosition().y, static_cast<float>(c.y) + 55.0f);
    EXPECT_EQ(p.outer->GetParent(), &root);
  }
  // The star ribbon is centred under the plate and hangs 16 pixels below it; stars 33 apart.
  const auto& first = *plates[0];
  ASSERT_TRUE(first.starPlate);
  // (110 − 100) / 2 = 5 centres the ribbon; 110 − 32 + 16 = 94 hangs it below.
  EXPECT_FLOAT_EQ(first.starPlate->GetPosition().x, 5.0f);
  EXPECT_FLOAT_EQ(first.starPlate->GetPosition().y, 110.0f - 32.0f + 16.0f);
  EXPECT_EQ(first.number->GetText(), L"1");
  EXPECT_EQ(plates[19]->number->GetText(), L"20");

  struct Hit {
    int x, y, level;
  } hits[] = {{78, 189, 0}, {77, 189, -1}, {78, 188, -1}, {186, 297, 0}, {187, 250, -1}, {200, 250, -1},
              {208, 250, 1}, {800, 500, 19}, {858, 500, -1}, {130, 100, -1}, {100, 700, -1}};
  for (const Hit& h : hits) EXPECT_EQ(window->hitTest(h.x, h.y), h.level) << h.x << "," << h.y;

  // Only open plates answer the pointer.
  window->onMouseMove(800, 500);
  EXPECT_FALSE(plates[19]->hovered);
  window->onMouseMove(100, 200);
  EXPECT_TRUE(plates[0]->hovered);
  window->update(1.0f);
  // After a second of hovering, the open plate has grown to 1.1 and its neighbour stays at 1.
  EXPECT_FLOAT_EQ(plates[0]->outer->GetScale().x, 1.1f);
  EXPECT_FLOAT_EQ(plates[1]->outer->GetScale().x, 1.0f);
}

TEST_F(SelectTest, ATabPressSavesTheModeAndShowsThatModesRecordsOnly) {
  // Mode 0 holds 3 stars and mode 2 holds 1 star on the same level. The profile is set back to
  // mode 0 so the window opens there.
  profile().saveLevelResult(0, 0, Result(3, 0));
  profile().setMode(2);
  profile().saveLevelResult(0, 0, Result(1, 2));
  profile().setMode(0);
  map->gameMode = 0;
  auto window = Levels();
  ASSERT_EQ(window->tabs()->count(), 3);
  EXPECT_EQ(window->tabs()->selected(), 0);
  EXPECT_EQ(Show(*window->plates()[0]).face, L"plate/super");

  window->onMouseDown(716, 150);  // the third tab
  EXPECT_EQ(window->tabs()->selected(), 2);
  EXPECT_EQ(map->gameMode, 2);
  EXPECT_EQ(profile().getMode(), 2);
  // The tab press plays one click sound.
  EXPECT_EQ(Played("simple"), 1);
  ASSERT_EQ(window->plates().size(), 20u);
  EXPECT_EQ(Show(*window->plates()[0]).face, L"plate/complete");
  EXPECT_EQ(Show(*window->plates()[0]).stars, 1);
  // The plates are built again for the new mode, and the old plates' layers leave the tree: 20
  // plates, the title and the tab row.
  EXPECT_EQ(root.GetChildren().size(), 20u + 2u);  // plates, title, tab row: the old plates left

  window->onMouseDown(526, 150);  // mode 1 has no records
  EXPECT_EQ(Show(*window->plates()[0]).face, L"plate/incomplete");
  EXPECT_EQ(Show(*window->plates()[1]).face, L"plate/locked");

  window->onMouseDown(526, 300);  // no tab: nothing changes
  // A press outside the tabs keeps mode 1 and plays no sound.
  EXPECT_EQ(map->gameMode, 1);
  EXPECT_EQ(Played("simple"), 2);

  // The mode was saved: a new window opens on it.
  window.reset();
  EXPECT_TRUE(root.GetChildren().empty());
  map->gameMode = profile().getMode();
  // The window is built with the saved mode, so it opens on the second tab.
  EXPECT_EQ(Levels()->tabs()->selected(), 1);
}

TEST_F(SelectTest, ALevelWithoutItsFileShowsLocked) {
  // This is the file of the second plate, episode 0, level index 1. Its level before has a record,
  // so the missing file alone locks it.
  std::remove((dir / "td/level_01_02.xml").c_str());
  profile().saveLevelResult(0, 0, Result(2));
  auto window = Levels();
  EXPECT_EQ(Show(*window->plates()[1]).face, L"plate/locked");
  EXPECT_FALSE(window->plates()[1]->open);
  EXPECT_FALSE(window->plates()[1]->number->IsVisible());
  EXPECT_TRUE(window->plates()[0]->open);
}

// The title centre is 162 + 700 / 2 = 512 and 10 + 90 / 2 = 55, the middle of the text/episode
// frame.
TEST_F(SelectTest, TheLevelSelectionStartsTheMusicNamesTheShopsWayBackAndPlacesTheTitle) {
  map->episodeIndex = 1;
  // Opening the level selection overwrites the way back it leaves for the shop.
  map->lastMenu = L"mmenu";
  auto window = Levels();
  ASSERT_FALSE(sounds.music.empty());
  EXPECT_EQ(sounds.music.back(), "td/data/music/main_menu.ogg");
  EXPECT_EQ(map->lastMenu, L"levels");
  ASSERT_NE(window->title(), nullptr);
  EXPECT_EQ(window->title()->GetParent(), &root);
  EXPECT_FLOAT_EQ(window->title()->GetPosition().x, 512.0f);
  EXPECT_FLOAT_EQ(window->title()->GetPosition().y, 55.0f);
  EXPECT_EQ(window->plates()[0]->episode, 1);
  bool gems = false;
  for (const auto& [key, value] : window->texts()) gems |= key == L"gems" && value == std::to_wstring(profile().getGems());
  EXPECT_TRUE(gems);
}

TEST_F(SelectTest, EpisodePlatesHitInsideTheirFixedBoxesOnly) {
  // A record in the second episode opens it, so both plates answer the pointer.
  profile().saveLevelResult(1, 0, Result(1));  // both open
  auto window = Episodes();
  ASSERT_EQ(window->plates().size(), 2u);
  struct Case {
    int x, y, hit;
  } cases[] = {
      {243, 300, -1}, {244, 300, 0}, {539, 300, 0}, {540, 300, -1}, {541, 300, 1}, {836, 300, 1}, {837, 300, -1},
      {300, 147, -1}, {300, 148, 0}, {300, 542, 0}, {300, 543, -1}, {700, 148, 1}, {700, 543, -1},
      {100, 100, -1}, {60, 700, 0},  // the layout's "back" comes first: its position in the list
  };
  for (const Case& c : cases) EXPECT_EQ(window->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  // Centred on their boxes; the pointer makes them grow.
  EXPECT_FLOAT_EQ(window->plates()[0]->outer->GetPosition().x, 243.5f + 148.5f);
  EXPECT_FLOAT_EQ(window->plates()[1]->outer->GetPosition().x, 540.5f + 148.5f);
  // The y of 354 is the thumbnail's centre, 204 + 300 / 2.
  EXPECT_FLOAT_EQ(window->plates()[0]->outer->GetPosition().y, 354.0f);
  window->onMouseMove(300, 300);
  window->update(0.1f);
  // A tenth of a second of hovering grows the plate to 1.05.
  EXPECT_NEAR(window->plates()[0]->outer->GetScale().x, 1.05f, 1e-5f);
  EXPECT_FLOAT_EQ(window->plates()[1]->outer->GetScale().x, 1.0f);
  EXPECT_EQ(root.GetChildren().size(), 2u);
  window.reset();
  EXPECT_TRUE(root.GetChildren().empty());
}

// Any record of the mode on an episode's last level (index 19), won or not, or any record of the
// second episode opens it; no star is asked for.
TEST_F(SelectTest, TheSecondEpisodeOpensForARecordOfTheLastLevelOrOfTheSecondEpisode) {
  struct Case {
    const char* what;
    void (*make)(TDProfile&);
    bool locked;
  } cases[] = {
      {"none", [](TDProfile&) {}, true},
      {"the last level started", [](TDProfile& p) { p.ensureLevelRecord(0, 19); }, false},
      {"the last level lost", [](TDProfile& p) { p.saveLevelResult(0, 19, Result(0)); }, false},
      {"an earlier level won", [](TDProfile& p) { p.saveLevelResult(0, 18, Result(3)); }, true},
      {"the last level won", [](TDProfile& p) { p.saveLevelResult(0, 19, Result(1)); }, false},
      {"a record of the second episode", [](TDProfile& p) { p.saveLevelResult(1, 0, Result(0)); }, false},
      {"won in another mode only", [](TDProfile& p) { p.saveLevelResult(0, 19, Result(2, 1)); }, true},
      {"the last level started in another mode only", [](TDProfile& p) {
         p.setMode(1);
         p.ensureLevelRecord(0, 19);
         p.setMode(0);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Records are cleared in mode 1 and then mode 0, so each case starts empty and runs in mode 0.
    for (int mode : {1, 0}) {
      profile().setMode(mode);
      for (int e = 0; e < 2; ++e) {
        for (int level = 0; level < 20; ++level) profile().removeLevelRecord(e, level);
      }
    }
    c.make(profile());
    auto window = Episodes();
    EXPECT_FALSE(window->plates()[0]->locked());
    EXPECT_EQ(window->plates()[1]->locked(), c.locked);
    // A locked episode does not answer the pointer; the first is always open.
    EXPECT_EQ(window->hitTest(700, 300), c.locked ? -1 : 1);
    EXPECT_EQ(window->hitTest(400, 300), 0);
    if (c.locked) {
      ASSERT_TRUE(window->plates()[1]->lock);
      EXPECT_EQ(window->plates()[1]->lock->GetParent(), window->plates()[1]->inner.get());
      // The lock is centred on its thumbnail: (297 − 120) / 2 = 88.5 and (300 − 140) / 2 = 80.
      EXPECT_FLOAT_EQ(window->plates()[1]->lock->GetPosition().x, (297.0f - 120.0f) / 2.0f);
      EXPECT_FLOAT_EQ(window->plates()[1]->lock->GetPosition().y, (300.0f - 140.0f) / 2.0f);
    }
  }
}

TEST_F(SelectTest, ALayoutWithoutItsPiecesIsLoggedAndLeavesThemOut) {
  // Layouts with only a background: every other piece is missing.
  PutFolder("td/level_select", {{"background", 0, 0, 10, 10, 0}});
  PutFolder("td/episode_select", {{"background", 0, 0, 10, 10, 0}});
  auto levels = Levels();
  EXPECT_TRUE(Logged("lacks text/episode"));
  EXPECT_TRUE(Logged("lacks plate/incomplete"));
  EXPECT_FALSE(levels->title()->IsVisible());
  // Plates without pictures have no size, so nothing is hit where the first plate would be.
  EXPECT_EQ(levels->hitTest(100, 200), -1);  // plates without pictures have no size
  auto episodes = Episodes();
  EXPECT_TRUE(Logged("lacks the thumbnail"));
  EXPECT_TRUE(Logged("lacks the lock"));
  // The episode boxes do not come from the layout, so the first still answers. The second is
  // locked for a fresh profile.
  EXPECT_EQ(episodes->hitTest(400, 300), 0);  // the boxes are fixed
  EXPECT_EQ(episodes->hitTest(700, 300), -1);
}


// The sample content through the controller: plates chosen by their hit results.
class SelectFlowTest : public SampleScreenTest {
 protected:
  void SetUp() override {
    SampleScreenTest::SetUp();
    board.rootLayer = &root;
  }
  // The root layer is unset only after the base teardown has run.
  void TearDown() override {
    SampleScreenTest::TearDown();
    board.rootLayer = nullptr;
  }
  // A full press and release, then a settle, so the controller acts on the click and any new
  // window is open.
  void Click(int x, int y) {
    map->onMouseDown(x, y);
    map->onMouseUp(x, y);
    Settle();
  }
  layer::Layer root;
};

TEST_F(SelectFlowTest, AFreshPlayerReachesTheFirstLevelThroughTheOpenPlatesOnly) {
  map->showEpisodeSelect();
  Settle();
  ASSERT_NE(dynamic_cast<HUDEpisodeSelect*>(hud->topWindow()), nullptr);
  // A click on the locked second episode leaves the selection where it is.
  Click(700, 300);  // the locked second episode
  EXPECT_EQ(map->state, TDMap::kEpisodeSelect);
  Click(400, 300);
  EXPECT_EQ(map->state, TDMap::kLevelSelect);
  EXPECT_EQ(map->episodeIndex, 0);
  ASSERT_NE(dynamic_cast<HUDLevelSelect*>(hud->topWindow()), nullptr);
  // Twenty plates, the title and the tab row. None of the episode layers remain.
  EXPECT_EQ(root.GetChildren().size(), 22u);  // the episode plates went with their window

  // The centre of the second plate, locked for a fresh player.
  Click(77 + 130 + 55, 188 + 55);  // level 2, locked
  EXPECT_EQ(map->state, TDMap::kLevelSelect);
  Click(77 + 55, 188 + 55);
  // The level plays (behind the message of what it unlocks).
  EXPECT_TRUE(map->state == TDMap::kPlaying || map->state == TDMap::kUnlockMessage) << map->state;
  EXPECT_EQ(map->levelPath, L"td/level_01_01.xml");
  // Starting the level takes down the selection and all its layers.
  EXPECT_EQ(dynamic_cast<HUDLevelSelect*>(hud->topWindow()), nullptr);
  EXPECT_TRUE(root.GetChildren().empty());
}

TEST_F(SelectFlowTest, BackLeadsFromTheLevelsToTheEpisodesAndTheTabsKeepTheMode) {
  map->showLevelSelect();
  Settle();
  // The third tab of the sample layout; it sets mode 2.
  Click(752, 150);  // the third tab
  EXPECT_EQ(map->gameMode, 2);
  EXPECT_EQ(map->state, TDMap::kLevelSelect);
  auto* levels = dynamic_cast<HUDLevelSelect*>(hud->topWindow());
  ASSERT_NE(levels, nullptr);
  const TDButtonFrame* back = levels->findButton(L"back");
  ASSERT_NE(back, nullptr);
  Click(back->rect.x + back->rect.width / 2, back->rect.y + back->rect.height / 2);
  EXPECT_EQ(map->state, TDMap::kEpisodeSelect);
  ASSERT_NE(dynamic_cast<HUDEpisodeSelect*>(hud->topWindow()), nullptr);
  // The first episode again: the new level selection opens on the mode that was kept.
  Click(400, 300);
  auto* again = dynamic_cast<HUDLevelSelect*>(hud->topWindow());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->tabs()->selected(), 2);
}

}  // namespace
}  // namespace test
