#include "Src/td/data/TDProfile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <tinyxml2.h>

#include "Core/Base/Encoding.h"
#include "Core/File/Profiles.h"
#include "Core/Math/MathFunctions.h"

namespace {

using tinyxml2::XMLElement;

constexpr const char* kLevels = "levels";
constexpr const char* kLevel = "level";
constexpr const char* kTowers = "towers";
constexpr const char* kFullscreen = "fs";
constexpr const char* kGems = "gems";
constexpr const char* kAmount = "amount";
constexpr const char* kSound = "sound";
constexpr const char* kMusic = "music";
constexpr const char* kMode = "mode";
constexpr const char* kValue = "v";
constexpr const char* kTutorial = "tutorial";
constexpr const char* kAvailable = "avail";
constexpr const char* kStep = "step";
constexpr const char* kParam = "param";
constexpr const char* kOwned = "owned";
constexpr const char* kSpot = "spot";
constexpr const char* kUpgrades = "upgrades";
constexpr const char* kUpgrade = "upgrade";
constexpr const char* kId = "id";
constexpr const char* kName = "name";
constexpr const char* kState = "state";
constexpr const char* kEpisode = "episode";
constexpr const char* kN = "n";
constexpr const char* kCombo = "combo";
constexpr const char* kKills = "kills";
constexpr const char* kHealthBonus = "healthBonus";
constexpr const char* kStars = "stars";
constexpr const char* kHigh = "high";

// Everything below reads "profiles.xml", which the player may have edited or a crash may
// have cut: a value that is missing, malformed or out of range reads as the fallback.
std::string_view Trimmed(const char* text) {
  std::string_view view(text);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!view.empty() && blank(view.front())) view.remove_prefix(1);
  while (!view.empty() && blank(view.back())) view.remove_suffix(1);
  return view;
}

// Present, in int range, and nothing else in the text.
std::optional<int> ParseInt(const char* text) {
  std::string_view view = Trimmed(text);
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  if (view.empty() || error != std::errc() || end != view.data() + view.size()) return std::nullopt;
  return value;
}

int ReadInt(const XMLElement& element, const char* name, int fallback = 0) {
  const char* text = element.Attribute(name);
  return text ? ParseInt(text).value_or(fallback) : fallback;
}

float ReadFloat(const XMLElement& element, const char* name, float fallback) {
  const char* text = element.Attribute(name);
  if (!text) return fallback;
  std::string_view view = Trimmed(text);
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  float value = 0.0f;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  if (error != std::errc() || end != view.data() + view.size() || view.empty()) return fallback;
  return value;
}

// Bool setters write "true"/"false"; older writers and hand edits use integers.
bool ReadBool(const XMLElement& element, const char* name, bool fallback) {
  const char* text = element.Attribute(name);
  if (!text) return fallback;
  const std::string_view view = Trimmed(text);
  std::string lower(view);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (lower == "true") return true;
  if (lower == "false") return false;
  if (const std::optional<int> number = ParseInt(text)) return *number != 0;
  return fallback;
}

// NaN from the file or a caller becomes the fallback; infinities clamp like any value.
float ClampVolume(float volume, float fallback) {
  if (std::isnan(volume)) return fallback;
  return std::clamp(volume, 0.0f, 1.0f);
}

XMLElement* Child(XMLElement& parent, const char* name) { return parent.FirstChildElement(name); }

XMLElement* ChildOrNew(XMLElement& parent, const char* name) {
  if (XMLElement* child = parent.FirstChildElement(name)) return child;
  return parent.InsertNewChildElement(name);
}

// A level record with indices the queries can use: the file may hold any numbers.
struct RecordKey {
  int episode;
  int level;
  int mode;
};

// Indices a record can be found under: inside an episode, and an episode the game can have.
bool UsableIndices(int episode, int level) {
  return episode >= 0 && episode < TDProfile::kMaxEpisodes && level >= 0 && level < TDProfile::kLevelsPerEpisode;
}

// A missing index reads as 0; one that does not parse or is not usable makes the record
// unusable rather than progress on some other level.
std::optional<RecordKey> KeyOf(const XMLElement& record) {
  const auto index = [&](const char* name) -> std::optional<int> {
    const char* text = record.Attribute(name);
    return text ? ParseInt(text) : std::optional<int>(0);
  };
  const std::optional<int> episode = index(kEpisode);
  const std::optional<int> level = index(kN);
  if (!episode || !level || !UsableIndices(*episode, *level)) return std::nullopt;
  return RecordKey{*episode, *level, ReadInt(record, kMode)};
}

