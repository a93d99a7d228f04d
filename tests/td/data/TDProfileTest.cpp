/*
 * Tests TDProfile, the game's accessor over the current profile of a file::Profiles store. Each
 * test writes profiles.xml into a temporary user-data root, builds an accessor, changes it, and
 * then builds a fresh one after Store().Load() to see what reached the file. SetUp registers a log
 * output and the user-data root before anything touches the store. TearDown drops the accessor
 * before destroying the singletons, because the accessor was built on the store they include.
 * Every accessor gets the same start gems and upgrade ids {3, 7} from Open. Table-driven tests
 * call Put before each Reload, so no case sees an earlier case's changes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml2.h>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Src/td/data/TDProfile.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"

namespace {

using Names = std::vector<std::wstring>;

// Open gives this amount to every accessor unless a test passes another. A profile without a gems
// section reads it as its total.
constexpr int kStartGems = 25;

// A window that records the switches the profile asks for.
class FakeScreen : public TDScreenMode {
 public:
  explicit FakeScreen(bool fullscreen) : mFullscreen(fullscreen) {}
  bool isFullscreen() const override { return mFullscreen; }
  // Flips the reported state as a real switch would and counts each call. Tests compare the count
  // with the number of switches a selection should cause.
  void switchScreenMode() override {
    mFullscreen = !mFullscreen;
    ++switches;
  }
  int switches = 0;

 private:
  bool mFullscreen;
};

// "profiles.xml" holding the given profiles, the first one current unless `current` says.
std::string ProfilesFile(const std::string& profiles, const std::string& current = "") {
  // With an empty `current`, no attribute is written at all. For example, current "Bob" gives
  // <Profiles currentProfile="Bob">.
  const std::string attribute = current.empty() ? "" : " currentProfile=\"" + current + "\"";
  return "<Profiles" + attribute + ">" + profiles + "</Profiles>";
}

class TDProfileTest : public ::testing::Test {
 protected:
  // The root is set here so that profiles.xml is looked for under mRoot when the store first
  // loads.
  void SetUp() override {
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(mRoot, base::EncodingUtf8));
  }
  void TearDown() override {
    // The accessor goes first because it was built on the store that DestroyAll removes.
    mProfile.reset();
    base::SingletoneRegistry::DestroyAll();
  }

  file::Profiles& Store() { return *file::Profiles::Instance(); }
  // The accessor as the game makes it; the store loads on first use.
  TDProfile& Open(int startGems = kStartGems) {
    mProfile = std::make_unique<TDProfile>(Store());
    mProfile->setStartGems(startGems);
    mProfile->setUpgradeIds({3, 7});
    return *mProfile;
  }
  // What the next start of the game finds: only what reached the file, unsaved changes lost.
  TDProfile& Reload(int startGems = kStartGems) {
    // Dropping the accessor before the load means nothing carries over except what Load reads back
    // from profiles.xml.
    mProfile.reset();
    Store().Load();
    return Open(startGems);
  }
  void Put(const std::string& xml) { test::WriteFile(mRoot + "profiles.xml", xml); }
  std::string FileText() const { return test::ReadFile(mRoot + "profiles.xml"); }
  // Looks at the store's live document, so it shows sections that exist in memory whether or not
  // they were saved.
  const tinyxml2::XMLElement* Section(const char* name) { return Store().GetCurrentProfile()->FirstChildElement(name); }

  // Combo is derived as kills / 10, so 150 kills give combo 15.
  // SaveLevelResultKeepsTheBestHighAndStars reads this back from the record.
  static TDLevelResult Result(int kills, int healthBonus, int stars, int gems, int mode = 0) {
    TDLevelResult result;
    result.kills = kills;
    result.healthBonus = healthBonus;
    result.stars = stars;
    result.gems = gems;
    result.combo = kills / 10;
    result.mode = mode;
    return result;
  }

  test::FakeSystem system;
  test::TempDir dir;
  // Ends in a slash so Put and FileText can append the file name directly. It is initialised from
  // dir, which is declared before it.
  const std::string mRoot = dir / "Game/TowerDefence/";
  std::unique_ptr<TDProfile> mProfile;
};

TEST_F(TDProfileTest, NewProfileDefaultsAreCreatedAndSurviveReload) {
  TDProfile& profile = Open();
  // Before any getter runs, the profile has no gems section. The getGems call below creates it
  // with the start amount.
  EXPECT_EQ(Section("gems"), nullptr);
  EXPECT_EQ(profile.getGems(), kStartGems);
  ASSERT_NE(Section("gems"), nullptr);
  EXPECT_EQ(Section("gems")->IntAttribute("amount"), kStartGems);
  EXPECT_FLOAT_EQ(profile.getSoundVolume(), 1.0f);
  EXPECT_FLOAT_EQ(profile.getMusicVolume(), 1.0f);
  EXPECT_EQ(profile.getMode(), 0);
  EXPECT_TRUE(profile.isTutorialAvailable());
  EXPECT_TRUE(profile.isFullscreen());
  // Once the getters above have run, each of these sections exists in the in-memory document.
  for (const char* section : {"levels", "towers", "fs", "sound", "music", "mode"}) {
    EXPECT_NE(Section(section), nullptr) << section;
  }
  // The explicit save puts the created defaults on disk before the reload reads them.
  profile.save();

  // Another start value proves the gems come from the file.
  TDProfile& again = Reload(/*startGems=*/99);
  EXPECT_EQ(again.getGems(), kStartGems);
  EXPECT_FLOAT_EQ(again.getSoundVolume(), 1.0f);
  EXPECT_FLOAT_EQ(again.getMusicVolume(), 1.0f);
  EXPECT_EQ(again.getMode(), 0);
  EXPECT_TRUE(again.isTutorialAvailable());
  EXPECT_TRUE(again.isFullscreen());
}

