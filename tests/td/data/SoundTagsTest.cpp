// Sound effects by tag over the offline mixer: how the sheet reads, which entry a tag plays,
// at what volume, and the sample content's sheet against its sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <tinyxml2.h>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Resource/ResourceManager.h"
#include "Core/Sound/Sound.h"
#include "Core/Sound/SoundSystem.h"
#include "Platform/Audio/Audio.h"
#include "Platform/System/Directory.h"
#include "Src/td/data/SoundTags.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDSheets.h"
#include "Src/td/data/TDSpellTable.h"
#include "tests/Platform/Audio/AudioTestKit.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempDir.h"

namespace {

using zq::SoundTags;

using Lines = test::LogLines;

// Levels of the test sounds (a 16-bit sample of 16384 plays at 0.5).
constexpr float kA = 0.5f;
// Worked levels: 12288 / 32768 = 0.375 and 4096 / 32768 = 0.125, next to kA's 16384 / 32768 = 0.5.
constexpr float kB = 0.375f;
constexpr float kC = 0.125f;

// Each test runs with a temporary folder as current directory and a profile store rooted in its
// "user/" folder. The test sounds sit under "td/data/sound/", the folder sheet file names resolve
// in.
class SoundTagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    base::MainLog::Instance()->AddTextOutput(std::make_unique<Lines>(log));
    // The profile store is rooted and loaded here, so Profile() has a store to read the volumes
    // from.
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(dir / "user/", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
    Put("td/data/sound/a.wav", test::ConstantWav(16384, 20000));
    Put("td/data/sound/b.wav", test::ConstantWav(12288, 20000));
    Put("td/data/sound/c.wav", test::ConstantWav(4096, 20000));
    // Sample i of the ramp is i, so its frame i plays at i / 32768. The restart test relies on
    // that.
    std::vector<int> ramp(5000);
    for (int i = 0; i < 5000; ++i) ramp[i] = i;
    Put("td/data/sound/ramp.wav", test::MakeWav(1, 44100, 16, ramp));
    Put("td/data/music/track.wav", test::ConstantWav(8192, 20000));
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  void Put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir / path).parent_path());
    test::WriteFile(dir / path, bytes);
  }
  // The same singleton is loaded each time, so a second call replaces the entries of the first, as
  // the replace test checks.
  SoundTags& Load(const std::string& sheet) {
    Put("td/sounds_sheet.csv", sheet);
    SoundTags& tags = SoundTags::instance();
    tags.load(L"td/sounds_sheet.csv");
    return tags;
  }
  // The offline mix gives two values per frame, so frame n starts at index 2 * n.
  static std::vector<float> Mix(std::uint32_t frames) {
    return test::RenderFrames(SoundSystem::Instance()->GetAudio(), frames);
  }
  // One frame's first value: the sum of every sound playing at this moment.
  static float Level() { return Mix(1)[0]; }
  static float Peak(std::uint32_t frames) {
    float peak = 0.0f;
    for (float v : Mix(frames)) peak = std::max(peak, std::abs(v));
    return peak;
  }
  static TDProfile Profile() { return TDProfile(*file::Profiles::Instance()); }
  int Logged(const std::wstring& part) const {
    int n = 0;
    for (const std::wstring& line : log) n += line.find(part) != std::wstring::npos;
    return n;
  }

  test::FakeSystem system;
  test::TempDir dir;
  // Keeps the sound system in offline output for the fixture's lifetime, so Mix renders without an
  // audio device.
  SoundSystem::ScopedOutputMode offline{audio::OutputMode::Offline};
  std::vector<std::wstring> log;
  std::string mPrevious;
};

