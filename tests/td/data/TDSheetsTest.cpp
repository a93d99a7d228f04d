/*
 * Checks how semicolon-separated text becomes prototypes, from the tokenizer helpers up to the
 * sheet loader. The tokenizer cases pin down splitting, trimming and numeric-prefix parsing, and
 * show that reads past the last token leave their targets as they were. The fixture writes the
 * tower, unit and ammo sheets and turns them into a "data" XML element with buildSheetDocument. It
 * then loads that element into a TDPrototypes store, so every sheet test runs text to XML to
 * prototype. Later tests cover nesting by parent id, which duplicate id a lookup returns, the
 * setup sheet and the spell table.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cfloat>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "Core/Base/Tokenizer.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDSheets.h"
#include "Src/td/data/TDSpellTable.h"
#include "Src/td/data/TDUnitProto.h"
#include "tests/Core/File/LayeredImageFixture.h"

namespace {

using Strings = std::vector<std::string>;

// --- Tokenizer ---

Strings AllTokens(const std::string& text, char delimiter, bool skipEmpty) {
  // Pulls tokens until Next returns false, so each case can compare the whole split at once.
  Strings tokens;
  base::Tokenizer tokenizer(text, delimiter, skipEmpty);
  // The token string lives in the loop's init-statement and is refilled by each Next call.
  for (std::string token; tokenizer.Next(&token);) tokens.push_back(token);
  return tokens;
}

TEST(TokenizerTest, SplitsTrimsAndSkips) {
  struct Case {
    const char* what;
    std::string text;
    bool skipEmpty;
    Strings tokens;
  };
  // Each row traces one rule: "a;" with skipping on yields only "a", while empty text with
  // skipping off still yields one empty token rather than none.
  const Case cases[] = {
      {"adjacent delimiters keep an empty token", "north;;south", false, {"north", "", "south"}},
      {"adjacent delimiters, empty skipped", "north;;south", true, {"north", "south"}},
      {"only spaces and tabs are trimmed", " \ta b\t ;\n x\r ; \t", false, {"a b", "\n x\r", ""}},
      {"blank tokens count as empty", "a; \t ;b", true, {"a", "b"}},
      {"the whole text is trimmed first", "  ;a;  ", false, {"", "a", ""}},
      {"empty last token ends the reading", "a;", true, {"a"}},
      {"empty text with empty tokens kept", "", false, {""}},
      {"empty text, empty skipped", " \t ", true, {}},
  };
  // The case's description is streamed into the failure message, so a broken row names itself.
  for (const Case& c : cases) EXPECT_EQ(AllTokens(c.text, ';', c.skipEmpty), c.tokens) << c.what;

  std::string text = " \t x y \t ";
  // Trim works in place and strips only spaces and tabs at both ends; an all-blank string ends up
  // empty.
  base::Trim(text);
  EXPECT_EQ(text, "x y");
  text = " \t ";
  base::Trim(text);
  EXPECT_EQ(text, "");
  // Interior spaces go too, not only those at the ends.
  EXPECT_EQ(base::RemoveChar(" 1, 2 ,3 ", ' '), "1,2,3");
}

TEST(TokenizerTest, NumbersReadTheirPrefixAndMissingTokensKeepValues) {
  struct Case {
    const char* text;
    int asInt;
    float asFloat;
  };
  // Both parsers read the longest numeric prefix: "1,5" gives 1 even as a float because a comma
  // ends the number, and "nan" gives 0. Out-of-range values saturate, for example "99999999999" to
  // INT_MAX and "1e999" to FLT_MAX.
  const Case cases[] = {
      {"42", 42, 42.0f},
      {"-7x", -7, -7.0f},
      {"12abc", 12, 12.0f},
      {"abc", 0, 0.0f},
      {"", 0, 0.0f},
      {"1.5", 1, 1.5f},
      {"1,5", 1, 1.0f},
      {"+3", 3, 3.0f},
      {"99999999999", INT_MAX, 99999999999.0f},
      {"-99999999999", INT_MIN, -99999999999.0f},
      {"1e999", 1, FLT_MAX},
      {"-1e999", -1, -FLT_MAX},
      {"nan", 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::ParseInt(c.text), c.asInt) << c.text;
    EXPECT_EQ(base::ParseFloat(c.text), c.asFloat) << c.text;
  }

  // Start values differ from anything in the text, so the checks show which reads overwrite.
  int i = 5;
  float f = 2.5f;
  base::Tokenizer tokens("8;0,6", ';', false);
  // Reads chain in token order: "8" fills i, and "0,6" fills f with 0 because the comma stops the
  // float prefix.
  tokens.ReadInt(&i).ReadFloat(&f);
  EXPECT_EQ(i, 8);
  EXPECT_EQ(f, 0.0f);
  tokens.ReadInt(&i).ReadFloat(&f);  // exhausted: unchanged
  EXPECT_EQ(i, 8);
  EXPECT_EQ(f, 0.0f);
}

// --- Unit sheets ---

// The sheet columns, in file order.
const char* const kColumns[48] = {
    "",         "id",          "img",      "psd",        "health",    "strength", "r",          "type",
    "air",      "healer",      "summon",   "blocktower", "commander", "carrier",  "ice",        "stone",
    "straight", "speed",       "cooldown", "aimed",      "rotating",  "dot",      "aoe",        "splash",
    "hold",     "stun",        "pierce",   "level",      "req",       "levelid",  "firesplash", "parent",
    "ammoid",   "tierUpdates", "tierK",    "cost",       "tierCost",  "fps",      "onFire",     "onAmmo",
    "onHit",    "towerBoost",  "timeout",  "goldIncome", "teleport",  "stars",    "dropChance", "addons",
};

// A full 48-cell row: the named cells as given, "parent" -1 unless given, others empty.
std::string Row(const std::map<std::string, std::string>& cells) {
  std::string row;
  // Exactly 48 cells joined by ';' with no trailing separator; column 0 is the comment-marker
  // cell.
  for (int column = 0; column < 48; ++column) {
    if (column) row += ';';
    auto found = cells.find(kColumns[column]);
    if (found != cells.end())
      row += found->second;
    else if (std::string(kColumns[column]) == "parent")
      row += "-1";
  }
  return row;
}

// The line end follows every line, including the last, so the joined text always ends with one.
std::string Join(const Strings& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The converted document is a member, so tests can inspect the XML that Load produced after the
// store has read it.
class TDSheetsTest : public test::LayeredImageTest {
 protected:
  // The store built from the three sheets as the level start builds it.
  TDPrototypes& Load(const std::string& towers, const std::string& units = "", const std::string& ammo = "") {
    // All three sheets are rewritten on every call, even when empty, so files from an earlier Load
    // in the same test cannot leak into the next.
    Put("td/towers_sheet.csv", towers);
    Put("td/units_sheet.csv", units);
    Put("td/ammo_sheet.csv", ammo);
    // Converts the sheet files into the member document and hands back its "data" element, which
    // holds the towers, units and ammo sections.
    tinyxml2::XMLElement* data = buildSheetDocument(document);
    prototypes.load(*data);
    return prototypes;
  }
  // Ids are listed in store order, so comparisons check ordering as well as membership.
  static std::vector<int> Ids(std::span<const std::unique_ptr<TDUnitProto>> list) {
    std::vector<int> ids;
    for (const auto& proto : list) ids.push_back(proto->id);
    return ids;
  }
  // Lets a children vector use the same listing by viewing it as a span.
  static std::vector<int> Ids(const std::vector<std::unique_ptr<TDUnitProto>>& list) {
    return Ids(std::span<const std::unique_ptr<TDUnitProto>>(list));
  }

  tinyxml2::XMLDocument document;
  TDPrototypes prototypes;
};

TEST_F(TDSheetsTest, RowsReadTheirCellsWithLfAndCrlfLineEnds) {
  struct Case {
    const char* what;
    std::string line;
    int id;
    bool present;
    // Zero and empty defaults stand for cells the row leaves blank.
    float strength = 0, cost = 0;
    std::string onHit = {}, addons = {};
    Strings addonList = {};
  };
  // A first cell of "#", even with blanks around it, marks a comment row, while "#x" does not. In
  // number cells a comma reads as a decimal point ("2,25" gives 2.25), and a comma in the addons
  // text comes back as a period, leaving one list entry.
  const Case cases[] = {
      {"comment row", Row({{"", "#"}, {"id", "1"}}), 1, false},
      {"comment marker among blanks", Row({{"", " \t# "}, {"id", "2"}}), 2, false},
      {"other marker is a data row", Row({{"", "#x"}, {"id", "3"}, {"strength", "4"}}), 3, true, 4},
      {"empty first cell is a data row", Row({{"id", "4"}, {"strength", "5"}}), 4, true, 5},
      {"decimal comma", Row({{"id", "5"}, {"strength", "1,5"}, {"cost", "2,25"}}), 5, true, 1.5f, 2.25f},
      {"comma inside addons",
       Row({{"id", "6"}, {"addons", "slow, fire"}}),
       6,
       true,
       0,
       0,
       "",
       "slow. fire",
       {"slow. fire"}},
      {"long row",
       Row({{"id", "7"}, {"strength", "9"}, {"cost", "40"}, {"onHit", "boom"}, {"addons", "a"}}),
       7,
       true,
       9,
       40,
       "boom",
       "a",
       {"a"}},
      {"short row after a long row gets defaults", ";8;img", 8, true},
      {"text in number cells", Row({{"id", "9"}, {"strength", "12abc"}, {"cost", "abc"}}), 9, true, 12, 0},
  };
  // Running the whole table under LF and CRLF catches a stray '\r' left in the last cell or turned
  // into an extra row.
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CRLF" : "LF");
    Strings lines;
    for (const Case& c : cases) lines.push_back(c.line);
    // The whitespace-only line sits between case rows and must produce no prototype.
    lines.insert(lines.begin() + 3, " \t");  // a blank line: no row
    // The extra end leaves an empty final line as well.
    TDPrototypes& store = Load(Join(lines, end) + end);

    std::size_t present = 0;
    for (const Case& c : cases) {
      const TDUnitProto* proto = store.find(c.id);
      ASSERT_EQ(proto != nullptr, c.present) << c.what;
      if (!proto) continue;
      ++present;
      EXPECT_FLOAT_EQ(proto->strength, c.strength) << c.what;
      EXPECT_FLOAT_EQ(proto->cost, c.cost) << c.what;
      EXPECT_EQ(proto->onHit, c.onHit) << c.what;
      EXPECT_EQ(proto->addons, c.addons) << c.what;
      EXPECT_EQ(proto->addonList, c.addonList) << c.what;
      // Every Row-built line carries parent -1 and is far longer than 20 characters. The
      // hand-written ";8;img" has no parent cell, so its parent reads 0.
      EXPECT_EQ(proto->parent, c.line.size() > 20 ? -1 : 0) << c.what;
    }
    EXPECT_EQ(store.all().size(), present);  // no phantom rows from blank or CRLF lines
  }
}

TEST_F(TDSheetsTest, ConvertedElementCarriesEveryColumnAndThePrototypeReadsIt) {
  std::map<std::string, std::string> cells;
  // Each cell holds its own column index, so a value read from the wrong column shows: health, at
  // column 4, must read 4.
  for (int column = 1; column < 48; ++column) cells[kColumns[column]] = std::to_string(column);
  cells["img"] = "";  // no art: nothing to resolve
  cells["psd"] = "";
  cells["parent"] = "-1";
  // Air is set to exactly 1 because only that value flies; the other flag columns keep their
  // nonzero indices, which read true.
  cells["air"] = "1";
  cells["tierK"] = "0,5";
  cells["onFire"] = "spark";
  cells["onAmmo"] = "trail";
  cells["onHit"] = "boom";
  cells["addons"] = "regen";
  Load(Row(cells));
  tinyxml2::XMLElement* unit =
      document.FirstChildElement("data")->FirstChildElement("towers")->FirstChildElement("unit");
  ASSERT_NE(unit, nullptr);
  // Attributes in the order the converter writes them.
  Strings names;
  // Walks the attributes in document order to check the converter's output order.
  for (const tinyxml2::XMLAttribute* a = unit->FirstAttribute(); a; a = a->Next()) names.push_back(a->Name());
  // The element order differs from the sheet order: parent moves after strength, and ammoid moves
  // after tierK.
  const Strings expected = {
      "id",         "img",     "psd",        "health",     "strength",  "parent",     "r",          "type",
      "air",        "healer",  "summon",     "blocktower", "commander", "carrier",    "ice",        "stone",
      "straight",   "speed",   "cooldown",   "aimed",      "rotating",  "dot",        "aoe",        "splash",
      "hold",       "stun",    "pierce",     "level",      "req",       "levelid",    "firesplash", "tierUpdates",
      "tierK",      "ammoid",  "cost",       "tierCost",   "fps",       "onFire",     "onAmmo",     "onHit",
      "towerBoost", "timeout", "goldIncome", "teleport",   "stars",     "dropChance", "addons"};
  EXPECT_EQ(names, expected);

  const TDUnitProto& p = *prototypes.find(1);
  EXPECT_EQ(p.id, 1);
  EXPECT_FLOAT_EQ(p.health, 4);
  EXPECT_FLOAT_EQ(p.strength, 5);
  EXPECT_FLOAT_EQ(p.r, 6);
  EXPECT_EQ(p.type, 7);
  EXPECT_TRUE(p.air && p.healer && p.summon && p.blocktower && p.commander && p.carrier && p.ice && p.stone);
  EXPECT_TRUE(p.straight && p.aimed && p.rotating && p.dot && p.aoe && p.splash && p.hold && p.stun && p.pierce);
  EXPECT_TRUE(p.firesplash && p.towerBoost && p.teleport);
  EXPECT_FLOAT_EQ(p.speed, 17);
  EXPECT_FLOAT_EQ(p.cooldown, 18);
  EXPECT_EQ(p.level, 27);
  EXPECT_EQ(p.req, 28);
  EXPECT_EQ(p.levelid, 29);
  EXPECT_EQ(p.parent, -1);
  EXPECT_EQ(p.ammoid, 32);
  EXPECT_EQ(p.tierUpdates, 33);
  // The "0,5" cell reads as 0.5 after the comma is taken as a decimal point.
  EXPECT_FLOAT_EQ(p.tierK, 0.5f);
  EXPECT_FLOAT_EQ(p.cost, 35);
  EXPECT_FLOAT_EQ(p.tierCost, 36);
  EXPECT_FLOAT_EQ(p.fps, 37);
  EXPECT_EQ(p.onFire, "spark");
  EXPECT_EQ(p.onAmmo, "trail");
  EXPECT_EQ(p.onHit, "boom");
  EXPECT_FLOAT_EQ(p.timeout, 42);
  EXPECT_EQ(p.goldIncome, 43);
  EXPECT_EQ(p.stars, 45);
  EXPECT_EQ(p.dropChance, 46);
  EXPECT_EQ(p.addons, "regen");
  // With img and psd blank there is no art to resolve, so no sprite set is attached.
  EXPECT_EQ(p.spriteSet, nullptr);

  // The upgrade copy keeps every value but the drop chance, the addons text and children.
  std::unique_ptr<TDUnitProto> copy = p.makeCopy();
  EXPECT_EQ(copy->id, 1);
  EXPECT_FLOAT_EQ(copy->tierK, 0.5f);
  EXPECT_EQ(copy->onHit, "boom");
  EXPECT_TRUE(copy->air && copy->teleport && copy->towerBoost);
  EXPECT_EQ(copy->goldIncome, 43);
  EXPECT_EQ(copy->dropChance, 0);
  EXPECT_EQ(copy->addons, "");
  EXPECT_TRUE(copy->children.empty());
}

TEST_F(TDSheetsTest, FlagsReadFromElements) {
  tinyxml2::XMLDocument doc;
  doc.Parse(R"(<data><units>
      <unit id="1" air="2" healer="2" dot="true" aimed="0" stun="yes" addons=" a ,, b ,"/>
      <unit id="2" air="1"/>
    </units></data>)");
  // A store built straight from an element, with no sheets involved.
  TDPrototypes store(*doc.FirstChildElement("data"));
  const TDUnitProto& first = *store.find(1);
  EXPECT_FALSE(first.air);  // only exactly 1 flies
  // The expectations show "2" and "true" reading as true, and "0" and "yes" reading as false, for
  // these flags.
  EXPECT_TRUE(first.healer);
  EXPECT_TRUE(first.dot);
  EXPECT_FALSE(first.aimed);
  EXPECT_FALSE(first.stun);
  // Addons split on commas; each piece is trimmed and empty pieces are dropped.
  EXPECT_EQ(first.addonList, (Strings{"a", "b"}));
  EXPECT_EQ(first.psd, "");  // absent texts read empty
  EXPECT_TRUE(store.find(2)->air);
}

TEST_F(TDSheetsTest, RowsNestUnderEarlierTopLevelParentsAndFindWalksInStoreOrder) {
  // The onFire cell doubles as a label, so a lookup result shows which row it came from.
  auto row = [](int id, int parent, int levelid, const char* label) {
    return Row({{"id", std::to_string(id)},
                {"parent", std::to_string(parent)},
                {"levelid", std::to_string(levelid)},
                {"onFire", label}});
  };
  // 101 and 102 nest under 100. 103 names 101, itself a child, and stays top level. 104's parent
  // does not exist, and 105's parent only appears later, so both also stay top level.
  const std::string towers =
      Join({row(100, -1, 0, "tower"), row(101, 100, 1, "tower child 1"), row(102, 100, 2, "tower child 2"),
            row(103, 101, 0, "parent is a child"),  // stays top level
            row(104, 999, 0, "unknown parent"), row(105, 106, 0, "parent comes later"), row(106, -1, 0, "late parent"),
            row(107, -1, 0, "no children")},
           "\n");
  // These units reuse tower ids: 101 at the top level, and 100 as a child of unit 300.
  const std::string units = Join({row(101, -1, 0, "unit"), row(300, -1, 0, "unit 300"), row(301, 300, 0, "unit child"),
                                  row(100, 300, 5, "unit child with a tower id")},
                                 "\n");
  const std::string ammo = Join({row(200, -1, 0, "ammo"), row(102, -1, 0, "ammo 102")}, "\n");
  TDPrototypes& store = Load(towers, units, ammo);

  EXPECT_EQ(Ids(store.units()), (std::vector<int>{101, 300}));
  EXPECT_EQ(Ids(store.towers()), (std::vector<int>{100, 103, 104, 105, 106, 107}));
  // Ammo keeps 102 at the top level although a tower child has that id; duplicates are logged, not
  // dropped.
  EXPECT_EQ(Ids(store.ammo()), (std::vector<int>{200, 102}));
  EXPECT_EQ(Ids(store.towers()[0]->children), (std::vector<int>{101, 102}));
  tinyxml2::XMLElement& towersSection = *document.FirstChildElement("data")->FirstChildElement("towers");
  // findChildById searches only the direct children of the section element.
  EXPECT_EQ(findChildById(100, towersSection), towersSection.FirstChildElement());
  EXPECT_EQ(findChildById(101, towersSection), nullptr);  // nested, not a direct child
  EXPECT_EQ(findChildById(999, towersSection), nullptr);
  EXPECT_EQ(Ids(store.find(300)->children), (std::vector<int>{301, 100}));

  struct Case {
    int id;
    const char* found;  // onFire label, null: not found
  };
  const Case cases[] = {
      {101, "unit"},                        // units come before towers
      {100, "unit child with a tower id"},  // a child of an earlier top-level beats a later top-level
      {102, "tower child 2"},               // towers come before ammo
      {103, "parent is a child"},
      {104, "unknown parent"},
      {105, "parent comes later"},
      {301, "unit child"},
      {200, "ammo"},
      {999, nullptr},
  };
  for (const Case& c : cases) {
    const TDUnitProto* proto = store.find(c.id);
    if (!c.found) {
      EXPECT_EQ(proto, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(proto, nullptr) << c.id;
    EXPECT_EQ(proto->onFire, c.found) << c.id;
  }
  // The index answers exactly what the walk over the store answers.
  auto walk = [&](int id) -> const TDUnitProto* {
    for (const auto& top : store.all()) {
      if (top->id == id) return top.get();
      for (const auto& child : top->children)
        if (child->id == id) return child.get();
    }
    return nullptr;
  };
  for (int id = 95; id < 310; ++id) EXPECT_EQ(store.find(id), walk(id)) << id;
  // Each duplicated id is logged.
  EXPECT_TRUE(Logged("id 101 appears again"));
  EXPECT_TRUE(Logged("id 100 appears again"));
  EXPECT_TRUE(Logged("id 102 appears again"));

  // Child by level: the matching levelid, else the last child, null without children.
  const TDUnitProto& tower = *store.towers()[0];
  EXPECT_EQ(tower.childByLevel(1)->id, 101);
  EXPECT_EQ(tower.childByLevel(2)->id, 102);
  // No child has levelid 0, so the last child, 102, is returned; the same happens for 7.
  EXPECT_EQ(tower.childByLevel(0)->id, 102);
  EXPECT_EQ(tower.childByLevel(7)->id, 102);
  EXPECT_EQ(store.find(107)->childByLevel(0), nullptr);

  // Clearing empties the id lookup as well as the sections.
  store.clear();
  EXPECT_EQ(store.find(100), nullptr);
  EXPECT_TRUE(store.towers().empty());
}

TEST_F(TDSheetsTest, MissingEmptyAndOddSheetsYieldWhatTheyHold) {
  // No files at all: three empty sections.
  tinyxml2::XMLElement* data = buildSheetDocument(document);
  ASSERT_NE(data, nullptr);
  Strings sections;
  for (auto* s = data->FirstChildElement(); s; s = s->NextSiblingElement()) {
    sections.push_back(s->Name());
    EXPECT_EQ(s->FirstChildElement(), nullptr);
  }
  EXPECT_EQ(sections, (Strings{"towers", "units", "ammo"}));
  prototypes.load(*data);
  EXPECT_TRUE(prototypes.all().empty());

  // Extra cells are ignored, huge numbers saturate, binary junk is text.
  std::string wide = Row({{"id", "5"}, {"cost", "1e999"}, {"goldIncome", "99999999999"}}) + ";x;y;z";
  // The 7-byte line starts with a binary cell, not "#", so it is a data row; its id cell "\x80"
  // has no digits and reads 0.
  TDPrototypes& store = Load(Join({wide, std::string("\x01\xff;\x80;;;", 7), ";;;"}, "\n"));
  const TDUnitProto* proto = store.find(5);
  ASSERT_NE(proto, nullptr);
  EXPECT_EQ(proto->cost, FLT_MAX);
  EXPECT_EQ(proto->goldIncome, INT_MAX);
  // The x after the addons separator is a column past 47, so addons stays empty.
  EXPECT_EQ(proto->addons, "");
  // A short row's parent reads 0: the last row nests under the junk row, whose id reads 0.
  EXPECT_EQ(Ids(store.all()), (std::vector<int>{5, 0}));
  EXPECT_EQ(Ids(store.all()[1]->children), (std::vector<int>{0}));
}

// readSetupSheet reads gems from the first token and the ratio from the second.
TEST_F(TDSheetsTest, SetupSheetKeepsValuesOfMissingTokens) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
    int gems;
    float ratio;
  };
  // Unlike the unit sheets, "0,6" here reads 0. Present but non-numeric tokens set both values to
  // 0, while missing tokens or files keep the caller's 7 and 0.25.
  const Case cases[] = {
      {"decimal comma is not replaced", "120;0,6", 120, 0.0f},
      {"point", "120;0.6", 120, 0.6f},
      {"blanks and a line end", " \t80 ; 0.5\r\n", 80, 0.5f},
      {"second token missing", "75", 75, 0.25f},
      {"text", "abc;x", 0, 0.0f},
      {"empty file", "", 7, 0.25f},
      {"no file", nullptr, 7, 0.25f},
  };
  for (const Case& c : cases) {
    // Removing the previous case's file makes the no-file case really lack one.
    std::filesystem::remove(dir / "td/setup_sheet.csv");
    if (c.text) Put("td/setup_sheet.csv", c.text);
    int gems = 7;
    float ratio = 0.25f;
    // The return value is expected to be true only when a file exists and is non-empty.
    EXPECT_EQ(readSetupSheet(gems, ratio), c.text && *c.text) << c.what;
    EXPECT_EQ(gems, c.gems) << c.what;
    EXPECT_FLOAT_EQ(ratio, c.ratio) << c.what;
  }
}

TEST_F(TDSheetsTest, SpellTableReadsRecordsAndTheirPictures) {
  // The picture file only has to exist: its record gets an image, while a path with no file gets
  // none.
  Put("ui/spells/fire.png", "not decoded headless");
  // The '#' header row and the blank CRLF line give no records, blanks around cells are trimmed,
  // and spell id 1 appears twice.
  Put("td/spells_sheet.csv",
      "#;proto;image;cooldown image;spell\r\n"
      ";500;ui/spells/fire;ui/spells/missing;1\r\n"
      "\r\n"
      " ; 501 ; ui/spells/fire ; ; 2 \r\n"
      ";502;;;1\r\n");
  // A default-constructed table reads the spells sheet written above.
  TDSpellTable table;
  // Three records (500, 501, 502) come from the five lines.
  ASSERT_EQ(table.records().size(), 3u);
  const TDSpellRecord* first = table.find(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->protoId, 500);  // the first record of a spell id wins
  EXPECT_EQ(first->imagePath, "ui/spells/fire");
  EXPECT_EQ(first->secondImagePath, "ui/spells/missing");
  EXPECT_NE(first->image, nullptr);
  EXPECT_EQ(first->secondImage, nullptr);
  const TDSpellRecord* second = table.find(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->protoId, 501);
  EXPECT_EQ(second->secondImagePath, "");
  EXPECT_EQ(second->secondImage, nullptr);
  EXPECT_EQ(table.find(3), nullptr);

  // A path with no file gives an empty table.
  TDSpellTable none(L"td/missing.csv");
  EXPECT_TRUE(none.records().empty());
}

}  // namespace