// Visits the usable records of one mode, in document order.
template <class Visit>
void ForEachRecord(XMLElement& profile, int mode, Visit visit) {
  XMLElement* levels = Child(profile, kLevels);
  if (!levels) return;
  for (XMLElement* record = levels->FirstChildElement(kLevel); record; record = record->NextSiblingElement(kLevel)) {
    const std::optional<RecordKey> key = KeyOf(*record);
    if (key && key->mode == mode) visit(*record, *key);
  }
}

XMLElement* FindRecord(XMLElement& profile, int episode, int level, int mode) {
  XMLElement* found = nullptr;
  ForEachRecord(profile, mode, [&](XMLElement& record, const RecordKey& key) {
    if (!found && key.episode == episode && key.level == level) found = &record;
  });
  return found;
}

XMLElement* FindById(XMLElement& parent, const char* name, int id) {
  for (XMLElement* child = parent.FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
    const char* text = child->Attribute(kId);
    if (text && ParseInt(text) == id) return child;
  }
  return nullptr;
}

int ModeOf(XMLElement& profile) {
  const XMLElement* mode = Child(profile, kMode);
  return mode ? ReadInt(*mode, kValue) : 0;
}

}  // namespace

TDProfile::TDProfile(file::Profiles& store) : mStore(&store) {
  current();  // loads the store when needed and reads the mode
  refreshNames();
  ensureSections();
}

TDProfile::~TDProfile() = default;

XMLElement& TDProfile::current() {
  XMLElement* element = mStore->GetCurrentProfile();
  if (!element) {
    mStore->Load();  // afterwards there is always a current profile
    element = mStore->GetCurrentProfile();
  }
  follow(element);
  return *element;
}

void TDProfile::follow(XMLElement* element) const {
  if (element == mFollowed) return;
  // The cached mode belongs to the profile it was read from.
  mFollowed = element;
  mMode = element ? ModeOf(*element) : 0;
  ++mRevision;
}

std::uint64_t TDProfile::revision() const {
  follow(mStore->GetCurrentProfile());
  return mRevision;
}

// ---- profiles ----

void TDProfile::refreshNames() {
  const std::vector<std::wstring> names = mStore->GetProfileNames();
  mOtherNames.clear();
  if (names.size() == 1) {
    // A lone profile is not shown by name.
    mCurrentName.clear();
    return;
  }
  if (names.size() >= 2) mOtherNames.assign(names.begin() + 1, names.end());
  mCurrentName = mStore->GetCurrentProfileName();
}

void TDProfile::ensureSections() {
  XMLElement& profile = current();
  ChildOrNew(profile, kLevels);
  ChildOrNew(profile, kTowers);
  // Only a new flag starts as fullscreen: the player's windowed choice must survive starts.
  if (!Child(profile, kFullscreen)) profile.InsertNewChildElement(kFullscreen)->SetAttribute(kValue, 1);
}

void TDProfile::createProfile(const std::wstring& name) {
  if (mScreen) {
    const std::vector<std::wstring> names = mStore->GetProfileNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      // A new profile keeps the window's present mode; without its own flag it would count as
      // fullscreen and switch a windowed game over.
      mStore->SelectProfile(name);
      XMLElement& profile = current();
      if (!Child(profile, kFullscreen))
        profile.InsertNewChildElement(kFullscreen)->SetAttribute(kValue, mScreen->isFullscreen() ? 1 : 0);
    }
  }
  selectProfile(name);
  ensureSections();
}

void TDProfile::selectProfile(const std::wstring& name) {
  mCurrentName = name;
  mStore->SelectProfile(name);
  changed();  // also when the same element is selected again: its content may differ
  getMode();  // the new profile's mode, not the previous one's
  save();
  if (mScreen) {
    const bool wish = isFullscreen();
    if (wish != mScreen->isFullscreen()) mScreen->switchScreenMode();
  }
  refreshNames();
}

void TDProfile::renameProfile(const std::wstring& name) {
  // The store refuses a name another profile has; selecting that name then would switch
  // to the other profile instead of renaming this one.
  if (mStore->RenameCurrentProfile(name) != QS_OK) return;
  mStore->SelectProfile(name);
  changed();
  getMode();
  save();
  refreshNames();
}

