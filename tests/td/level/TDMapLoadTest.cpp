/*
 * Tests how a level file becomes a TDMap: named-value reading in TDParamSet and TDUpgradeStep,
 * then whole loads through the TDMapLoadTest fixture. The fixture writes spot and icon layer data,
 * a level art folder with three layers, and one tower row, and builds level text from small
 * helpers. Each test writes a level with PutLevel, makes a map with MakeMap, calls loadMap, and
 * checks the result. The checks cover spots, spot frames and the draw list, repeated loads, owned
 * spots, failed loads, levels without art, budget bounds and upgraded tower prices.
 */
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <string>
#include <vector>

#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDParamSet.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

TEST(TDParamSetTest, ReadsNamedValues) {
  tinyxml2::XMLDocument doc;
  // Two elements named "a" and one "p" without a name attribute exercise replacement and the empty
  // key; "q" is not a "p", yet it is still read.
  doc.Parse(R"(<e><p name="a" value="1.5"/><p name="b" value="wide"/><q name="c" value="7"/>
               <p name="a" value="2"/><p value="3"/></e>)");
  TDParamSet params(*doc.FirstChildElement());
  struct Case {
    const char* name;
    float value;
    const char* text;
  };
  // The text read back is the parsed number, not the raw attribute: "wide" parses to 0 and reads
  // back as "0", not "wide".
  for (const Case& c : std::vector<Case>{{"a", 2.0f, "2"}, {"b", 0.0f, "0"}, {"c", 7.0f, "7"}, {"", 3.0f, "3"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(params.getFloat(c.name), c.value);  // a later child replaces; any element name counts
    EXPECT_EQ(params.getText(c.name), c.text);
  }
  // An absent name reads 0 (not 1) and is added by the read.
  EXPECT_FALSE(params.has("radius_mult"));
  // getFloat inserts the missing key, so the has() check below turns true; the inserted key's text
  // is empty, unlike "b".
  EXPECT_EQ(params.getFloat("radius_mult"), 0.0f);
  EXPECT_TRUE(params.has("radius_mult"));
  EXPECT_EQ(params.getText("radius_mult"), "");
}

// Map records and upgrade steps share the shape and so the reader: every value finite.
TEST(TDParamSetTest, ValuesAreFiniteAndReadAsUpgradeStepsReadThem) {
  tinyxml2::XMLDocument doc;
  // Each value tests one edge: NaN, a value past float range, both infinities, and a number with a
  // leading space and trailing junk.
  doc.Parse(R"(<step><attributes><p name="nan" value="nan"/><p name="big" value="1e39"/>
               <p name="low" value="-inf"/><p name="inf" value="inf"/><p name="prefix" value=" 2.5x"/>
               </attributes></step>)");
  // The step reads the same "attributes" child that the param set gets directly, so both readers
  // should give the same value for each name.
  const tinyxml2::XMLElement& attributes = *doc.RootElement()->FirstChildElement("attributes");
  const TDParamSet params(attributes);
  const TDUpgradeStep step(*doc.RootElement());
  struct Case {
    const char* name;
    float value;
  };
  // Out-of-range values clamp to ±FLT_MAX instead of becoming infinite, NaN reads 0, and only the
  // leading number of " 2.5x" is kept.
  for (const Case& c : std::vector<Case>{
           {"nan", 0.0f}, {"big", FLT_MAX}, {"low", -FLT_MAX}, {"inf", FLT_MAX}, {"prefix", 2.5f}, {"absent", 0.0f}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(params.value(c.name), c.value);
    EXPECT_EQ(step.attribute(c.name), c.value);
  }
  EXPECT_FALSE(params.has("absent"));  // value() reads without adding
}

class TDMapLoadTest : public test::TDLevelTest {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    // Five layers: "spots/s" is 64x60, "spots/g" 50x40 and "spots/p" 30x30, plus 20x20 and 22x20
    // bonus icons; the frame sizes checked below come from these.
    Put("td/data/ui_parts/layers.xml", R"(<Layers>
      <Layer name="spots/s" x="0" y="0" width="64" height="60" opacity="255" ind="0"/>
      <Layer name="spots/g" x="0" y="0" width="50" height="40" opacity="255" ind="1"/>
      <Layer name="spots/p" x="0" y="0" width="30" height="30" opacity="255" ind="2"/>
      <Layer name="ui/radius_boost" x="0" y="0" width="20" height="20" opacity="255" ind="3"/>
      <Layer name="ui/power_boost" x="0" y="0" width="22" height="20" opacity="255" ind="4"/>
    </Layers>)");
    // Each layer needs a matching picture file; only the name matters, so the content is a
    // placeholder string.
    for (const char* name : {"spots/s", "spots/g", "spots/p", "ui/radius_boost", "ui/power_boost"}) {
      Put(std::string("td/data/ui_parts/") + name + ".png", "png");
    }
    Put("td/data/context/small_icons/income.png", "png");
    // Level art: "tree" has its bottom edge at 300+60=360 and "ground" at 768; "fx/a" is nested
    // under "fx".
    Put("td/data/lvl/layers.xml", R"(<Layers>
      <Layer name="tree" x="100" y="300" width="40" height="60" opacity="255" ind="1"/>
      <Layer name="ground" x="0" y="0" width="1024" height="768" opacity="255" ind="0"/>
      <Layer name="fx/a" x="10" y="20" width="4" height="4" opacity="255" ind="2"/>
    </Layers>)");
    // Tower 10000 costs 70; the pre-built tower spot refers to it.
    Put("td/towers_sheet.csv", test::SheetRow({{"id", "10000"}, {"cost", "70"}}));
  }

  // Writes x and y through std::to_string, so 100 becomes "100.000000"; the loader must accept
  // that form.
  static std::string Spot(float x, float y, const std::string& params) {
    return "<spot x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\">" + params + "</spot>";
  }
  static std::string Param(const char* name, float value) {
    return std::string("<param name=\"") + name + "\" value=\"" + std::to_string(value) + "\"/>";
  }
  static std::string Plain() {
    return Param("radius_mult", 1) + Param("damage_mult", 1) + Param("income_mult", 1);
  }
  // Spots: free (type 1), gold (type 2), gems with two bonuses, a pre-built tower, and an
  // element of another name after them (read as a spot too).
  static std::string Level(const std::string& extraSpot = "") {
    // The "li" path is an absolute path from the art tool; the loader keeps only the part from
    // "td/data/" on, giving "td/data/lvl/". The budget is 150; the two points are joined by one
    // link.
    return "<li>D:/work/art/td/data/lvl/</li><budget>150</budget>"
           "<points><p id=\"1\" x=\"0\" y=\"0\"/><p id=\"2\" x=\"10\" y=\"0\"/></points>"
           "<links><l sid=\"1\" eid=\"2\" anchor_x=\"5\" anchor_y=\"0\"/></links><spots>" +
           Spot(100, 100, Param("type", 1) + Plain()) +
           Spot(200, 100, Param("type", 2) + Param("cost_gold", 50) + Plain()) +
           Spot(300, 100,
                Param("cost_real", 3) + Param("radius_mult", 1.2f) + Param("damage_mult", 2) +
                    Param("income_mult", 1)) +
           Spot(400, 100, Param("tower_id", 10000) + Plain()) + "<other x=\"500\" y=\"100\"/>" + extraSpot +
           "</spots>";
  }

  // What a load left behind, for comparing two loads.
  static std::vector<std::string> Frames(const TDMap& map) {
    // Each frame becomes "name x,y wxh dDepth" in draw order, so equal vectors mean the same
    // frames in the same order and places.
    std::vector<std::string> out;
    for (const TDSpotFrame* f : map.spotLayer()->drawList()) {
      out.push_back(base::ToNarrow(f->name, base::EncodingUtf8) + " " + std::to_string(f->rect.x) + "," +
                    std::to_string(f->rect.y) + " " + std::to_string(f->rect.width) + "x" +
                    std::to_string(f->rect.height) + " d" + std::to_string(f->depth));
    }
    return out;
  }
};

TEST_F(TDMapLoadTest, BuildsTheMapSpotsAndArt) {
  PutLevel("td/level_01_01.xml", Level());
  auto map = MakeMap();
  // Loading pays the budget into the score keeper: gold and startGold both equal 150.
  ASSERT_EQ(map->loadMap(L"td/level_01_01.xml"), QS_OK);
  EXPECT_EQ(map->state, 0);
  EXPECT_EQ(map->levelBudget, 150);
  EXPECT_EQ(map->scoreKeeper().gold, 150);
  EXPECT_EQ(map->scoreKeeper().startGold, 150);
  EXPECT_EQ(map->artPath, L"td/data/lvl/");
  EXPECT_EQ(map->points().size(), 2u);
  EXPECT_EQ(map->links().size(), 1u);
  EXPECT_TRUE(Logged("new td point (10, 0)#2!"));
  EXPECT_TRUE(Logged("link loaded!"));

  ASSERT_EQ(map->spots().size(), 5u);
  const auto& spots = map->spots();
  // Spot 0 has type 1 and no cost, so it starts bought.
  EXPECT_TRUE(spots[0]->bought);  // costs nothing
  EXPECT_FALSE(spots[1]->bought);
  EXPECT_EQ(spots[1]->costGold, 50);
  EXPECT_EQ(spots[2]->costGems, 3);
  ASSERT_EQ(map->prebuiltTowers.size(), 1u);
  // The pre-built tower is on spot index 3, the fourth spot in Level().
  EXPECT_EQ(map->prebuiltTowers[0].spot, 3);
  EXPECT_EQ(map->prebuiltTowers[0].prototype, 10000);

  const TDSpotLayer& layer = *map->spotLayer();
  // A free spot keeps the look of its type; the frame is the picture's size around the spot.
  const TDSpotFrame* first = layer.frameAt(100, 100);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, L"#0");
  EXPECT_EQ(first->spot, spots[0].get());
  EXPECT_EQ(first->image, layer.spotImage(1));
  EXPECT_EQ(first->rect.x, 75);
  EXPECT_EQ(first->rect.y, 80);
  EXPECT_EQ(first->rect.width, 50);
  EXPECT_EQ(first->rect.height, 40);

  // Two bonus icons in a row 33 apart, centred under the gem spot (64 x 60 at 268, 70).
  ASSERT_EQ(spots[2]->icons.size(), 2u);
  EXPECT_EQ(spots[2]->icons[0]->name, L"ui/radius_boost");
  EXPECT_EQ(spots[2]->icons[0]->rect.x, 283);
  EXPECT_EQ(spots[2]->icons[1]->rect.x, 316);
  EXPECT_EQ(spots[2]->icons[0]->rect.y, 135);
  EXPECT_EQ(spots[2]->icons[0]->depth, 160.0f);
  // Multipliers that are absent read 0: the "other" element shows all three icons.
  EXPECT_EQ(spots[4]->icons.size(), 3u);
  EXPECT_EQ(spots[4]->icons[2]->rect.width, 0);  // a file without layer data: no size headless

  // Art: top-level layers only, drawn by their bottom edge; "fx" layers are ambient places.
  const std::vector<TDSpotFrame*>& drawn = layer.drawList();
  // The draw list holds every spot frame plus "tree" and "ground"; "fx/a" is kept out of it and
  // goes to ambientPlaces.
  ASSERT_EQ(drawn.size(), 2u + layer.frames().size());
  EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(),
                             [](const TDSpotFrame* a, const TDSpotFrame* b) { return a->depth < b->depth; }));
  // Sorted by ascending depth, so the deepest art bottoms (360, then 768) come last.
  EXPECT_EQ(drawn[drawn.size() - 2]->name, L"tree");  // bottom edge 360
  EXPECT_EQ(drawn.back()->name, L"ground");           // 768
  ASSERT_EQ(layer.ambientPlaces().size(), 1u);
  EXPECT_EQ(layer.ambientPlaces()[0].rect.x, 10);
}

