// libFuzzer entry: any bytes as "profiles.xml". The store loads it (setting it aside when it
// is unusable), the game's view of the current profile reads and changes every kind of
// value, and what the store then saves loads again as it was written.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/File/Profiles.h"
#include "Src/td/data/TDProfile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void ReadEverything(TDProfile& profile) {
  for (int episode = -1; episode <= 2; ++episode) {
    profile.getNextLevel(episode);
    for (int level = -1; level <= 20; level += 7) profile.getLevelRecord(episode, level);
  }
  profile.getMaxEpisode();
  profile.getMaxLevel();
  profile.getHighestLevel();
  profile.getGems();
  profile.getSoundVolume();
  profile.getMusicVolume();
  profile.isFullscreen();
  profile.getMode();
  profile.isTutorialAvailable();
  profile.getTutorialStepState(1);
  profile.getTutorialParam(L"shop");
  profile.isSpotOwned(L"#1", 0, 0);
  profile.getUpgradeLevel(1);
  profile.getUpgradeLevel(-7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratch();
    fuzz::UseScratchUserFolder();
    return true;
  }();
  (void)started;
  const std::string path = fuzz::ScratchPath("user/profiles.xml");
  const std::string aside = path + ".bad";
  std::filesystem::remove(aside);
  fuzz::WriteFile(path, data, size);

  file::Profiles& store = *file::Profiles::Instance();
  store.Load();
  if (!store.GetCurrentProfile()) fuzz::Fail("no current profile after a load");
  {
    TDProfile profile(store);
    profile.setStartGems(5);
    profile.setUpgradeIds({1, 2, 3});
    ReadEverything(profile);
    TDLevelResult result;
    result.kills = 120;
    result.stars = 2;
    result.gems = 3;
    profile.saveLevelResult(0, 1, result);
    profile.setUpgradeLevel(2, 1);
    profile.setTutorialParam(L"shop", 2);
    profile.addOwnedSpot(L"#4", 0, 1);
    profile.setMode(2);
    ReadEverything(profile);
    const std::vector<std::wstring> others = profile.otherNames();
    if (!others.empty()) profile.selectProfile(others.front());
    profile.renameProfile(L"renamed");
    ReadEverything(profile);
    profile.deleteProfile();
  }

  // What was saved is read back without complaint.
  std::filesystem::remove(aside);
  store.Load();
  if (std::filesystem::exists(aside)) fuzz::Fail("the saved profiles do not load again");
  return 0;
}
