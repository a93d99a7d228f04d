/*
 * Holds a table of tagged sound entries read from a sheet and plays them. load rebuilds the
 * entries and creates one sound for each entry that names a file. Both play overloads find the
 * first matching entry that has a file and hand it to playEntry, and playMusic drives the sound
 * system's music. Both paths get their volume from profileVolume, which caches a TDProfile view
 * and rebuilds it when the profile store changes.
 */
#include "Src/td/data/SoundTags.h"

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/Base/Tokenizer.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"
#include "Core/File/Profiles.h"
#include "Core/Resource/ResourceManager.h"
#include "Core/Sound/Sound.h"
#include "Core/Sound/SoundSystem.h"
#include "Src/td/data/TDProfile.h"

namespace zq {

SoundTags::SoundTags() = default;

SoundTags::~SoundTags() = default;

std::vector<base::SingletoneBase*> SoundTags::GetDependencies() {
  // Only what exists: a sound system made now, at shut-down, would have no sounds of ours.
  std::vector<base::SingletoneBase*> dependencies;
  if (SoundSystem* sounds = SoundSystem::Existing()) dependencies.push_back(sounds);
  if (resource::ResourceManager* resources = resource::ResourceManager::Existing()) dependencies.push_back(resources);
  return dependencies;
}

void SoundTags::load(const std::wstring& sheet) {
  // Cleared first, so a missing sheet leaves nothing from an earlier load, and the old entries'
  // sounds are released with them.
  mEntries.clear();
  if (!file::FileManager::Instance()->Open(sheet)) {
    QS_LOG(L"%s(0): sound sheet not found; no sound plays\n") << sheet;
    return;
  }
  base::Tokenizer lines(base::ReadTextFile(sheet), '\n', /*skipEmpty=*/true);
  std::string line, tag, name;
  while (lines.Next(&line)) {
    line = base::RemoveChar(line, ' ');
    base::Trim(line);
    base::Tokenizer fields(line, ';', /*skipEmpty=*/false);
    tag.clear();
    name.clear();
    fields.Next(&tag);
    if (!tag.empty() && tag.front() == '#') continue;
    // Comment lines are skipped before this check, so only real entries count toward the cap, and
    // the line after the 4096th entry stops the read.
    if (mEntries.size() == kMaxEntries) {
      QS_LOG(L"%s(0): more than %d sounds; the rest is ignored\n") << sheet << static_cast<int>(kMaxEntries);
      break;
    }
    auto entry = std::make_unique<SoundTagEntry>();
    fields.Next(&name);
    fields.ReadFloat(&entry->volume).ReadInt(&entry->group);
    entry->tag = base::Utf8ToWide(tag);
    entry->file = base::Utf8ToWide(name);
    // Built from the converted wide tag rather than the raw field, so the UTF-8 overload compares
    // the same text that the wide overload does.
    entry->tagUtf8 = base::WideToUtf8(entry->tag);
    // An entry without a file never plays: it needs no sound (and no lookup of the folder).
    if (!name.empty()) {
      entry->sound = SoundSystem::Instance()->CreateSound(std::string(kSoundFolder) + base::WideToUtf8(entry->file));
    }
    mEntries.push_back(std::move(entry));
  }
}

void SoundTags::playEntry(SoundTagEntry& entry) {
  if (!entry.sound) return;
  entry.sound->SetVolume(profileVolume(/*music=*/false), 0.0f);
  entry.sound->Play();
}

bool SoundTags::play(const std::wstring& tag) {
  for (const auto& entry : mEntries) {
    if (entry->tag == tag && !entry->file.empty()) {
      playEntry(*entry);
      return true;
    }
  }
  return false;
}

void SoundTags::play(const std::string& tag) {
  // Compared in UTF-8: a tag per shot or hit is no reason to allocate.
  for (const auto& entry : mEntries) {
    if (entry->tagUtf8 == tag && !entry->file.empty()) {
      playEntry(*entry);
      return;
    }
  }
}

void SoundTags::playMusic(const std::wstring& path) {
  SoundSystem& sounds = *SoundSystem::Instance();
  if (path.empty()) {
    sounds.PlayMusic({});
  } else {
    sounds.PlayPlaylist({base::WideToUtf8(path)});
  }
  sounds.SetMusicVolume(profileVolume(/*music=*/true));
}

float SoundTags::profileVolume(bool music) {
  file::Profiles* store = file::Profiles::Existing();
  if (!store) {
    // Drops the view and the pointer to a store that no longer exists.
    mProfile.reset();
    mProfileStore = nullptr;
    return 1.0f;
  }
  // A replaced store gets a fresh view, because the old view would still read the store it was
  // made on.
  if (!mProfile || store != mProfileStore) {
    mProfile = std::make_unique<TDProfile>(*store);
    mProfileStore = store;
  }
  return music ? mProfile->getMusicVolume() : mProfile->getSoundVolume();
}

}  // namespace zq
