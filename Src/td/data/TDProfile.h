#pragma once
// The game's view of the current player profile inside "profiles.xml": level results,
// gems, volumes, screen mode, difficulty mode, tutorial progress, bought build spots and
// upgrade levels. Getters create missing elements with their defaults in memory (they reach
// the file with the next save); setters save at once.
//
// (episode, level) is the argument order of every call; indices are 0-based.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Math/MathFunctions.h"

namespace file {
class Profiles;
}
namespace tinyxml2 {
class XMLElement;
}

// One level's result, as stored per (episode, level, mode).
struct TDLevelResult {
  int kills = 0;
  int combo = 0;
  int healthBonus = 0;
  int stars = 0;
  int gems = 0;
  int high = 0;
  int mode = 0;

  // The combo bonus was paid as gold and is no part of the score.
  int totalScore() const { return math::SaturatingAdd(kills, healthBonus); }
};

// The window's screen mode, as the profile switches it when another profile is selected.
class TDScreenMode {
 public:
  virtual ~TDScreenMode() = default;
  virtual bool isFullscreen() const = 0;
  // Switches between windowed and fullscreen (and records the new mode in the profile).
  virtual void switchScreenMode() = 0;
};

class TDProfile {
 public:
  static constexpr int kLevelsPerEpisode = 20;
  // Records of episodes at or above this are ignored: later screens index episode tables.
  static constexpr int kMaxEpisodes = 100;

  // Binds to the store's current profile (loading the store when needed), reads the names
  // and makes sure the fixed sections exist.
  explicit TDProfile(file::Profiles& store);
  ~TDProfile();
  TDProfile(const TDProfile&) = delete;
  TDProfile& operator=(const TDProfile&) = delete;

  // Values that come from the level data: the gems a new profile starts with (first value
  // of the setup sheet) and the ids of the upgrade table, in table order.
  void setStartGems(int gems) { mStartGems = gems; }
  void setUpgradeIds(std::vector<int> ids) { mUpgradeIds = std::move(ids); }
  // Null (the default) never switches.
  void setScreenMode(TDScreenMode* screen) { mScreen = screen; }

  // Profiles (wide names).
  void refreshNames();
  void ensureSections();
  void createProfile(const std::wstring& name);
  void selectProfile(const std::wstring& name);
  void renameProfile(const std::wstring& name);
  void deleteProfile();
  void save();
  const std::wstring& currentName() const { return mCurrentName; }
  const std::vector<std::wstring>& otherNames() const { return mOtherNames; }

  // Moves on with every change that can alter the owned upgrade steps or the progress:
  // upgrade levels, level records, the mode, another profile. A profile element the store
  // selected or reloaded directly counts as far as its address tells (a new element may
  // reuse a freed one's). Caches of derived values compare it.
  std::uint64_t revision() const;

  // Level records of the cached mode.
  std::unique_ptr<TDLevelResult> getLevelRecord(int episode, int level);
  void ensureLevelRecord(int episode, int level);
  // Takes the record of the cached mode away (a level start that failed takes back the
  // record it made, so that progress never counts a level that was not played).
  void removeLevelRecord(int episode, int level);
  void saveLevelResult(int episode, int level, const TDLevelResult& result);
  int getNextLevel(int episode);
  int getMaxEpisode();
  int getMaxLevel();
  // The highest (episode, level) pair among the records of the cached mode; (0, 0) when
  // there are none. Kept until the revision moves on.
  std::pair<int, int> getHighestLevel();

  int getGems();
  void setGems(int gems);
  void addGems(int gems);

  float getSoundVolume();
  void setSoundVolume(float volume);
  float getMusicVolume();
  void setMusicVolume(float volume);
  // True when "fs" is missing or set.
  bool isFullscreen();
  void setFullscreen(bool fullscreen);
  int getMode();
  void setMode(int mode);

  bool isTutorialAvailable();
  void setTutorialAvailable(bool available);
  int getTutorialStepState(int id);
  void setTutorialStepState(int id, int state);
  int getTutorialParam(const std::wstring& name);
  void setTutorialParam(const std::wstring& name, int value);

  void addOwnedSpot(const std::wstring& spot, int episode, int level);
  bool isSpotOwned(const std::wstring& spot, int episode, int level);

  // The owned step index of an upgrade: -1 nothing owned, -2 no record of that id.
  int getUpgradeLevel(int id);
  void setUpgradeLevel(int id, int level);

 private:
  // The store's current "Profile", looked up on every use: a pointer kept across calls would
  // dangle once the store reloads or deletes it. Loads the store when nothing is loaded.
  tinyxml2::XMLElement& current();
  // Notices another current element (selected or reloaded through the store directly): the
  // mode is read again from it and the revision moves on.
  void follow(tinyxml2::XMLElement* element) const;
  void changed() { ++mRevision; }

  file::Profiles* mStore;
  // Identity of the element last followed; compared, never dereferenced.
  mutable const void* mFollowed = nullptr;
  mutable std::uint64_t mRevision = 1;
  mutable int mMode = 0;
  std::uint64_t mHighestRevision = 0;  // 0: not computed
  std::pair<int, int> mHighest{0, 0};
  std::vector<std::wstring> mOtherNames;
  std::wstring mCurrentName;
  int mStartGems = 0;
  std::vector<int> mUpgradeIds;
  TDScreenMode* mScreen = nullptr;
};