// No save call follows the setters, so the reload sees only what each setter wrote by itself.
TEST_F(TDProfileTest, SettersSaveAtOnce) {
  TDProfile& profile = Open();
  profile.getSoundVolume();
  profile.getMusicVolume();
  profile.setSoundVolume(0.25f);
  profile.setMusicVolume(0.5f);
  profile.setMode(2);
  profile.setGems(40);
  // 40 + 2 gives the 42 checked after the reload.
  profile.addGems(2);
  profile.setFullscreen(false);
  profile.setTutorialAvailable(false);

  TDProfile& again = Reload();
  EXPECT_FLOAT_EQ(again.getSoundVolume(), 0.25f);
  EXPECT_FLOAT_EQ(again.getMusicVolume(), 0.5f);
  EXPECT_EQ(again.getMode(), 2);
  EXPECT_EQ(again.getGems(), 42);
  EXPECT_FALSE(again.isFullscreen());
  EXPECT_FALSE(again.isTutorialAvailable());
  // The flag is written as the word false, not as a number.
  EXPECT_NE(FileText().find("<fs v=\"false\"/>"), std::string::npos);
}

TEST_F(TDProfileTest, VolumeSettersClampAndCreateTheirElement) {
  const struct {
    float set;
    float read;
  } cases[] = {{0.75f, 0.75f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {1e30f, 1.0f}};
  for (const auto& c : cases) {
    // Each case rewrites the file, so the setters must create their elements rather than update
    // them.
    Put(ProfilesFile("<Profile name=\"A\"/>"));  // no "sound" or "music" yet
    TDProfile& profile = Reload();
    profile.setSoundVolume(c.set);
    profile.setMusicVolume(c.set);
    TDProfile& again = Reload();
    EXPECT_FLOAT_EQ(again.getSoundVolume(), c.read) << c.set;
    EXPECT_FLOAT_EQ(again.getMusicVolume(), c.read) << c.set;
  }
}

TEST_F(TDProfileTest, SaveLevelResultKeepsTheBestHighAndStars) {
  const struct {
    TDLevelResult result;
    int high;
    int stars;
    int kills;
    int levelGems;
    int profileGems;
  } steps[] = {
      {Result(150, 50, 2, 3), 200, 2, 150, 3, kStartGems + 3},    // new record: high = kills + bonus
      {Result(100, 50, 1, 5), 200, 2, 100, 5, kStartGems + 8},    // worse: high and stars kept
      {Result(150, 60, 3, 1), 210, 3, 150, 1, kStartGems + 9},    // better: both raised
      {Result(0, 0, 0, 0), 210, 3, 0, 0, kStartGems + 9},         // a lost run
  };
  // Only one accessor is opened up front. Each step saves through the accessor that the previous
  // Reload left in mProfile.
  Open();
  for (const auto& step : steps) {
    // The record's high is the best kills + healthBonus seen so far. For example, 150 + 60 = 210
    // replaces 200, while 100 + 50 = 150 leaves 200 in place.
    mProfile->saveLevelResult(0, 4, step.result);
    const std::unique_ptr<TDLevelResult> record = Reload().getLevelRecord(0, 4);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->high, step.high) << step.result.kills;
    EXPECT_EQ(record->stars, step.stars) << step.result.kills;
    EXPECT_EQ(record->kills, step.kills);
    EXPECT_EQ(record->combo, step.kills / 10);
    EXPECT_EQ(record->healthBonus, step.result.healthBonus);
    // Unlike high and stars, kills, combo, healthBonus and the level's gems follow the latest
    // result.
    EXPECT_EQ(record->gems, step.levelGems);
    // Each result's gems add to the profile total: 25 + 3 + 5 + 1 + 0 = 34 by the last step.
    EXPECT_EQ(mProfile->getGems(), step.profileGems);
  }
  // Episode and level are not interchangeable: neither (4, 0) nor (1, 4) has a record.
  EXPECT_EQ(mProfile->getLevelRecord(4, 0), nullptr);
  EXPECT_EQ(mProfile->getLevelRecord(1, 4), nullptr);
}

