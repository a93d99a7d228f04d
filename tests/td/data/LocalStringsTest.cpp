// The localised-text table: how "td/strings.csv" reads, and how a missing key is appended to
// the loose file (only over a temporary folder: no test writes into the generated content).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Platform/System/Directory.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/data/TDUpgrades.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempDir.h"

namespace {

using Table = LocalStrings::Table;

using Lines = test::LogLines;

class LocalStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    std::filesystem::create_directories(dir / "td");
    StartLog();
  }
  // The append switch is static and outlives the instance, so it is reset here. Destroying every
  // singleton makes the next test read its own file, and the directory is restored only after
  // that.
  void TearDown() override {
    LocalStrings::setAppendMissing(false);
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  // DestroyAll also drops the main log and its outputs, so this must run again after every destroy
  // for `log` to keep collecting lines.
  void StartLog() { base::MainLog::Instance()->AddTextOutput(std::make_unique<Lines>(log)); }
  // A fresh table over the file as it is now.
  LocalStrings& Reload() {
    // The order is destroy, reattach the log, then ask for the instance. The fresh table reads
    // "td/strings.csv" as the file is now, and any line it logs while loading reaches `log`.
    base::SingletoneRegistry::DestroyAll();
    StartLog();
    return LocalStrings::instance();
  }
  void Put(const std::string& bytes) { test::WriteFile(dir / "td/strings.csv", bytes); }
  std::string FileText() const { return test::ReadFile(dir / "td/strings.csv"); }
  // Counts matching lines, not matches: a line holding `part` twice adds 1, and two lines holding
  // it once each give 2.
  int Logged(const std::wstring& part) const {
    int n = 0;
    for (const std::wstring& line : log) n += line.find(part) != std::wstring::npos;
    return n;
  }

  // Members are built in declaration order and destroyed in reverse. The fake system therefore
  // exists before the temporary folder and the log vector, and is gone only after them.
  test::FakeSystem system;
  test::TempDir dir;
  std::vector<std::wstring> log;
  std::string mPrevious;
};