void TDProfile::deleteProfile() {
  mStore->DeleteProfile(mCurrentName);
  changed();
  const std::vector<std::wstring> names = mStore->GetProfileNames();
  if (names.size() < 2) {
    selectProfile(mStore->GetCurrentProfileName());
    mCurrentName.clear();
  } else {
    selectProfile(names[1]);
  }
  refreshNames();
}

void TDProfile::save() { mStore->Save(); }  // the store logs a failure

// ---- level records ----

std::unique_ptr<TDLevelResult> TDProfile::getLevelRecord(int episode, int level) {
  XMLElement& profile = current();  // before mMode: following another profile re-reads it
  const XMLElement* record = FindRecord(profile, episode, level, mMode);
  if (!record) return nullptr;
  auto result = std::make_unique<TDLevelResult>();
  result->kills = ReadInt(*record, kKills);
  result->combo = ReadInt(*record, kCombo);
  result->healthBonus = ReadInt(*record, kHealthBonus);
  result->stars = ReadInt(*record, kStars);
  result->gems = ReadInt(*record, kGems);
  result->high = ReadInt(*record, kHigh);
  result->mode = ReadInt(*record, kMode);
  return result;
}

void TDProfile::ensureLevelRecord(int episode, int level) {
  XMLElement& profile = current();
  // A record no look-up would find would be added again on every call.
  if (!UsableIndices(episode, level) || FindRecord(profile, episode, level, mMode)) return;
  XMLElement* record = ChildOrNew(profile, kLevels)->InsertNewChildElement(kLevel);
  record->SetAttribute(kN, level);
  record->SetAttribute(kEpisode, episode);
  record->SetAttribute(kCombo, 0);
  record->SetAttribute(kKills, 0);
  record->SetAttribute(kHealthBonus, 0);
  record->SetAttribute(kStars, 0);
  record->SetAttribute(kGems, 0);
  record->SetAttribute(kHigh, 0);
  record->SetAttribute(kMode, mMode);
  changed();
  save();
}

void TDProfile::removeLevelRecord(int episode, int level) {
  XMLElement& profile = current();
  XMLElement* record = FindRecord(profile, episode, level, mMode);
  if (!record) return;
  record->Parent()->DeleteChild(record);
  changed();
  save();
}

void TDProfile::saveLevelResult(int episode, int level, const TDLevelResult& result) {
  XMLElement& profile = current();
  // The record belongs to the mode the result was played in: looking it up by another mode
  // and then writing the result's mode into it would merge two modes' records.
  const int high = result.totalScore();
  if (!UsableIndices(episode, level)) {
    // Nothing could find the record; the gems are the player's all the same.
  } else if (XMLElement* record = FindRecord(profile, episode, level, result.mode)) {
    record->SetAttribute(kCombo, result.combo);
    record->SetAttribute(kKills, result.kills);
    record->SetAttribute(kHealthBonus, result.healthBonus);
    record->SetAttribute(kGems, result.gems);
    record->SetAttribute(kMode, result.mode);
    if (high > ReadInt(*record, kHigh)) record->SetAttribute(kHigh, high);
    if (result.stars > ReadInt(*record, kStars)) record->SetAttribute(kStars, result.stars);
  } else {
    record = ChildOrNew(profile, kLevels)->InsertNewChildElement(kLevel);
    record->SetAttribute(kN, level);
    record->SetAttribute(kEpisode, episode);
    record->SetAttribute(kCombo, result.combo);
    record->SetAttribute(kKills, result.kills);
    record->SetAttribute(kHealthBonus, result.healthBonus);
    record->SetAttribute(kStars, result.stars);
    record->SetAttribute(kGems, result.gems);
    record->SetAttribute(kHigh, high);
    record->SetAttribute(kMode, result.mode);
  }
  changed();
  addGems(result.gems);  // saves
}

int TDProfile::getNextLevel(int episode) {
  XMLElement& profile = current();
  // One pass: the first record of each level index, as a look-up would find it.
  std::array<const XMLElement*, kLevelsPerEpisode> records{};
  ForEachRecord(profile, mMode, [&](XMLElement& record, const RecordKey& key) {
    if (key.episode == episode && !records[static_cast<std::size_t>(key.level)]) {
      records[static_cast<std::size_t>(key.level)] = &record;
    }
  });
  for (int i = 0; i < kLevelsPerEpisode; ++i) {
    if (!records[static_cast<std::size_t>(i)]) {
      if (i == 0) return 0;
      // A level played without a star must be won before the next one opens; also the last
      // level: 0-18 recorded with 18 unwon gives 18, not 19, so no level opens past an unwon one.
      return ReadInt(*records[static_cast<std::size_t>(i - 1)], kStars) < 1 ? i - 1 : i;
    }
  }
  return kLevelsPerEpisode - 1;
}