TEST_F(TDProfileTest, LevelRecordsBelongToTheirMode) {
  TDProfile& profile = Open();
  profile.saveLevelResult(0, 1, Result(100, 0, 3, 0, /*mode=*/0));
  // A result played in mode 1 while mode 0 is cached gets its own record.
  profile.saveLevelResult(0, 1, Result(10, 0, 1, 0, /*mode=*/1));
  // getLevelRecord looks only under the accessor's current mode. The mode-1 result therefore stays
  // hidden until setMode(1).
  std::unique_ptr<TDLevelResult> record = profile.getLevelRecord(0, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->high, 100);
  EXPECT_EQ(record->stars, 3);
  EXPECT_EQ(record->mode, 0);

  profile.setMode(1);
  record = profile.getLevelRecord(0, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->high, 10);
  EXPECT_EQ(record->mode, 1);
}

TEST_F(TDProfileTest, EnsureLevelRecordAddsOnceInEpisodeLevelOrder) {
  TDProfile& profile = Open();
  profile.ensureLevelRecord(0, 3);
  // The second call finds the record and adds nothing, as the count of one below confirms.
  profile.ensureLevelRecord(0, 3);
  TDProfile& again = Reload();
  const std::unique_ptr<TDLevelResult> record = again.getLevelRecord(0, 3);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->stars, 0);
  EXPECT_EQ(again.getLevelRecord(3, 0), nullptr);
  int records = 0;
  // Walks the raw elements to check that episode and n were stored as given and that only one
  // level element was written.
  for (auto* level = Section("levels")->FirstChildElement("level"); level; level = level->NextSiblingElement("level")) {
    ++records;
    EXPECT_EQ(level->IntAttribute("episode", -1), 0);
    EXPECT_EQ(level->IntAttribute("n", -1), 3);
  }
  EXPECT_EQ(records, 1);
}

TEST_F(TDProfileTest, NextLevelFollowsTheRecordsAndStars) {
  const struct {
    const char* name;
    int records;    // levels 0 .. records-1 of episode 1
    int lastStars;  // stars of the last of them; the others have 1
    int expected;
  } cases[] = {
      {"no records", 0, 0, 0},
      {"level 0 without a star", 1, 0, 0},
      {"0-3, level 3 without a star", 4, 0, 3},
      {"0-3, level 3 with two stars", 4, 2, 4},
      {"0-18 won", 19, 1, 19},
      {"0-18, level 18 without a star", 19, 0, 18},
      {"0-19", 20, 1, 19},
      {"0-19, level 19 without a star", 20, 0, 19},
  };
  // The table expects the last record's level when that record has no star, and one past it
  // otherwise. The result never exceeds 19, so both 0-19 cases give 19.
  for (const auto& c : cases) {
    Put(ProfilesFile("<Profile name=\"A\"/>"));
    TDProfile& profile = Reload();
    for (int level = 0; level < c.records; ++level) {
      // Every level except the last gets one star, so only the last level's stars decide the
      // answer.
      profile.saveLevelResult(1, level, Result(1, 0, level == c.records - 1 ? c.lastStars : 1, 0));
    }
    // Other episodes and modes do not count.
    profile.saveLevelResult(0, c.records, Result(1, 0, 3, 0));
    profile.saveLevelResult(1, c.records, Result(1, 0, 3, 0, /*mode=*/1));
    EXPECT_EQ(profile.getNextLevel(1), c.expected) << c.name;
  }
}

TEST_F(TDProfileTest, MaximaAndHighestLevelOfTheCachedMode) {
  TDProfile& profile = Open();
  // With no records, both maxima and the highest level are 0.
  EXPECT_EQ(profile.getMaxEpisode(), 0);
  EXPECT_EQ(profile.getMaxLevel(), 0);
  EXPECT_EQ(profile.getHighestLevel(), (std::pair<int, int>{0, 0}));

  // Records are added out of order. The highest level is chosen by episode first, so (2, 1) beats
  // (1, 7) and (0, 5).
  profile.ensureLevelRecord(0, 5);
  profile.ensureLevelRecord(2, 1);
  profile.ensureLevelRecord(1, 7);
  profile.setMode(1);
  profile.ensureLevelRecord(4, 19);
  profile.setMode(0);
  // Both maxima count only mode-0 records, so the mode-1 record (4, 19) leaves them at 2 and 7.
  // The 7 comes from episode 1, not from the highest episode.
  EXPECT_EQ(profile.getMaxEpisode(), 2);
  EXPECT_EQ(profile.getMaxLevel(), 7);
  EXPECT_EQ(profile.getHighestLevel(), (std::pair<int, int>{2, 1}));
  profile.setMode(1);
  EXPECT_EQ(profile.getHighestLevel(), (std::pair<int, int>{4, 19}));
}