// Each case rewrites the file and reloads, so no table or remembered key carries over from the
// case before.
TEST_F(LocalStringsTest, FileReadsAsTheTable) {
  struct Case {
    const char* what;
    std::string file;
    Table table;
  };
  // For example, "key ;text \r\n" trims the blank after the key but keeps the one after the text,
  // since only the CR goes. The NUL case passes its length, 12, so the string holds the bytes
  // after the NUL that the reader must ignore.
  const Case cases[] = {
      {"blank before ';', trailing blank and CR: only the CR goes", "key ;text \r\n", {{L"key", L"text "}}},
      {"blanks and tabs around fields and lines; empty lines skipped", "\t\n  \n\t k\t ;\t v w\t \n\n", {{L"k", L"v w"}}},
      {"three fields: the first two count", "a;b;c\nd;e;f;g", {{L"a", L"b"}, {L"d", L"e"}}},
      {"no ';': the key with an empty text", "lonely\nx;1", {{L"lonely", L""}, {L"x", L"1"}}},
      {"leading ';': the empty key", ";text", {{L"", L"text"}}},
      {"byte-order mark dropped from the first key", "\xEF\xBB\xBF" "first;1\nsecond;2", {{L"first", L"1"}, {L"second", L"2"}}},
      {"later duplicate replaces the text", "k;one\nother;x\nk;two", {{L"k", L"two"}, {L"other", L"x"}}},
      {"UTF-8 decoded", "zw\xC3\xB6lf;caf\xC3\xA9 \xE2\x82\xAC", {{L"zw\u00F6lf", L"caf\u00E9 \u20AC"}}},
      {"invalid UTF-8 reads as U+FFFD", "k\xC3;t\xFFx\xE2\x82", {{L"k\uFFFD", L"t\uFFFDx\uFFFD"}}},
      {"text ends at the first NUL", std::string("a;1\nb;2\0c;3\n", 12), {{L"a", L"1"}, {L"b", L"2"}}},
      {"CR stays inside a text and after a key without text", "a;x\ry\nk\r", {{L"a", L"x\ry"}, {L"k\r", L""}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.file);
    EXPECT_EQ(Reload().table(), c.table);
  }
}

TEST_F(LocalStringsTest, LookupsAnswerTheTextOrQuestionMarksWithoutWritingWhenSwitchedOff) {
  Put("game_caption;Tower Defence\r\n");
  LocalStrings& strings = LocalStrings::instance();
  EXPECT_EQ(strings.get(L"game_caption"), L"Tower Defence");
  EXPECT_EQ(strings.get(L"game_captio"), L"???");
  EXPECT_EQ(strings.get(L"Game_caption"), L"???") << "keys are case-sensitive";
  // Three entries: the one from the file plus "game_captio" and "Game_caption", each added when it
  // was looked up and missed.
  EXPECT_EQ(strings.table().size(), 3u) << "missing keys are remembered";
  // The file is byte for byte what was put, CR LF included, because TearDown leaves appending off
  // for every test that does not switch it on.
  EXPECT_EQ(FileText(), "game_caption;Tower Defence\r\n") << "appending is off unless switched on";
}

// No file is put, so the temporary "td" folder is empty. The logged line names the file with "(0)"
// as its position.
TEST_F(LocalStringsTest, MissingFileGivesAnEmptyTableAndOneLogLine) {
  LocalStrings& strings = LocalStrings::instance();
  EXPECT_TRUE(strings.table().empty());
  EXPECT_EQ(strings.get(L"game_caption"), L"???");
  EXPECT_EQ(Logged(L"td/strings.csv(0): no strings"), 1);
}

TEST_F(LocalStringsTest, TwoLookupsOfAMissingKeyAppendOneLineThatReadsBack) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    std::wstring lastText;  // of "a", read back
  };
  const Case cases[] = {
      {"CR LF at the end", "a;1\r\n", "a;1\r\nnew_key;???\r\n", L"1"},
      {"LF at the end", "a;1\n", "a;1\nnew_key;???\r\n", L"1"},
      {"no newline at the end: one comes first", "a;1", "a;1\r\nnew_key;???\r\n", L"1"},
      // Now followed by CR LF, the blank is kept like any blank before a CR.
      {"no newline after a trailing blank", "a;1 ", "a;1 \r\nnew_key;???\r\n", L"1 "},
      {"empty file", "", "new_key;???\r\n", L""},
  };
  // Switched on once for all cases. TearDown switches it off again.
  LocalStrings::setAppendMissing(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.before);
    LocalStrings& strings = Reload();
    // The first lookup appends and remembers the key. The second finds the remembered key, so the
    // file gains one line, not two.
    EXPECT_EQ(strings.get(L"new_key"), L"???");
    EXPECT_EQ(strings.get(L"new_key"), L"???");
    EXPECT_EQ(FileText(), c.after);
    const Table read = Reload().table();
    EXPECT_EQ(read.count(L"new_key"), 1u);
    EXPECT_EQ(read.count(L"a"), c.before.empty() ? 0u : 1u) << "the last entry is not joined";
    if (read.count(L"a")) {
      // For "a;1 " the blank survives, because on reading it now stands before a CR, like the
      // trailing blank in the first read case.
      EXPECT_EQ(read.at(L"a"), c.lastText);
    }
  }

  // A key beyond ASCII is written in UTF-8 and found again.
  Put("");
  // Lookups go through a fresh table over the empty file. The key's U+00F6 is written as the two
  // bytes C3 B6.
  Reload().get(L"zw\u00F6lf");
  EXPECT_EQ(FileText(), "zw\xC3\xB6lf;???\r\n");
  EXPECT_EQ(Reload().table().count(L"zw\u00F6lf"), 1u);
}

// Each key would come back changed or cut on reading: a ';' splits it, a LF or CR ends the line, a
// NUL ends the text. The last two are code units that are no Unicode scalar values.
TEST_F(LocalStringsTest, KeysThatWouldNotReadBackAreNeverAppended) {
  Put("a;1\n");
  LocalStrings::setAppendMissing(true);
  LocalStrings& strings = LocalStrings::instance();
  for (const std::wstring& key : {std::wstring(L"x;y"), std::wstring(L"line\nbreak"), std::wstring(L"ret\r"),
                                 std::wstring(L"nul\0end", 7), std::wstring(1, wchar_t(0xD800)),
                                 std::wstring(1, wchar_t(0x110000))}) {
    EXPECT_EQ(strings.get(key), L"???");
    EXPECT_EQ(strings.get(key), L"???");
  }
  EXPECT_EQ(FileText(), "a;1\n");
  // Six keys, each looked up twice, give six lines: the second lookup finds the key remembered and
  // logs nothing.
  EXPECT_EQ(Logged(L"not appended"), 6) << "once per key";
  // The static call writes without a lookup. The file already ends in LF, so no newline is added
  // before the line.
  EXPECT_EQ(LocalStrings::appendMissingKey(L"ok"), LocalStrings::Append::Written);
  EXPECT_EQ(FileText(), "a;1\nok;???\r\n");
}