TEST_F(SoundTagsTest, SheetReadsAsEntries) {
  using Entry = std::tuple<std::wstring, std::wstring, float, int>;  // tag, file, volume, group
  struct Case {
    const char* what;
    std::string sheet;
    std::vector<Entry> entries;
  };
  // Blanks inside tag, file and numbers are removed before parsing, so "0. 25" reads 0.25 and "1
  // 2" reads group 12. A missing volume or group reads 0.
  const Case cases[] = {
      {"all fields; the fifth is dropped", "simple;a.wav;0.5;3;99", {{L"simple", L"a.wav", 0.5f, 3}}},
      {"blanks inside tag and file removed", "tower 1 shot ; a .wav ;0. 25;1 2", {{L"tower1shot", L"a.wav", 0.25f, 12}}},
      {"tabs trimmed around the line and fields", "\tsimple\t;\ta.wav\t;\t2\t\n", {{L"simple", L"a.wav", 2.0f, 0}}},
      {"'#' after the blanks are removed: comments", "  # x;a.wav\n #;b.wav\nreal;c.wav\n#", {{L"real", L"c.wav", 0.0f, 0}}},
      {"'#' later in the tag is no comment", "a#;a.wav", {{L"a#", L"a.wav", 0.0f, 0}}},
      {"duplicate tags all kept, in order", "dup;;1\ndup;b.wav\ndup;c.wav",
       {{L"dup", L"", 1.0f, 0}, {L"dup", L"b.wav", 0.0f, 0}, {L"dup", L"c.wav", 0.0f, 0}}},
      {"a tag alone", "alone", {{L"alone", L"", 0.0f, 0}}},
      {"empty lines and byte-order mark", "\xEF\xBB\xBF\n\n x;a.wav \n\n", {{L"x", L"a.wav", 0.0f, 0}}},
      {"UTF-8 tag; invalid bytes as U+FFFD", "zw\xC3\xB6lf;a.wav\nbad\xFF;a.wav",
       {{L"zw\u00F6lf", L"a.wav", 0.0f, 0}, {L"bad\uFFFD", L"a.wav", 0.0f, 0}}},
      {"ends at a NUL", std::string("x;a.wav\0y;b.wav", 15), {{L"x", L"a.wav", 0.0f, 0}}},
      {"empty file", "", {}},
      {"blanks only", "  \t \n \n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Entry> read;
    for (const auto& e : Load(c.sheet).entries()) {
      read.emplace_back(e->tag, e->file, e->volume, e->group);
      // A sound object exists exactly for the entries whose file field is not empty.
      EXPECT_EQ(e->sound != nullptr, !e->file.empty());
    }
    EXPECT_EQ(read, c.entries);
  }
}

TEST_F(SoundTagsTest, PlayTakesTheFirstEntryWithTheExactTagAndAFile) {
  SoundTags& tags = Load("dup;;1\n dup ; b.wav\ndup;a.wav\nDup;c.wav\ntower 1 shot;c.wav\nsilent\n");
  EXPECT_TRUE(tags.play(L"dup"));
  // The empty dup entry is skipped. "b.wav" is the first dup with a file, so 0.375 plays.
  EXPECT_EQ(Level(), kB) << "the first with a file plays, not the empty one nor a later one";
  EXPECT_TRUE(tags.play(L"tower1shot")) << "written with blanks, found without them";
  // b.wav is still sounding when c.wav starts, so the levels add: 0.375 + 0.125 = 0.5.
  EXPECT_EQ(Level(), kB + kC);

  // The lookup removes no blanks and keeps case, so "dup " and "tower 1 shot" miss. "silent" has
  // an entry but no file, and "" matches nothing.
  for (const wchar_t* unknown : {L"DUP", L"du", L"dup ", L"tower 1 shot", L"silent", L"none", L""}) {
    EXPECT_FALSE(tags.play(unknown)) << base::WideToUtf8(unknown);
  }
  EXPECT_EQ(Level(), kB + kC) << "nothing more plays";

  // The level's port names tags in UTF-8.
  TDSoundTags& port = tags;
  // The UTF-8 overload finds "Dup", a separate entry with its own c.wav sound, which adds on top
  // of the c.wav already playing.
  port.play(std::string("Dup"));
  EXPECT_EQ(Level(), kB + kC + kC) << "the tag is case-sensitive: Dup is its own entry";
}

TEST_F(SoundTagsTest, SoundsPlayAtTheProfileSoundVolumeNotTheSheetVolume) {
  SoundTags& tags = Load("loud;a.wav;0.1\n");
  Profile().setSoundVolume(0.5f);
  ASSERT_TRUE(tags.play(L"loud"));
  // Peak over 20000 frames, the sound's whole length: 0.5 × 0.5 = 0.25, however loud the sheet's
  // 0.1 says.
  EXPECT_EQ(Peak(20000), kA * 0.5f) << "the offline mix peaks at half the sample";
  Profile().setSoundVolume(1.0f);
  ASSERT_TRUE(tags.play(L"loud"));
  EXPECT_EQ(Peak(100), kA);
  Profile().setSoundVolume(0.0f);
  ASSERT_TRUE(tags.play(L"loud"));
  EXPECT_EQ(Peak(100), 0.0f);
}

// Worked numbers: after 1000 frames the first play stands at frame 1000. A second voice on top
// would make frame 0 read 1000 / 32768, not 0, and frame 2 read 1002 / 32768, not 2 / 32768.
TEST_F(SoundTagsTest, PlayingAgainRestartsTheSoundOnItsOneChannel) {
  SoundTags& tags = Load("ramp;ramp.wav\n");
  ASSERT_TRUE(tags.play(L"ramp"));
  EXPECT_EQ(Mix(1000)[2 * 999], 999 / 32768.0f);
  ASSERT_TRUE(tags.play(L"ramp"));
  const std::vector<float> out = Mix(3);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[4], 2 / 32768.0f) << "from its start, not a second voice on top";
}