TEST_F(TDProfileTest, GemsGrowFromTheStartGemsAndSaturate) {
  TDProfile& profile = Open();
  profile.addGems(5);  // before anything read the gems
  // addGems before any read starts from the start gems: 25 + 5 = 30, and 30 - 10 = 20 after the
  // reload.
  EXPECT_EQ(profile.getGems(), kStartGems + 5);
  profile.addGems(-10);
  EXPECT_EQ(Reload().getGems(), kStartGems - 5);

  // INT_MAX - 1 + 10 would overflow an int, so the stored amount stops at INT_MAX instead.
  mProfile->setGems(INT_MAX - 1);
  mProfile->addGems(10);
  EXPECT_EQ(Reload().getGems(), INT_MAX);
}

TEST_F(TDProfileTest, UpgradeLevels) {
  TDProfile& profile = Open();
  // The first look-up creates the whole list, every upgrade unbought, and saves it.
  EXPECT_EQ(profile.getUpgradeLevel(7), -1);
  TDProfile& again = Reload();
  std::vector<std::pair<int, int>> stored;
  for (auto* u = Section("upgrades")->FirstChildElement("upgrade"); u; u = u->NextSiblingElement("upgrade")) {
    stored.emplace_back(u->IntAttribute("id"), u->IntAttribute("level"));
  }
  // The list holds the ids given to setUpgradeIds, in that order, each at -1.
  EXPECT_EQ(stored, (std::vector<std::pair<int, int>>{{3, -1}, {7, -1}}));
  EXPECT_EQ(again.getUpgradeLevel(3), -1);
  EXPECT_EQ(again.getUpgradeLevel(9), -2);

  again.setUpgradeLevel(7, 2);
  again.setUpgradeLevel(9, 0);  // not in the list: appended
  TDProfile& third = Reload();
  EXPECT_EQ(third.getUpgradeLevel(7), 2);
  EXPECT_EQ(third.getUpgradeLevel(9), 0);
  EXPECT_EQ(third.getUpgradeLevel(3), -1);
}

TEST_F(TDProfileTest, UpgradeLevelEdgeCases) {
  // An empty list knows no id.
  Put(ProfilesFile("<Profile name=\"A\"><upgrades/></Profile>"));
  // An existing empty list is used as it is, not filled from the ids, so id 3 reads -2 instead of
  // -1.
  EXPECT_EQ(Reload().getUpgradeLevel(3), -2);

  // Setting an id outside the table on a profile without a list still stores it.
  Put(ProfilesFile("<Profile name=\"A\"/>"));
  // 42 is added to the list that was created from the ids, which is why id 3 still reads -1
  // afterwards.
  Reload().setUpgradeLevel(42, 1);
  TDProfile& again = Reload();
  EXPECT_EQ(again.getUpgradeLevel(42), 1);
  EXPECT_EQ(again.getUpgradeLevel(3), -1);
}

TEST_F(TDProfileTest, OwnedSpotSurvivesReloadInEpisodeLevelOrder) {
  TDProfile& profile = Open();
  profile.addOwnedSpot(L"spot_\u00e4", 0, 3);
  profile.addOwnedSpot(L"spot_\u00e4", 0, 3);  // bought once is enough

  TDProfile& again = Reload();
  EXPECT_TRUE(again.isSpotOwned(L"spot_\u00e4", 0, 3));
  // Episode and level are compared separately, and names must match exactly.
  EXPECT_FALSE(again.isSpotOwned(L"spot_\u00e4", 3, 0));
  EXPECT_FALSE(again.isSpotOwned(L"spot_a", 0, 3));
  EXPECT_FALSE(again.isSpotOwned(L"spot_\u00e4", 0, 4));
  const tinyxml2::XMLElement* spot = Section("owned")->FirstChildElement("spot");
  ASSERT_NE(spot, nullptr);
  EXPECT_STREQ(spot->Attribute("name"), "spot_\xc3\xa4");
  EXPECT_EQ(spot->IntAttribute("episode", -1), 0);
  EXPECT_EQ(spot->IntAttribute("level", -1), 3);
  // A single spot element shows that the second addOwnedSpot stored nothing.
  EXPECT_EQ(spot->NextSiblingElement("spot"), nullptr);
}