int TDProfile::getMaxEpisode() {
  XMLElement& profile = current();
  int highest = 0;
  ForEachRecord(profile, mMode, [&](XMLElement&, const RecordKey& key) { highest = std::max(highest, key.episode); });
  return highest;
}

int TDProfile::getMaxLevel() {
  XMLElement& profile = current();
  int highest = 0;
  ForEachRecord(profile, mMode, [&](XMLElement&, const RecordKey& key) { highest = std::max(highest, key.level); });
  return highest;
}

std::pair<int, int> TDProfile::getHighestLevel() {
  XMLElement& profile = current();
  // Unlock checks ask for every candidate: walk the records once per revision.
  if (mHighestRevision == mRevision) return mHighest;
  mHighest = {0, 0};
  ForEachRecord(profile, mMode, [&](XMLElement&, const RecordKey& key) {
    mHighest = std::max(mHighest, std::pair<int, int>{key.episode, key.level});
  });
  mHighestRevision = mRevision;
  return mHighest;
}

// ---- gems ----

int TDProfile::getGems() {
  XMLElement& profile = current();
  // A hand-edited debt would make every purchase impossible.
  if (const XMLElement* gems = Child(profile, kGems)) return std::max(ReadInt(*gems, kAmount), 0);
  profile.InsertNewChildElement(kGems)->SetAttribute(kAmount, mStartGems);
  return mStartGems;
}

void TDProfile::setGems(int gems) {
  ChildOrNew(current(), kGems)->SetAttribute(kAmount, gems);
  save();
}

void TDProfile::addGems(int gems) {
  // A profile without gems starts from the start gems, not from what is being added.
  const int amount = math::SaturatingAdd(getGems(), gems);
  Child(current(), kGems)->SetAttribute(kAmount, amount);
  save();
}

// ---- settings ----

namespace {

float GetVolume(XMLElement& profile, const char* name) {
  if (const XMLElement* element = Child(profile, name)) return ClampVolume(ReadFloat(*element, kValue, 0.0f), 0.0f);
  profile.InsertNewChildElement(name)->SetAttribute(kValue, 1.0f);
  return 1.0f;
}

void SetVolume(XMLElement& profile, const char* name, float volume) {
  ChildOrNew(profile, name)->SetAttribute(kValue, ClampVolume(volume, 0.0f));
}

}  // namespace

float TDProfile::getSoundVolume() { return GetVolume(current(), kSound); }

void TDProfile::setSoundVolume(float volume) {
  SetVolume(current(), kSound, volume);
  save();
}

float TDProfile::getMusicVolume() { return GetVolume(current(), kMusic); }

void TDProfile::setMusicVolume(float volume) {
  SetVolume(current(), kMusic, volume);
  save();
}

bool TDProfile::isFullscreen() {
  const XMLElement* fs = Child(current(), kFullscreen);
  return !fs || ReadBool(*fs, kValue, true);
}

void TDProfile::setFullscreen(bool fullscreen) {
  ChildOrNew(current(), kFullscreen)->SetAttribute(kValue, fullscreen);
  save();
}

int TDProfile::getMode() {
  XMLElement& profile = current();
  if (!Child(profile, kMode)) profile.InsertNewChildElement(kMode)->SetAttribute(kValue, 0);
  const int mode = ModeOf(profile);
  if (mode != mMode) {
    mMode = mode;  // the element was changed behind this object's back
    changed();
  }
  return mMode;
}

void TDProfile::setMode(int mode) {
  getMode();
  Child(current(), kMode)->SetAttribute(kValue, mode);
  mMode = mode;
  changed();
  save();
}

// ---- tutorial ----

bool TDProfile::isTutorialAvailable() {
  const XMLElement* tutorial = Child(current(), kTutorial);
  return !tutorial || ReadBool(*tutorial, kAvailable, false);
}

void TDProfile::setTutorialAvailable(bool available) {
  ChildOrNew(current(), kTutorial)->SetAttribute(kAvailable, available);
  save();
}