TEST_F(TDMapLoadTest, LoadingTwiceGivesTheSameMap) {
  PutLevel("td/level.xml", Level());
  auto map = MakeMap();
  ASSERT_EQ(map->loadMap(L"td/level.xml"), QS_OK);
  const std::vector<std::string> once = Frames(*map);
  // A second load on the same map must rebuild, not append: the frames, spot count and pre-built
  // tower count match the first load.
  ASSERT_EQ(map->loadMap(L"td/level.xml"), QS_OK);
  EXPECT_EQ(Frames(*map), once);
  EXPECT_EQ(map->spots().size(), 5u);
  EXPECT_EQ(map->prebuiltTowers.size(), 1u);
  // 150 + 150: gold is the only value that accumulates across loads.
  EXPECT_EQ(map->scoreKeeper().gold, 300);  // the budget is added by each load; a restart clears gold first
}

TEST_F(TDMapLoadTest, OwnedSpotsAreBoughtAndShowTheFirstLook) {
  PutLevel("td/level.xml", Level());
  auto map = MakeMap();
  // Owned spots are keyed by name plus episode and level, so only "#1" recorded for (1,4) matches
  // this map; "#2" is recorded for (4,1).
  map->episodeIndex = 1;
  map->levelIndex = 4;
  map->profile().addOwnedSpot(L"#1", 1, 4);
  map->profile().addOwnedSpot(L"#2", 4, 1);  // another level's spot
  ASSERT_EQ(map->loadMap(L"td/level.xml"), QS_OK);
  EXPECT_TRUE(map->spots()[1]->bought);
  EXPECT_FALSE(map->spots()[2]->bought);
  // An owned spot shows spotImage(0), not the look of its type.
  EXPECT_EQ(map->spotLayer()->frames()[1]->image, map->spotLayer()->spotImage(0));
}