TEST_F(TDProfileTest, TutorialStepsAndParams) {
  TDProfile& profile = Open();
  EXPECT_EQ(profile.getTutorialParam(L"m\u00fcnzen"), 0);
  // Creating the section for a parameter must not switch the tutorial off.
  EXPECT_TRUE(profile.isTutorialAvailable());
  // Steps and parameters that were never set read 0.
  EXPECT_EQ(profile.getTutorialStepState(4), 0);
  profile.setTutorialStepState(4, 2);
  profile.setTutorialParam(L"m\u00fcnzen", 11);

  TDProfile& again = Reload();
  EXPECT_EQ(again.getTutorialStepState(4), 2);
  EXPECT_EQ(again.getTutorialStepState(5), 0);
  EXPECT_EQ(again.getTutorialParam(L"m\u00fcnzen"), 11);
  EXPECT_EQ(again.getTutorialParam(L"munzen"), 0);
  EXPECT_TRUE(again.isTutorialAvailable());
  EXPECT_NE(FileText().find("name=\"m\xc3\xbcnzen\" v=\"11\""), std::string::npos);
  // Switching the tutorial off is saved at once, just like the other setters.
  again.setTutorialAvailable(false);
  EXPECT_FALSE(Reload().isTutorialAvailable());
}

TEST_F(TDProfileTest, OtherNamesAndDeletingTheCurrentProfile) {
  const std::string three = "<Profile name=\"Ann\"/><Profile name=\"Bob\"/><Profile name=\"Cid\"/>";
  const struct {
    const char* current;
    const wchar_t* selectedAfterDelete;  // the second of the two remaining
    Names remaining;
  } cases[] = {
      {"Ann", L"Cid", {L"Bob", L"Cid"}},
      {"Bob", L"Cid", {L"Ann", L"Cid"}},
      {"Cid", L"Bob", {L"Ann", L"Bob"}},
  };
  for (const auto& c : cases) {
    Put(ProfilesFile(three, c.current));
    TDProfile& profile = Reload();
    // Whichever profile is current, otherNames gives Bob and Cid, which are the names after the
    // first in file order.
    EXPECT_EQ(profile.otherNames(), (Names{L"Bob", L"Cid"})) << c.current;
    EXPECT_EQ(profile.currentName(), base::ToWide(c.current, base::EncodingUtf8));

    // Deleting makes the profile listed in the table current: Cid after Ann or Bob is deleted, Bob
    // after Cid is deleted.
    profile.deleteProfile();
    EXPECT_EQ(Store().GetProfileNames(), c.remaining) << c.current;
    EXPECT_EQ(profile.currentName(), c.selectedAfterDelete) << c.current;
    EXPECT_EQ(Store().GetCurrentProfileName(), c.selectedAfterDelete) << c.current;
    EXPECT_EQ(profile.otherNames(), Names{c.remaining[1]}) << c.current;

    // Down to one profile: it is no longer named.
    profile.deleteProfile();
    EXPECT_EQ(Store().GetProfileNames(), Names{c.remaining[0]}) << c.current;
    EXPECT_EQ(profile.currentName(), L"");
    EXPECT_TRUE(profile.otherNames().empty());
  }
}

TEST_F(TDProfileTest, CreateSelectAndRenameProfiles) {
  Put(ProfilesFile("<Profile name=\"Ann\"/>"));
  TDProfile& profile = Reload();
  // With only Ann in the file, the current name reads empty.
  EXPECT_EQ(profile.currentName(), L"");
  // Ann's 3 gems are stored now so they can be seen again after selectProfile.
  profile.setGems(3);

  // The created profile becomes current and gets its own default sections.
  profile.createProfile(L"B\u00f6b");
  EXPECT_EQ(profile.currentName(), L"B\u00f6b");
  EXPECT_EQ(profile.otherNames(), Names{L"B\u00f6b"});
  EXPECT_NE(Section("levels"), nullptr);
  EXPECT_EQ(profile.getGems(), kStartGems);  // the new profile has its own content

  profile.renameProfile(L"Cid");
  EXPECT_EQ(Store().GetProfileNames(), (Names{L"Ann", L"Cid"}));
  EXPECT_EQ(profile.currentName(), L"Cid");
  // A name in use is refused instead of switching to its profile.
  profile.renameProfile(L"Ann");
  EXPECT_EQ(Store().GetProfileNames(), (Names{L"Ann", L"Cid"}));
  EXPECT_EQ(profile.currentName(), L"Cid");
  EXPECT_EQ(profile.getGems(), kStartGems);

  // Selecting Ann brings back her 3 gems, and the reload shows that the selection itself reached
  // the file.
  profile.selectProfile(L"Ann");
  EXPECT_EQ(profile.getGems(), 3);
  EXPECT_EQ(Reload().currentName(), L"Ann");
}

