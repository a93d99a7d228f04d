// libFuzzer entry: any bytes as "td/sounds_sheet.csv", loaded into the sound-tag table over
// the offline mixer (one real sound, "a.wav", lies in the sound folder). The entries obey the
// sheet's rules (no blank in a tag or file name, no comment, a sound exactly for an entry with
// a file, no more than the bound), every entry's tag plays exactly when some entry with that
// tag has a file, and the mix stays in range.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Sound/Sound.h"
#include "Core/Sound/SoundSystem.h"
#include "Platform/Audio/Audio.h"
#include "Src/td/data/SoundTags.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// A 16-bit mono WAV of a short constant tone.
std::string SmallWav() {
  const std::uint32_t frames = 64, bytes = frames * 2;
  std::string wav = "RIFF";
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    wav.push_back(static_cast<char>(v));
    wav.push_back(static_cast<char>(v >> 8));
  };
  u32(36 + bytes);
  wav += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(44100);
  u32(44100 * 2);
  u16(2);
  u16(16);
  wav += "data";
  u32(bytes);
  for (std::uint32_t i = 0; i < frames; ++i) u16(8192);
  return wav;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratch();
    static SoundSystem::ScopedOutputMode offline(audio::OutputMode::Offline);
    std::filesystem::create_directories(fuzz::ScratchPath("td/data/sound"));
    const std::string wav = SmallWav();
    fuzz::WriteFile(fuzz::ScratchPath("td/data/sound/a.wav"), reinterpret_cast<const std::uint8_t*>(wav.data()),
                    wav.size());
    return true;
  }();
  (void)started;
  fuzz::WriteFile(fuzz::ScratchPath("td/sounds_sheet.csv"), data, size);
  zq::SoundTags& tags = zq::SoundTags::instance();
  tags.load(std::wstring(zq::SoundTags::kSheet));

  const auto& entries = tags.entries();
  if (entries.size() > zq::SoundTags::kMaxEntries) fuzz::Fail("more entries than the bound");
  for (const auto& entry : entries) {
    if (entry->tag.find_first_of(L" \n") != std::wstring::npos || entry->file.find_first_of(L" \n") != std::wstring::npos)
      fuzz::Fail("a blank or LF in a tag or file name");
    if (!entry->tag.empty() && entry->tag.front() == L'#') fuzz::Fail("a comment made an entry");
    if ((entry->sound != nullptr) == entry->file.empty()) fuzz::Fail("a sound without a file, or a file without one");
  }
  for (std::size_t i = 0; i < entries.size() && i < 64; ++i) {
    bool playable = false;
    for (const auto& other : entries) playable = playable || (other->tag == entries[i]->tag && !other->file.empty());
    if (tags.play(entries[i]->tag) != playable) fuzz::Fail("play disagrees with the table");
    tags.play(entries[i]->tagUtf8);
  }
  std::vector<float> out(2 * 256);
  SoundSystem::Instance()->GetAudio().Render(out.data(), 256);
  for (float v : out)
    if (!(v >= -1.0f && v <= 1.0f)) fuzz::Fail("mixed output out of range");
  return 0;
}