TEST_F(TDMapLoadTest, FrameAtEdges) {
  PutLevel("td/level.xml", Level());
  auto map = MakeMap();
  ASSERT_EQ(map->loadMap(L"td/level.xml"), QS_OK);
  // Frame x 75..125 and y 80..120 from the 50x40 picture centred on (100,100).
  TDSpotLayer& layer = *map->spotLayer();  // spot #0 covers x 75..125, y 80..120
  struct Case {
    int x, y;
    bool hit;
  };
  // Both x edges hit, but neither y edge does: horizontal tests are inclusive and vertical tests
  // exclusive at both ends.
  for (const Case& c : std::vector<Case>{{75, 100, true},
                                         {125, 100, true},
                                         {74, 100, false},
                                         {126, 100, false},
                                         {100, 80, false},
                                         {100, 81, true},
                                         {100, 119, true},
                                         {100, 120, false}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(layer.frameAt(c.x, c.y) != nullptr, c.hit);
  }
  // An inactive frame is skipped by frameAt even though the point lies inside it.
  layer.frames()[0]->active = false;  // a tower stands on it
  EXPECT_EQ(layer.frameAt(100, 100), nullptr);
}

TEST_F(TDMapLoadTest, BadLevelFilesFailAndLeaveNoMap) {
  struct Case {
    const char* name;
    std::string text;
  };
  // One case for each way to fail: no file, malformed XML, a root other than "map", no budget, and
  // a spot naming a tower id absent from the sheet.
  const std::vector<Case> cases = {
      {"missing", ""},
      {"not xml", "<map><budget>"},
      {"no map", "<level><budget>1</budget><li>a/td/data/x/</li></level>"},
      {"no budget", "<map><li>a/td/data/lvl/</li></map>"},
      {"unknown tower", "<map>" + Level(Spot(1, 1, Param("tower_id", 777))) + "</map>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "missing" case writes nothing; the remove at the end of each pass ensures no file is
    // left over from an earlier case.
    if (!c.text.empty()) Put("td/bad.xml", c.text);
    auto map = MakeMap();
    system.debugOutput.clear();
    // Every failure logs a line prefixed "file(0): ", sets state -1, and leaves no points, spots,
    // spot layer, waves or gold.
    EXPECT_EQ(map->loadMap(L"td/bad.xml"), QS_FAIL);
    EXPECT_TRUE(Logged("td/bad.xml(0): "));
    EXPECT_EQ(map->state, -1);
    EXPECT_TRUE(map->points().empty());
    EXPECT_TRUE(map->spots().empty());
    EXPECT_EQ(map->spotLayer(), nullptr);
    EXPECT_TRUE(map->waves().waves().empty());
    // A level that fails pays nothing.
    EXPECT_EQ(map->scoreKeeper().gold, 0);
    EXPECT_EQ(map->scoreKeeper().startGold, 0);
    EXPECT_EQ(map->levelBudget, 0);
    std::filesystem::remove(dir / "td/bad.xml");  // the next case may want it missing
  }
}

// The art only decorates: a level whose "li" names no art folder, or one that does not open,
// is loaded whole without art frames, and says so in the log.
TEST_F(TDMapLoadTest, LevelsWithoutArtAreLoadedWithALogLine) {
  // The log text expected for each "li" that yields no folder name after "/td/data/".
  const std::string unnamed = "\"li\" names no art folder under /td/data/; the level has no art";
  struct Case {
    const char* name;
    const char* li;  // the element, or nothing
    std::string logged;
  };
  // A folder name needs text after "/td/data/", ending in a slash, under "/td/data/"; only the
  // last case names a folder, and that folder does not exist.
  const std::vector<Case> cases = {
      {"no li", "", unnamed},
      {"empty li", "<li></li>", unnamed},
      {"li without a folder", "<li>a/td/data/</li>", unnamed},
      {"li without a final slash", "<li>a/td/data/lvl</li>", unnamed},
      {"li elsewhere", "<li>C:/art/levels/lvl/</li>", unnamed},
      {"folder that does not open", "<li>a/td/data/nowhere/</li>",
       "the art folder td/data/nowhere/ does not open; the level has no art"},
  };
  std::string level = Level();
  // Drops Level()'s own "li" so each case can supply its own, or none.
  level.erase(0, level.find("<budget>"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutLevel("td/level.xml", c.li + level);
    auto map = MakeMap();
    system.debugOutput.clear();
    ASSERT_EQ(map->loadMap(L"td/level.xml"), QS_OK) << system.debugOutput;
    EXPECT_TRUE(Logged("td/level.xml(0): " + c.logged)) << system.debugOutput;
    EXPECT_EQ(map->state, TDMap::kPlaying);
    EXPECT_EQ(map->points().size(), 2u);
    EXPECT_EQ(map->spots().size(), 5u);
    // One tower: the pre-built tower is placed even without art.
    EXPECT_EQ(map->towers.size(), 1u);
    EXPECT_EQ(map->scoreKeeper().startGold, 150);
    ASSERT_NE(map->spotLayer(), nullptr);
    EXPECT_FALSE(map->spotLayer()->artOpened());
    // Only the spots and their icons are drawn; no ambient effects.
    EXPECT_EQ(map->spotLayer()->drawList().size(), map->spotLayer()->frames().size());
    EXPECT_TRUE(map->ambientSources.empty());
  }

  // The same level with its folder has the art.
  PutLevel("td/level.xml", "<li>a/td/data/lvl/</li>" + level);
  auto map = MakeMap();
  system.debugOutput.clear();
  ASSERT_EQ(map->loadMap(L"td/level.xml"), QS_OK);
  EXPECT_TRUE(map->spotLayer()->artOpened());
  // With the folder, the two top-level art layers join the draw list.
  EXPECT_EQ(map->spotLayer()->drawList().size(), map->spotLayer()->frames().size() + 2);
  EXPECT_FALSE(Logged("the level has no art"));
}

TEST_F(TDMapLoadTest, BudgetsAreBounded) {
  struct Case {
    const char* text;
    int budget;
  };
  // Budgets clamp to 0..10000000; non-numbers read 0, and surrounding spaces are allowed.
  for (const Case& c : std::vector<Case>{{"150", 150}, {"2147483647", 10000000}, {"99999999999", 10000000},
                                         {"-5", 0}, {"abc", 0}, {" 42 ", 42}}) {
    SCOPED_TRACE(c.text);
    PutLevel("td/level.xml", std::string("<li>a/td/data/lvl/</li><budget>") + c.text + "</budget>");
    auto map = MakeMap();
    // With factor 0.5, startGold is the budget plus half of it by integer division: 150 gives 225.
    map->startBudgetFactor = 0.5f;
    for (int load = 1; load <= 2; ++load) {
      ASSERT_EQ(map->loadMap(L"td/level.xml"), QS_OK);
      EXPECT_EQ(map->levelBudget, c.budget);
      EXPECT_EQ(map->scoreKeeper().startGold, c.budget + c.budget / 2);
      // Gold grows by the start amount on each load: 225 after one load and 450 after two.
      EXPECT_EQ(map->scoreKeeper().gold, load * (c.budget + c.budget / 2));
    }
  }
}

TEST_F(TDMapLoadTest, PrebuiltTowersCarryTheirUpgradedPrice) {
  // Upgrade 4 targets tower 10000 with a cost attribute of -10.
  Put("td/upgrades.xml", R"(<upgrades><upgrade id="4" icon="c"><targets><target id="10000"/></targets>
      <steps><step cost_r="1"><attributes><p name="cost" value="-10"/></attributes></step></steps></upgrade>
      </upgrades>)");
  Put("td/unlocks.csv", "0;0;-1\n");
  PutLevel("td/level.xml", Level());
  auto map = MakeMap();
  ASSERT_EQ(map->loadMap(L"td/level.xml"), QS_OK);
  ASSERT_EQ(map->prebuiltTowers.size(), 1u);
  // Before the upgrade is owned, the price is the sheet cost.
  EXPECT_EQ(map->prebuiltTowers[0].price, 70);
  map->profile().setUpgradeLevel(4, 0);
  // The upgrade data is invalidated so the reload sees the new upgrade level rather than the
  // earlier one.
  map->upgrades().invalidate();
  ASSERT_EQ(map->loadMap(L"td/level.xml"), QS_OK);
  // 63 is 70 reduced by 10 percent, not by 10 gold, which would give 60.
  EXPECT_EQ(map->prebuiltTowers[0].price, 63);  // what building it will charge
}

}  // namespace