TEST_F(TDProfileTest, ConstructionKeepsTheWindowedChoice) {
  Put(ProfilesFile("<Profile name=\"A\"><levels/><towers/><fs v=\"false\"/></Profile>"));
  // A stored false survives construction instead of being replaced by the fullscreen default.
  EXPECT_FALSE(Reload().isFullscreen());
  mProfile->save();
  EXPECT_FALSE(Reload().isFullscreen());
  EXPECT_NE(FileText().find("<fs v=\"false\"/>"), std::string::npos);

  // A profile without the flag gets it, as fullscreen.
  Put(ProfilesFile("<Profile name=\"A\"/>"));
  EXPECT_TRUE(Reload().isFullscreen());
  ASSERT_NE(Section("fs"), nullptr);
  // The flag created at construction reads as the integer 1.
  EXPECT_EQ(Section("fs")->IntAttribute("v", -1), 1);
}

TEST_F(TDProfileTest, SelectingSwitchesTheScreenOnlyWhenTheWishDiffers) {
  const std::string profiles =
      "<Profile name=\"Start\"/>"
      "<Profile name=\"Windowed\"><fs v=\"false\"/></Profile>"
      "<Profile name=\"Full\"><fs v=\"true\"/></Profile>"
      "<Profile name=\"Old\"><fs v=\"1\"/></Profile>"
      "<Profile name=\"Unset\"/>";
  const struct {
    const wchar_t* profile;
    bool windowFullscreen;
    int switches;
  } cases[] = {
      {L"Windowed", true, 1}, {L"Windowed", false, 0}, {L"Full", true, 0}, {L"Full", false, 1},
      {L"Old", false, 1},     {L"Unset", true, 0},     {L"Unset", false, 1},
  };
  for (const auto& c : cases) {
    Put(ProfilesFile(profiles));
    TDProfile& profile = Reload();
    FakeScreen screen(c.windowFullscreen);
    // selectProfile compares the profile's flag against this window.
    profile.setScreenMode(&screen);
    profile.selectProfile(c.profile);
    EXPECT_EQ(screen.switches, c.switches) << c.profile << " " << c.windowFullscreen;
    EXPECT_EQ(Store().GetCurrentProfileName(), c.profile);
  }

  // Without a port nothing is asked.
  Put(ProfilesFile(profiles));
  TDProfile& profile = Reload();
  profile.selectProfile(L"Windowed");
  // The flag still follows the selected profile even though there is no window to switch.
  EXPECT_FALSE(profile.isFullscreen());
}

TEST_F(TDProfileTest, EachProfileQueriesItsOwnMode) {
  TDProfile& profile = Open();
  const std::wstring first = Store().GetCurrentProfileName();
  profile.setMode(1);
  // Stored under mode 1, which is the first profile's mode at this point.
  profile.ensureLevelRecord(2, 3);

  // A new profile is in mode 0: its records are stored and found under that mode.
  profile.createProfile(L"B");
  profile.ensureLevelRecord(0, 5);
  const tinyxml2::XMLElement* record = Section("levels")->FirstChildElement("level");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->IntAttribute("mode", -1), 0);
  EXPECT_NE(profile.getLevelRecord(0, 5), nullptr);
  EXPECT_EQ(profile.getHighestLevel(), (std::pair<int, int>{0, 5}));

  // Selecting the first profile restores its mode 1, so (2, 3) is found again.
  profile.selectProfile(first);
  EXPECT_EQ(profile.getHighestLevel(), (std::pair<int, int>{2, 3}));
  EXPECT_NE(profile.getLevelRecord(2, 3), nullptr);
  profile.selectProfile(L"B");
  EXPECT_EQ(profile.getHighestLevel(), (std::pair<int, int>{0, 5}));
  profile.deleteProfile();  // back to the first profile, in its mode
  EXPECT_EQ(Store().GetCurrentProfileName(), first);
  EXPECT_EQ(profile.getHighestLevel(), (std::pair<int, int>{2, 3}));
}

