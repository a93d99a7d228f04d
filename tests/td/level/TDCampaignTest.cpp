// Every level of the sample campaign played headless by the reference player, the way a
// player reaches it: a profile holding one-star records of every earlier level in the mode
// played (records and unlocks are per mode) and no shop upgrades. A level it cannot win is
// changed in its data (content/levelgen.py), never here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "Core/File/Profiles.h"
#include "Platform/System/Directory.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDReferencePlayer.h"

namespace {

constexpr int kEpisodes = 2;
constexpr int kLevels = 20;
constexpr int kFrameLimit = 60 * 60 * 30;  // half an hour of play at the fast speed

using LevelKey = std::pair<int, int>;  // episode and level index, from 0

class TDCampaignTest : public test::TDLevelTest, public ::testing::WithParamInterface<LevelKey> {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
  }

  // A fresh profile in that mode with one-star records of every level before (episode, level).
  static void PrepareProfile(const std::wstring& name, int mode, int episode, int level) {
    file::Profiles::Instance()->SelectProfile(name);
    TDProfile profile(*file::Profiles::Instance());
    profile.setMode(mode);
    for (int e = 0; e <= episode; ++e) {
      for (int l = 0; l < (e < episode ? kLevels : level); ++l) {
        TDLevelResult result;
        result.stars = 1;
        result.kills = 100;
        result.mode = mode;
        profile.saveLevelResult(e, l, result);
      }
    }
  }

  struct Run {
    int state = TDMap::kPlaying;
    int frames = 0;
    int towers = 0;
    int upgrades = 0;
    float lives = 0.0f;
    int waves = 0;
    int wavesDone = 0;
  };

  Run Play(int mode, bool towers) {
    const auto [episode, level] = GetParam();
    const std::wstring name = L"mode" + std::to_wstring(mode) + (towers ? L"" : L"bare");
    PrepareProfile(name, mode, episode, level);
    test::ReferencePlayer player(episode, level, towers);
    EXPECT_EQ(player.map->gameMode, mode);
    if (!towers) player.map->towers.clear();  // nothing refers to them before the first frame
    Run run;
    run.state = player.play(kFrameLimit);
    run.frames = player.frames;
    run.towers = player.towersBuilt;
    run.upgrades = player.upgradesBought;
    run.lives = player.map->lives;
    run.waves = player.map->waves().countWaves();
    run.wavesDone = player.map->waves().completedWaves();
    return run;
  }

  static std::string Describe(const Run& run) {
    return "state " + std::to_string(run.state) + " after " + std::to_string(run.frames) + " frames, waves " +
           std::to_string(run.wavesDone) + "/" + std::to_string(run.waves) + ", lives " +
           std::to_string(run.lives) + ", towers " + std::to_string(run.towers) + ", upgrades " +
           std::to_string(run.upgrades);
  }
};

// Without towers every level is lost; with them the reference player wins it in modes 0 and
// 1. Mode 2 is played and its outcome recorded as a test property (and printed), as are the
// others.
TEST_P(TDCampaignTest, ReferencePlayerWinsInModesZeroAndOneAndLosesWithoutTowers) {
  const auto [episode, level] = GetParam();
  char file[64];
  std::snprintf(file, sizeof file, "td/level_%02d_%02d.xml", episode + 1, level + 1);
  ASSERT_TRUE(std::filesystem::exists(file)) << file;

  const Run bare = Play(1, false);
  EXPECT_EQ(bare.state, TDMap::kLost) << Describe(bare);
  EXPECT_EQ(bare.towers, 0);

  for (int mode : {0, 1, 2}) {
    const Run run = Play(mode, true);
    RecordProperty("mode" + std::to_string(mode), Describe(run));
    std::printf("%s mode %d: %s\n", file, mode, Describe(run).c_str());
    EXPECT_GT(run.towers, 0) << "mode " << mode;
    if (mode < 2) {
      EXPECT_EQ(run.state, TDMap::kWon) << "mode " << mode << ": " << Describe(run);
    } else {
      EXPECT_TRUE(run.state == TDMap::kWon || run.state == TDMap::kLost) << Describe(run);
    }
  }
}

std::string LevelName(const ::testing::TestParamInfo<LevelKey>& info) {
  char name[64];
  std::snprintf(name, sizeof name, "level_%02d_%02d", info.param.first + 1, info.param.second + 1);
  return name;
}

// Every level; under the address sanitizer, which runs the same code ten times slower, every
// fifth (the plain build plays them all).
std::vector<LevelKey> CampaignLevels() {
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kEvery = 5;
#else
  constexpr int kEvery = 1;
#endif
  std::vector<LevelKey> out;
  for (int e = 0; e < kEpisodes; ++e) {
    for (int l = 0; l < kLevels; ++l) {
      if ((e * kLevels + l) % kEvery == 0) out.emplace_back(e, l);
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Campaign, TDCampaignTest, ::testing::ValuesIn(CampaignLevels()), LevelName);

}  // namespace
