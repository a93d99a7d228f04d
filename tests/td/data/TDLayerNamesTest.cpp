// The table of every name the game's code asks of its data (content/layer_names.csv): the
// sample content holds each one, its layouts hold no button the code does not handle, and its
// layer names keep the naming rules; the check itself finds each kind of fault in a small world.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Platform/System/Directory.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/FakeSystem.h"
#include "tests/td/support/TDLayerNameTable.h"

namespace {

// Read as binary so CR LF reaches the table reader unchanged. A missing file yields an empty
// string, and the row-count check below then fails.
std::string ReadTableFile() {
  std::ifstream in(TD_LAYER_NAMES, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Puts each problem on its own indented line for a failure message. An empty list gives "", which
// the main test compares against.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

// Runs over the generated content, with log lines going to the debug output.
class LayerNamesSampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  test::FakeSystem system;

 private:
  std::string mPrevious;
};

TEST_F(LayerNamesSampleTest, EveryNameTheCodeAsksForIsInTheSampleDataAndNoLayoutHoldsAnUnhandledButton) {
  std::vector<std::string> problems;
  // Malformed lines come back as problems, not rows. The assert prints every one of them.
  const std::vector<test::NameRow> rows = test::ReadNameTable(ReadTableFile(), problems);
  ASSERT_TRUE(problems.empty()) << Joined(problems);
  ASSERT_GT(rows.size(), 100u);
  const test::NameValues values = test::ReadNameValues();
  // A placeholder without values would silently check nothing.
  for (const test::NameRow& row : rows) {
    // Expansion fails on a malformed or unknown placeholder. It gives an empty list when a
    // placeholder's values or its range name nothing.
    const auto names = test::ExpandName(row.name, values);
    ASSERT_TRUE(names.has_value()) << "line " << row.line << ": " << row.name;
    EXPECT_FALSE(names->empty()) << "line " << row.line << ": " << row.name << " stands for no name in the sample";
  }
  std::set<std::string> documents;
  for (const test::NameRow& row : rows) documents.insert(row.document);
  // Each of these layouts must be named by at least one row of the table.
  for (const char* document : {"td/ui", "td/main_menu", "td/data/profiles", "td/data/mm", "td/episode_select",
                               "td/level_select", "td/shop", "td/ui_levelresult", "td/data/ingame", "td/data/message",
                               "td/options", "td/data/tutorial", "td/data/tutorial/skip", "td/data/loading",
                               "td/data/sides/l", "td/data/sides/r", "logo"}) {
    EXPECT_TRUE(documents.contains(document)) << document << " has no row";
  }
  test::NameTableCheck check;
  // Compared as one joined string, so a failure lists every problem the check found.
  EXPECT_EQ(Joined(check.run(rows, values)), "");
}

// One fault per case in a small world of two layouts: "td/plain" (plain buttons) and
// "td/over" (buttons of style groups).
struct TableCase {
  const char* what;
  const char* extraRows;     // appended to the base table
  const char* extraPlain;    // layer names added to td/plain, ',' between
  const char* extraOver;     // layer names added to td/over
  const char* droppedOver;   // a layer name left out of td/over
  const char* expected;      // part of the one problem expected; empty: none
};

const TableCase kTableCases[] = {
    {"the complete world", "", "", "", "", ""},
    {"a layer the code asks for is missing", "td/plain;layer;text/gems;\n", "", "", "", "td/plain: layer text/gems missing"},
    {"an optional name may be missing", "td/plain;layer;text/gems;optional\n", "", "", "", ""},
    {"a range stands for each of its names", "td/plain;layer;text/t{1..3};\n", "text/t1,text/t2", "", "",
     "td/plain: layer text/t3 missing"},
    {"a plain button the code does not handle", "", "button/extra", "", "", "td/plain: button/extra: a button the game does not handle"},
    {"a button the code handles is missing", "td/plain;button;close;\n", "", "", "", "td/plain: button close missing"},
    {"a style group the code does not handle", "", "", "button/b1_quit/pos", "",
     "td/over: button/b1_quit: a button the game does not handle"},
    {"a style button without its place", "", "", "", "button/b1_play/pos", "td/over: button/b1_play: no pos layer"},
    {"a style button without its style's picture", "", "", "", "button/b1_over",
     "td/over: button/b1_play: no style picture button/b1_over"},
    {"a capital in a group name", "", "Icons/id1", "", "", "td/plain: Icons/id1: group names must be lower-case"},
    {"a '.' in a layer's name", "", "pic.png", "", "", "td/plain: pic.png: a '.' in a layer's name"},
    {"a string key without text", "td/plain;string;missing_key;\n", "", "", "", "td/plain: string missing_key missing"},
    {"a sound tag without a sheet line", "game;sound;buildTower;\n", "", "", "", "game: sound tag buildTower missing"},
    {"an unknown placeholder", "td/plain;layer;{nothing};\n", "", "", "", "unknown placeholder in {nothing}"},
    {"a layout that does not open", "td/absent;layer;x;\n", "", "", "", "td/absent: the layer folder does not open"},
    {"plain buttons out of the order the code counts on", "td/plain;button;close;ordered\ntd/plain;button;ok;ordered\n",
     "button/close", "", "", "td/plain: buttons in the order ok, close; the game tells them apart by place"},
    {"plain buttons in that order", "td/plain;button;ok;ordered\ntd/plain;button;close;ordered\n", "button/close", "", "",
     ""},
    {"style groups sort out of the order the code counts on",
     "td/over;overbutton;quit;ordered\ntd/over;overbutton;play;ordered\n", "", "button/b1_quit/pos", "",
     "td/over: buttons in the order play, quit; the game tells them apart by place"},
};

// PutLayout writes a "layers.xml" with one 4×4 layer per name. Names from `extra` (split on ',',
// empty pieces ignored) are added, and `dropped` is left out. The index counts only written
// layers, so it stays consecutive.
class LayerNameTableCheck : public test::LayeredImageTest, public ::testing::WithParamInterface<TableCase> {
 protected:
  void PutLayout(const std::string& path, std::vector<std::string> names, const std::string& extra,
                 const std::string& dropped) {
    for (const std::string& name : test::NameSplit(extra, ',')) {
      if (!name.empty()) names.push_back(name);
    }
    std::string xml = "<Layers>\n";
    int index = 0;
    for (const std::string& name : names) {
      if (name == dropped) continue;
      xml += "  <Layer name=\"" + name + "\" x=\"0\" y=\"0\" width=\"4\" height=\"4\" opacity=\"255\" ind=\"" +
             std::to_string(index++) + "\"/>\n";
    }
    Put(path + "/layers.xml", xml + "</Layers>\n");
  }
};

TEST_P(LayerNameTableCheck, ReportsEachFaultOnce) {
  const TableCase& c = GetParam();
  PutLayout("td/plain", {"pic", "button/ok", "button/sub/back", "text/caption"}, c.extraPlain, "");
  PutLayout("td/over", {"input", "button/b1_normal", "button/b1_over", "button/b1_play/pos", "button/b1_play/label"},
            c.extraOver, c.droppedOver);
  // The strings file has a byte-order mark and CR LF, like the generated one, and holds the
  // caption plus both style-button texts.
  Put("td/strings.csv", "\xEF\xBB\xBF" "caption_key;Caption\r\nb1_play;Play\r\nb1_quit;Quit\r\n");
  Put("td/sounds_sheet.csv", "simple;click;1;0;0\n");
  // The base table is fully met by the base world, which is why "the complete world" expects no
  // problem. Each case's extra rows or layers add exactly one fault.
  const std::string table = std::string("# a small table\n") +
                            "td/plain;button;ok;\n"
                            "td/plain;button;back;\n"
                            "td/plain;layer;text/caption;\n"
                            "td/plain;string;caption_key;\n"
                            "td/over;overbutton;play;\n"
                            "td/over;layer;input;\n"
                            "td/over;layer;icons/id{1..2};optional\n"
                            "game;sound;simple;\n" +
                            c.extraRows;
  std::vector<std::string> problems;
  const std::vector<test::NameRow> rows = test::ReadNameTable(table, problems);
  ASSERT_TRUE(problems.empty()) << Joined(problems);
  test::NameTableCheck check;
  // No placeholder values are given: the base table only uses ranges, so "{nothing}" is unknown.
  problems = check.run(rows, test::NameValues{});
  if (std::string(c.expected).empty()) {
    EXPECT_TRUE(problems.empty()) << c.what << Joined(problems);
  } else {
    // Exactly one problem, so a fault reported twice or a second fault from the same change also
    // fails.
    ASSERT_EQ(problems.size(), 1u) << c.what << Joined(problems);
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.what << ": " << problems[0];
  }
}

// Named after what each case breaks, so a failing case can be run again by name.
INSTANTIATE_TEST_SUITE_P(Cases, LayerNameTableCheck, ::testing::ValuesIn(kTableCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                           // gtest allows only letters, digits and '_' in test names, so every
                           // other character becomes '_'. For example, "a '.' in a layer's name"
                           // gives "a_____in_a_layer_s_name". Two cases must not map to the same
                           // name.
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

TEST(LayerNameTableRead, MalformedRowsAreProblemsNotRows) {
  const struct {
    const char* line;
    bool row;
  } cases[] = {
      {"td/ui;layer;text/mana;", true},
      {"td/ui;layer;text/mana;optional", true},
      {"  # a comment", false},
      {"td/ui;picture;;", true},
      {"td/ui;layers;text/mana;", false},   // unknown kind
      {"td/ui;layer;text/mana", false},     // three cells
      {"td/ui;layer;text/mana;maybe", false},  // no such flag
      {"td/ui;button;ok;ordered", true},
      {"td/ui;layer;text/mana;ordered", false},  // only buttons have a place
  };
  for (const auto& c : cases) {
    std::vector<std::string> problems;
    // CR LF is appended so each line reads as it would in the file.
    const std::vector<test::NameRow> rows = test::ReadNameTable(std::string(c.line) + "\r\n", problems);
    const bool comment = std::string(c.line).find('#') != std::string::npos;
    EXPECT_EQ(rows.size(), c.row ? 1u : 0u) << c.line;
    // A row gives no problem. A line that is neither a row nor a comment gives exactly one, and a
    // comment gives neither.
    EXPECT_EQ(problems.size(), c.row || comment ? 0u : 1u) << c.line;
  }
}

TEST(LayerNameTableRead, PlaceholdersExpandToEveryValue) {
  // With two placeholders the expansion takes every pair, the first placeholder changing slowest:
  // "e{episode}_{1..2}" gives e0_1, e0_2, e1_1, e1_2. A reversed range is valid and stands for no
  // name.
  const test::NameValues values = {{"unlock", {"10000", "3001"}}, {"episode", {"0", "1"}}};
  const struct {
    const char* name;
    std::vector<std::string> names;
  } cases[] = {
      {"plain", {"plain"}},
      {"star{0..2}", {"star0", "star1", "star2"}},
      {"icons/id{unlock}", {"icons/id10000", "icons/id3001"}},
      {"e{episode}_{1..2}", {"e0_1", "e0_2", "e1_1", "e1_2"}},
      {"x{2..1}", {}},
  };
  for (const auto& c : cases) {
    const auto names = test::ExpandName(c.name, values);
    ASSERT_TRUE(names.has_value()) << c.name;
    EXPECT_EQ(*names, c.names) << c.name;
  }
  // Each fails rather than expanding to nothing: "spell" has no values, the ranges lack an end or
  // a start, the brace is not closed, and "x..y" has no numbers.
  for (const char* bad : {"{spell}", "a{1..}", "a{..2}", "a{1..2", "a{x..y}"}) {
    EXPECT_FALSE(test::ExpandName(bad, values).has_value()) << bad;
  }
}

}  // namespace