TEST_F(TDProfileTest, RevisionMovesOnWithEveryChangeOfProgressOrUpgrades) {
  Put(ProfilesFile("<Profile name=\"A\"/><Profile name=\"B\"/>"));
  TDProfile& profile = Reload();
  // Gives profile A a record before the changes, so the setMode and later calls act on existing
  // progress.
  profile.ensureLevelRecord(0, 0);
  const struct {
    const char* what;
    void (*change)(TDProfile&);
  } changes[] = {
      {"setUpgradeLevel", [](TDProfile& p) { p.setUpgradeLevel(3, 1); }},
      {"saveLevelResult", [](TDProfile& p) { p.saveLevelResult(0, 1, TDLevelResult{}); }},
      {"ensureLevelRecord adding", [](TDProfile& p) { p.ensureLevelRecord(0, 2); }},
      {"setMode", [](TDProfile& p) { p.setMode(1); }},
      {"selectProfile", [](TDProfile& p) { p.selectProfile(L"B"); }},
      {"createProfile", [](TDProfile& p) { p.createProfile(L"C"); }},
      {"renameProfile", [](TDProfile& p) { p.renameProfile(L"D"); }},
      {"deleteProfile", [](TDProfile& p) { p.deleteProfile(); }},
  };
  // The revision is only compared for inequality; its actual value is never checked.
  for (const auto& c : changes) {
    const std::uint64_t before = profile.revision();
    c.change(profile);
    EXPECT_NE(profile.revision(), before) << c.what;
  }
  // Reads and changes that leave progress and upgrades alone keep it.
  profile.ensureLevelRecord(0, 0);
  const std::uint64_t before = profile.revision();
  profile.ensureLevelRecord(0, 0);  // there already
  profile.getHighestLevel();
  profile.getUpgradeLevel(3);
  profile.setGems(4);
  profile.setSoundVolume(0.5f);
  EXPECT_EQ(profile.revision(), before);
}

TEST_F(TDProfileTest, StoreReloadedOrChangedUnderALiveProfile) {
  Put(ProfilesFile("<Profile name=\"A\"><gems amount=\"5\"/></Profile><Profile name=\"B\"/>"));
  TDProfile& profile = Reload();
  EXPECT_EQ(profile.getGems(), 5);
  Put(ProfilesFile("<Profile name=\"A\"><gems amount=\"11\"/></Profile><Profile name=\"B\"/>"));
  Store().Load();  // the document the profile read from is gone
  // The accessor reads from the store's new document, so the 11 now in the file shows.
  EXPECT_EQ(profile.getGems(), 11);
  profile.setGems(3);
  EXPECT_EQ(Section("gems")->IntAttribute("amount"), 3);  // in the reloaded document
  Store().Load();
  EXPECT_EQ(profile.getGems(), 3);

  // The store deletes the current profile itself: the profile goes on with the next one.
  ASSERT_EQ(Store().DeleteProfile(L"A"), QS_OK);
  // B has no gems section, so it reads the start gems.
  EXPECT_EQ(profile.getGems(), kStartGems);
  profile.setGems(8);
  EXPECT_EQ(Store().GetCurrentProfileName(), L"B");
  EXPECT_EQ(Section("gems")->IntAttribute("amount"), 8);
}