TEST_F(LocalStringsTest, FailedAppendIsLoggedOnceAndNothingIsCreated) {
  LocalStrings::setAppendMissing(true);
  LocalStrings& strings = LocalStrings::instance();
  for (const wchar_t* key : {L"one", L"two", L"three"}) EXPECT_EQ(strings.get(key), L"???");
  EXPECT_FALSE(std::filesystem::exists(dir / "td/strings.csv")) << "only an existing file is written";
  // One line for the whole run, not one per key.
  EXPECT_EQ(Logged(L"cannot be appended"), 1);
  // A folder where the file should be cannot be written either.
  std::filesystem::create_directories(dir / "td/strings.csv");
  EXPECT_EQ(LocalStrings::appendMissingKey(L"four"), LocalStrings::Append::Failed);
}

// The sample content: every key the game asks for by name, and every key the sample data
// makes at run time, has a text. Only read: appending stays off.
TEST(SampleStringsTest, EveryKeyTheGameAsksForHasAText) {
  test::FakeSystem system;
  const std::string previous = platform::GetCurrentDirectory();
  // Runs over the generated content itself, which is why the append switch is checked off below
  // before any lookup.
  ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
  std::vector<std::wstring> keys = {
      L"game_caption", L"game_wave", L"game_incoming", L"game_nextwave", L"game_win", L"game_lose", L"episode",
      L"diff_easy", L"diff_normal", L"diff_hard", L"game_kill_score", L"game_combo_bonus", L"game_life_bonus",
      L"game_total_score", L"gems", L"game_best_score", L"splash_skip", L"tutorial_skip_label",
      L"tutorial_skip_message", L"tutorial_skip_caption", L"profiles_maxcount", L"profiles_error",
      L"profiles_caption", L"profiles_select", L"empty_profile", L"default_player", L"profile_edit_caption",
      L"profile_delete_message", L"profile_delete_caption", L"greet_1", L"greet_2", L"unnamed_player",
      L"episodes_caption", L"shop", L"test", L"unlock_caption", L"unlock_button", L"ingame_caption",
      L"options_caption", L"options_window_add", L"options_fs", L"episode0", L"episode1"};
  const TDUnlocks unlocks;
  int unlocked = 0;
  // Episodes 0 and 1. An id of -1 marks no unlock and gets no key.
  for (int episode = 0; episode < 2; ++episode) {
    for (int level = 0; level < TDProfile::kLevelsPerEpisode; ++level) {
      for (const int id : unlocks.newIds(episode, level)) {
        if (id == -1) continue;
        keys.push_back(L"unlock_" + std::to_wstring(id));
        ++unlocked;
      }
    }
  }
  const TDUpgrades upgrades;
  // Keys are `upgrade_<id>_name`, `_complete` and `_step<n>` for each step n from 0 while getStep
  // answers non-zero.
  for (const auto& upgrade : upgrades.upgrades()) {
    const std::wstring prefix = L"upgrade_" + std::to_wstring(upgrade->id);
    keys.push_back(prefix + L"_name");
    keys.push_back(prefix + L"_complete");
    for (int step = 0; upgrade->getStep(step); ++step) keys.push_back(prefix + L"_step" + std::to_wstring(step));
  }
  // Guards that the built key lists are not trivially short, which would let the check below pass
  // on nothing.
  EXPECT_GT(unlocked, 10);
  EXPECT_GE(upgrades.upgrades().size(), 10u);

  LocalStrings& strings = LocalStrings::instance();
  ASSERT_FALSE(LocalStrings::appendsMissing());
  for (const std::wstring& key : keys) {
    const std::wstring& text = strings.get(key);
    // The key is printed in UTF-8, so a failure names the missing key.
    EXPECT_NE(text, L"???") << base::WideToUtf8(key);
    EXPECT_FALSE(text.empty()) << base::WideToUtf8(key);
  }
  // Texts followed by a number end in a no-break space, which no reader trims.
  EXPECT_EQ(strings.get(L"game_kill_score").back(), L'\u00a0');
  // Singletons go while the content directory is still current, then the old directory is
  // restored.
  base::SingletoneRegistry::DestroyAll();
  platform::ChangeDirectory(previous);
}

}  // namespace