TEST_F(SoundTagsTest, LoadReplacesEveryEntryAndAMissingSheetLeavesNone) {
  SoundTags& tags = Load("a;a.wav\nb;b.wav\n");
  ASSERT_EQ(tags.entries().size(), 2u);
  ASSERT_TRUE(tags.play(L"a"));
  // The handle is taken before the reload, so the test can see whether the old channel still
  // plays.
  const audio::Handle channel = tags.entries()[0]->sound->GetChannel();
  Load("c;c.wav\n");
  ASSERT_EQ(tags.entries().size(), 1u);
  EXPECT_EQ(SoundSystem::Instance()->GetAudio().ChannelIsActive(channel), 0) << "old sounds go with their entries";
  EXPECT_FALSE(tags.play(L"a"));
  EXPECT_TRUE(tags.play(L"c"));

  // The entries from "c;c.wav" are still loaded until this load finds no file.
  std::filesystem::remove(dir / "td/sounds_sheet.csv");
  tags.load(L"td/sounds_sheet.csv");
  EXPECT_TRUE(tags.entries().empty());
  EXPECT_FALSE(tags.play(L"c"));
  EXPECT_EQ(Logged(L"td/sounds_sheet.csv(0): sound sheet not found"), 1);
}

TEST_F(SoundTagsTest, EntryWhoseFileDoesNotLoadPlaysNothingButCounts) {
  SoundTags& tags = Load("gone;missing.wav\n");
  ASSERT_NE(tags.entries()[0]->sound, nullptr);
  // The entry has a file name, so it has a sound object even though nothing decoded. Play answers
  // true, the mix stays at 0, and the log names the path under "td/data/sound/".
  EXPECT_TRUE(tags.play(L"gone")) << "an entry with a file name plays, even silently";
  EXPECT_EQ(Level(), 0.0f);
  EXPECT_EQ(Logged(L"td/data/sound/missing.wav(0): sound not found"), 1);
}

TEST_F(SoundTagsTest, MusicIsAOneTrackPlaylistAtTheProfileMusicVolume) {
  SoundTags& tags = SoundTags::instance();
  Profile().setMusicVolume(0.25f);
  tags.playMusic(L"td/data/music/track.wav");
  SoundSystem& sounds = *SoundSystem::Instance();
  EXPECT_EQ(sounds.GetPlaylist(), std::vector<std::string>{"td/data/music/track.wav"});
  EXPECT_EQ(sounds.GetMusicVolume(), 0.25f);
  // The track's samples are 8192 / 32768 = 0.25, played at music volume 0.25, giving 0.0625.
  EXPECT_EQ(Level(), 0.25f * 0.25f);
  tags.playMusic(L"");
  EXPECT_EQ(sounds.GetMusicStream(), 0u) << "the empty path stops the music";
  EXPECT_EQ(Level(), 0.0f);
}

TEST_F(SoundTagsTest, WithoutAProfileStoreSoundsPlayAtFullVolume) {
  Profile().setSoundVolume(0.5f);
  ASSERT_TRUE(Load("a;a.wav\n").play(L"a"));
  EXPECT_EQ(Level(), kA * 0.5f);
  // This removes the profile store with everything else. The next Load builds a new table with no
  // store beneath it.
  base::SingletoneRegistry::DestroyAll();  // a headless run or a tool: no store
  ASSERT_TRUE(Load("a;a.wav\n").play(L"a"));
  EXPECT_EQ(Level(), kA);
  EXPECT_EQ(file::Profiles::Existing(), nullptr) << "playing does not make a store";
}