TEST_F(TDProfileTest, HostileFileReadsAsDefaultsAndClampedValues) {
  Put(ProfilesFile(
      "<Profile name=\"A\">"
      "<levels>"
      "<level n=\"0\" episode=\"0\" stars=\"2\" kills=\"99999999999999999999\" high=\"12abc\" mode=\"0\"/>"
      "<level n=\"1\" episode=\"0\" stars=\"x\" mode=\"0\"/>"
      "<level n=\"abc\" episode=\"5\" stars=\"3\" mode=\"0\"/>"
      "<level n=\"99999999999999999999\" episode=\"6\" mode=\"0\"/>"
      "<level n=\"25\" episode=\"7\" mode=\"0\"/>"
      "<level n=\"2147483647\" episode=\"0\" mode=\"0\"/>"
      "<level n=\"-1\" episode=\"8\" mode=\"0\"/>"
      "<level n=\"3\" episode=\"-2\" mode=\"0\"/>"
      "<level n=\"4\" episode=\"\" mode=\"0\"/>"
      "<level n=\"2\" episode=\"100\" mode=\"0\"/>"
      "<level n=\"0\" episode=\"2000000000\" mode=\"0\"/>"
      "<level n=\"3\" episode=\"99\" mode=\"1\"/>"
      "<level/>"
      "</levels>"
      "<fs v=\"??\"/><gems amount=\"lots\"/><sound v=\"-3\"/><music v=\"7\"/><mode v=\"zz\"/>"
      "<tutorial avail=\"maybe\"><step id=\"x\" state=\"1\"/><step id=\"2\" state=\"q\"/></tutorial>"
      "<owned><spot/><spot name=\"s\" episode=\"a\" level=\"3\"/></owned>"
      "<upgrades><upgrade id=\"x\" level=\"5\"/><upgrade id=\"4\" level=\"q\"/><upgrade level=\"2\"/></upgrades>"
      "</Profile>"));
  TDProfile& profile = Reload();
  // A mode of zz reads as 0.
  EXPECT_EQ(profile.getMode(), 0);
  EXPECT_EQ(profile.getMaxEpisode(), 0);
  // Records whose episode or n fails to parse, or lies outside 0..99 and 0..19 respectively, count
  // as absent. That leaves levels 0 and 1 of episode 0.
  EXPECT_EQ(profile.getMaxLevel(), 1);
  EXPECT_EQ(profile.getHighestLevel(), (std::pair<int, int>{0, 1}));
  EXPECT_EQ(profile.getNextLevel(0), 1);  // level 1 has no readable star
  // Episode 7's only record has level 25, which is ignored, so the episode starts at 0.
  EXPECT_EQ(profile.getNextLevel(7), 0);
  const std::unique_ptr<TDLevelResult> record = profile.getLevelRecord(0, 0);
  ASSERT_NE(record, nullptr);
  // Both an overflowing kills and a high of 12abc read 0; a value that is only partly numeric is
  // not taken.
  EXPECT_EQ(record->kills, 0);
  EXPECT_EQ(record->high, 0);
  EXPECT_EQ(record->stars, 2);
  EXPECT_EQ(profile.getLevelRecord(5, 0), nullptr);

  // "lots" reads 0 gems. A sound of -3 clamps to 0, and a music of 7 clamps to 1.
  EXPECT_EQ(profile.getGems(), 0);
  EXPECT_FLOAT_EQ(profile.getSoundVolume(), 0.0f);
  EXPECT_FLOAT_EQ(profile.getMusicVolume(), 1.0f);
  // An unreadable fs falls back to fullscreen, while an unreadable avail reads as unavailable.
  EXPECT_TRUE(profile.isFullscreen());
  EXPECT_FALSE(profile.isTutorialAvailable());
  // Step 2's state q reads 0, and a step with id x does not become step 0.
  EXPECT_EQ(profile.getTutorialStepState(2), 0);
  EXPECT_FALSE(profile.isSpotOwned(L"", 0, 0));
  EXPECT_FALSE(profile.isSpotOwned(L"s", 0, 3));
  // Upgrade 4 is found even though its level q reads 0. The entries with id x or no id match
  // neither 0 nor -1.
  EXPECT_EQ(profile.getUpgradeLevel(4), 0);
  EXPECT_EQ(profile.getUpgradeLevel(0), -2);
  EXPECT_EQ(profile.getUpgradeLevel(-1), -2);

  // Writing over garbage gives sound values again.
  profile.saveLevelResult(0, 0, Result(10, 5, 1, 2));
  profile.addGems(4);
  // The file's 0 gems plus the result's 2 plus 4 gives 6.
  EXPECT_EQ(Reload().getGems(), 6);
  const std::unique_ptr<TDLevelResult> updated = mProfile->getLevelRecord(0, 0);
  ASSERT_NE(updated, nullptr);
  EXPECT_EQ(updated->high, 15);
  EXPECT_EQ(updated->stars, 2);

  // The last episode a record may have is 99.
  mProfile->setMode(1);
  EXPECT_EQ(mProfile->getHighestLevel(), (std::pair<int, int>{99, 3}));
  // Indices no look-up would find are not stored (they would pile up on every call).
  mProfile->ensureLevelRecord(100, 0);
  mProfile->ensureLevelRecord(100, 0);
  mProfile->saveLevelResult(0, 20, Result(1, 0, 1, 3, /*mode=*/1));
  int records = 0;
  for (auto* level = Section("levels")->FirstChildElement("level"); level; level = level->NextSiblingElement("level"))
    ++records;
  // Thirteen records were in the file, and none of the three calls above added one.
  EXPECT_EQ(records, 13);
  // 6 + 3 = 9: the level-20 result's gems are added even though its record is not stored.
  EXPECT_EQ(mProfile->getGems(), 9);  // the result's gems count all the same
}

TEST_F(TDProfileTest, GemAmountsFromTheFile) {
  const struct {
    const char* text;
    int gems;
  } cases[] = {{"-5", 0}, {"-2147483648", 0}, {"2147483647", INT_MAX}, {"lots", 0}, {"12abc", 0}, {"99999999999", 0}, {"", 0}};
  for (const auto& c : cases) {
    Put(ProfilesFile(std::string("<Profile name=\"A\"><gems amount=\"") + c.text + "\"/></Profile>"));
    EXPECT_EQ(Reload().getGems(), c.gems) << c.text;
  }
}

TEST_F(TDProfileTest, NonFiniteVolumesFromTheFile) {
  const struct {
    const char* text;
    float volume;
  } cases[] = {{"nan", 0.0f}, {"inf", 1.0f}, {"-inf", 0.0f}, {" 0.5 ", 0.5f}, {"1e400", 0.0f}, {"", 0.0f}};
  for (const auto& c : cases) {
    Put(ProfilesFile(std::string("<Profile name=\"A\"><sound v=\"") + c.text + "\"/></Profile>"));
    EXPECT_FLOAT_EQ(Reload().getSoundVolume(), c.volume) << c.text;
  }
}

}  // namespace