namespace {

// A new tutorial section is available: creating it must not switch the tutorial off, which
// a section without "avail" would.
XMLElement& TutorialOf(XMLElement& profile) {
  if (XMLElement* tutorial = Child(profile, kTutorial)) return *tutorial;
  XMLElement* tutorial = profile.InsertNewChildElement(kTutorial);
  tutorial->SetAttribute(kAvailable, 1);
  return *tutorial;
}

XMLElement* FindParam(XMLElement& tutorial, const std::string& name) {
  for (XMLElement* param = tutorial.FirstChildElement(kParam); param; param = param->NextSiblingElement(kParam)) {
    const char* stored = param->Attribute(kName);
    if (stored && name == stored) return param;
  }
  return nullptr;
}

}  // namespace

int TDProfile::getTutorialStepState(int id) {
  XMLElement& tutorial = TutorialOf(current());
  if (const XMLElement* step = FindById(tutorial, kStep, id)) return ReadInt(*step, kState);
  XMLElement* step = tutorial.InsertNewChildElement(kStep);
  step->SetAttribute(kId, id);
  step->SetAttribute(kState, 0);
  save();
  return 0;
}

void TDProfile::setTutorialStepState(int id, int state) {
  getTutorialStepState(id);
  FindById(TutorialOf(current()), kStep, id)->SetAttribute(kState, state);
  save();
}

int TDProfile::getTutorialParam(const std::wstring& name) {
  XMLElement& tutorial = TutorialOf(current());
  const std::string narrow = base::ToNarrow(name, base::EncodingUtf8);
  if (const XMLElement* param = FindParam(tutorial, narrow)) return ReadInt(*param, kValue);
  XMLElement* param = tutorial.InsertNewChildElement(kParam);
  param->SetAttribute(kName, narrow.c_str());
  param->SetAttribute(kValue, 0);
  save();
  return 0;
}

void TDProfile::setTutorialParam(const std::wstring& name, int value) {
  getTutorialParam(name);
  FindParam(TutorialOf(current()), base::ToNarrow(name, base::EncodingUtf8))->SetAttribute(kValue, value);
  save();
}

// ---- owned spots ----

void TDProfile::addOwnedSpot(const std::wstring& spot, int episode, int level) {
  if (isSpotOwned(spot, episode, level)) return;  // bought once is enough
  XMLElement* element = ChildOrNew(current(), kOwned)->InsertNewChildElement(kSpot);
  element->SetAttribute(kName, base::ToNarrow(spot, base::EncodingUtf8).c_str());
  element->SetAttribute(kEpisode, episode);
  element->SetAttribute(kLevel, level);
  save();
}

bool TDProfile::isSpotOwned(const std::wstring& spot, int episode, int level) {
  const XMLElement* owned = Child(current(), kOwned);
  if (!owned) return false;
  const std::string name = base::ToNarrow(spot, base::EncodingUtf8);
  for (const XMLElement* element = owned->FirstChildElement(kSpot); element;
       element = element->NextSiblingElement(kSpot)) {
    const char* stored = element->Attribute(kName);
    const char* storedEpisode = element->Attribute(kEpisode);
    const char* storedLevel = element->Attribute(kLevel);
    if (stored && storedEpisode && storedLevel && name == stored && ParseInt(storedEpisode) == episode &&
        ParseInt(storedLevel) == level) {
      return true;
    }
  }
  return false;
}

// ---- upgrades ----

int TDProfile::getUpgradeLevel(int id) {
  XMLElement& profile = current();
  if (XMLElement* upgrades = Child(profile, kUpgrades)) {
    const XMLElement* upgrade = FindById(*upgrades, kUpgrade, id);
    return upgrade ? ReadInt(*upgrade, kLevel) : -2;
  }
  // Every upgrade unbought: nothing owned changes.
  XMLElement* upgrades = profile.InsertNewChildElement(kUpgrades);
  for (const int upgradeId : mUpgradeIds) {
    XMLElement* upgrade = upgrades->InsertNewChildElement(kUpgrade);
    upgrade->SetAttribute(kId, upgradeId);
    upgrade->SetAttribute(kLevel, -1);
  }
  save();
  return -1;
}

void TDProfile::setUpgradeLevel(int id, int level) {
  getUpgradeLevel(id);  // creates the list when missing
  XMLElement& upgrades = *Child(current(), kUpgrades);
  // A fresh list reports -1 for any id, also one outside the table: look, don't trust it.
  XMLElement* upgrade = FindById(upgrades, kUpgrade, id);
  if (!upgrade) {
    upgrade = upgrades.InsertNewChildElement(kUpgrade);
    upgrade->SetAttribute(kId, id);
  }
  upgrade->SetAttribute(kLevel, level);
  changed();
  save();
}