TEST_F(SoundTagsTest, SoundsGoBeforeTheSoundSystemAndResourcesThoughMadeAfterThem) {
  // The registry deletes in creation order unless told otherwise: the table comes last here.
  base::SingletoneRegistry::DestroyAll();
  resource::ResourceManager::Instance();
  SoundSystem::Instance();
  // The destroy above dropped the log, so it is attached again.
  base::MainLog::Instance()->AddTextOutput(std::make_unique<Lines>(log));
  SoundTags& tags = Load("a;a.wav\n");
  ASSERT_TRUE(tags.play(L"a"));
  // Sorted, the table must come before both managers it plays through and loads from.
  base::SingletoneRegistry::Sort();
  const auto& order = base::SingletoneRegistry::Singletones();
  auto at = [&](const base::SingletoneBase* s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
  EXPECT_LT(at(&tags), at(SoundSystem::Existing()));
  EXPECT_LT(at(&tags), at(resource::ResourceManager::Existing()));
  base::SingletoneRegistry::DestroyAll();  // under the sanitizers: no sound reaches a freed manager
  EXPECT_EQ(SoundTags::Existing(), nullptr);
}

// The sample content: every tag the game plays, by name or built from the sample sheets, has
// an entry whose sound loads; so does every entry of the sheet.
TEST(SampleSoundTagsTest, EveryTagTheGamePlaysHasASoundThatLoads) {
  // Runs over the generated content, with offline output so every sound can be loaded and decoded
  // without a device.
  test::FakeSystem system;
  SoundSystem::ScopedOutputMode offline{audio::OutputMode::Offline};
  const std::string previous = platform::GetCurrentDirectory();
  ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
  std::vector<std::string> tags = {"simple",     "buildTower",  "sellTower",     "upgradeTower", "buySpot",
                                   "context_in", "context_out", "teleportEnemy", "winSound",     "loseSound"};
  {
    // Every row of the three sheets, children nested in their top-level rows.
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* data = buildSheetDocument(document);
    std::vector<int> rows[3];
    // The lambda passes itself as `self` to recurse. Each row's id comes before the ids of the
    // rows nested in it.
    auto collect = [](auto& self, const tinyxml2::XMLElement& parent, std::vector<int>& ids) -> void {
      for (const auto* row = parent.FirstChildElement("unit"); row; row = row->NextSiblingElement("unit")) {
        ids.push_back(row->IntAttribute("id"));
        self(self, *row, ids);
      }
    };
    const char* sections[3] = {"towers", "units", "ammo"};
    // The section order fixes the index meaning: 0 towers, 1 units, 2 ammo.
    for (int s = 0; s < 3; ++s) collect(collect, *data->FirstChildElement(sections[s]), rows[s]);
    for (int id : rows[0]) tags.push_back("tower" + std::to_string(id) + "shot");
    for (int id : rows[1]) {
      tags.push_back("enemy" + std::to_string(id) + "hit");
      tags.push_back("enemy" + std::to_string(id) + "die");
    }
    for (int id : rows[2]) tags.push_back("ammo" + std::to_string(id) + "hit");
    // Guards the built tag list against an empty or cut sheet document.
    EXPECT_EQ(rows[0].size(), 20u);
    EXPECT_EQ(rows[1].size(), 42u);
    EXPECT_EQ(rows[2].size(), 15u);
    const TDSpellTable spells;
    EXPECT_EQ(spells.records().size(), 5u);
    for (const auto& spell : spells.records()) tags.push_back("spell" + std::to_string(spell->spellId));
  }

  SoundTags& sounds = SoundTags::instance();
  sounds.load(std::wstring(SoundTags::kSheet));
  // Play answers true only when some entry has exactly this tag and a file, so each tag in the
  // list must have such an entry.
  for (const std::string& tag : tags) EXPECT_TRUE(sounds.play(base::Utf8ToWide(tag))) << tag;
  for (const auto& entry : sounds.entries()) {
    SCOPED_TRACE(base::WideToUtf8(entry->tag));
    EXPECT_FALSE(entry->file.empty());
    ASSERT_NE(entry->sound, nullptr);
    // Checks every entry of the sheet, not just those the game's tags reach.
    EXPECT_NE(entry->sound->GetChannel(), 0u) << "the file loads and decodes";
  }
  base::SingletoneRegistry::DestroyAll();
  platform::ChangeDirectory(previous);
}

}  // namespace
