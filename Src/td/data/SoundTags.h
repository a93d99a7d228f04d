#pragma once
// Sound effects by tag ("buildTower", "tower10000shot", ...): a table read from the sheet
// "td/sounds_sheet.csv" that maps each tag to a file under "td/data/sound/" and keeps one
// ready sound (a channel on the loaded sample) per entry; and the music track at the
// profile's music volume. The level reaches it through its sound port.
//
// The sheet: UTF-8, byte-order mark and NUL handled as for every text file; one entry a line
// (LF); every space removed from a line wherever it stands, then tabs trimmed; fields
// "tag;file;volume;group;int" (the last read and dropped); a tag starting with '#' is a
// comment. Volume and group are kept but not applied.

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Singletone.h"
#include "Src/td/TDPorts.h"

class Sound;
class TDProfile;
namespace file {
class Profiles;
}

namespace zq {

struct SoundTagEntry {
  std::wstring tag;
  std::wstring file;  // relative to "td/data/sound/"
  int group = 0;
  float volume = 0.0f;
  std::unique_ptr<Sound> sound;  // null only for an entry without a file (it never plays)
  std::string tagUtf8;           // the tag as the level's port names it
};

class SoundTags : public base::Singletone<SoundTags>, public TDSoundTags {
 public:
  static constexpr std::wstring_view kSheet = L"td/sounds_sheet.csv";
  static constexpr std::string_view kSoundFolder = "td/data/sound/";
  // More lines than a sheet ever has: the rest is ignored (logged), so a damaged file cannot
  // open channels without end.
  static constexpr std::size_t kMaxEntries = 4096;

  static SoundTags& instance() { return *Instance(); }

  ~SoundTags() override;

  // Its sounds hold samples of the resource manager and channels of the sound system:
  // both go after it, whatever the order they were made in.
  std::vector<base::SingletoneBase*> GetDependencies() override;

  // Replaces every entry by the sheet's (through the file manager). A missing sheet is
  // logged and leaves the table empty.
  void load(const std::wstring& sheet) override;
  // The first entry with exactly this tag and a file: its sound restarts from the beginning
  // at the current profile's sound volume. False when there is none (nothing plays).
  bool play(const std::wstring& tag);
  // The port's form: the tag in UTF-8.
  void play(const std::string& tag) override;
  // A one-track playlist at the current profile's music volume; the empty path stops the
  // music.
  void playMusic(const std::wstring& path) override;

  const std::vector<std::unique_ptr<SoundTagEntry>>& entries() const { return mEntries; }

 private:
  friend class base::Singletone<SoundTags>;
  SoundTags();

  // The current profile's volume; 1 without a profile store (tools and headless runs).
  float profileVolume(bool music);
  void playEntry(SoundTagEntry& entry);

  std::vector<std::unique_ptr<SoundTagEntry>> mEntries;
  // A view of the store's current profile, made again when the store is another one.
  std::unique_ptr<TDProfile> mProfile;
  const file::Profiles* mProfileStore = nullptr;
};

}  // namespace zq
