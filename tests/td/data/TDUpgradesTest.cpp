/*
 * Checks the upgrade table, how owned upgrade steps change prototypes, tower boosts and level
 * setup, the unlock table, and the cache of owned steps. The fixture points the user-data
 * container at the test directory, loads the profiles and wraps them in a TDProfile. It also loads
 * a fixed prototype set and an unlock table that unlocks prototypes 1, 2 and 3 from the start.
 * Each case selects a profile of its own name and stores a step index per upgrade id, so earlier
 * cases cannot affect it. Whether a step counts depends on that index and on whether a target
 * prototype is unlocked at the profile's reached level.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/data/TDUpgrades.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/PeakMemory.h"

namespace {

using Attributes = std::map<std::string, float>;

// One "upgrade" element of the table.
struct UpgradeRow {
  // Upgrade id; targets are prototype ids, and the setup test below treats a leading -1 as a
  // global upgrade.
  int id;
  std::vector<int> targets;
  // One map per step, from attribute name to its percentage value.
  std::vector<Attributes> steps;
  int section = 0;
};

// Every generated step costs cost_g 0 and cost_r 5, and the icon is "u" followed by the id;
// std::to_string writes values such as "10.000000".
std::string UpgradesXml(const std::vector<UpgradeRow>& upgrades) {
  std::string xml = "<upgrades>\n";
  for (const UpgradeRow& u : upgrades) {
    xml += "<upgrade id=\"" + std::to_string(u.id) + "\" section=\"" + std::to_string(u.section) + "\" icon=\"u" +
           std::to_string(u.id) + "\">\n<targets>";
    for (int t : u.targets) xml += "<target id=\"" + std::to_string(t) + "\"/>";
    xml += "</targets>\n<steps>\n";
    for (const Attributes& step : u.steps) {
      xml += "<step cost_g=\"0\" cost_r=\"5\"><attributes>";
      for (const auto& [name, value] : step)
        xml += "<p name=\"" + name + "\" value=\"" + std::to_string(value) + "\"/>";
      xml += "</attributes></step>\n";
    }
    xml += "</steps>\n</upgrade>\n";
  }
  return xml + "</upgrades>\n";
}

// Prototypes 1 and 5 share their values; 1 is unlocked from the start, 5 never; 2 is a child;
// 3 has round values for percentages.
constexpr const char* kPrototypes = R"(<data><towers>
  <unit id="1" strength="7" cost="100" cooldown="2" r="100" goldIncome="10" speed="50" dropChance="9" addons="x">
    <unit id="2" strength="10" cost="100"/>
  </unit>
  <unit id="5" strength="7" cost="100" cooldown="2" r="100" goldIncome="10" speed="50"/>
  <unit id="3" strength="50" cost="100" cooldown="2" r="100" goldIncome="10" speed="100"/>
</towers></data>)";

// Episode 0, level 0 unlocks prototypes 1, 2 and 3, so prototype 5 stays locked throughout.
constexpr const char* kUnlocks = "0;0;1,2,3\n";

class TDUpgradesTest : public test::LayeredImageTest {
 protected:
  // The root is set before Profiles::Load so profiles come from the test directory, and the
  // TDProfile is built only after that load.
  void SetUp() override {
    LayeredImageTest::SetUp();
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(dir / "user/", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
    profile = std::make_unique<TDProfile>(*file::Profiles::Instance());
    document.Parse(kPrototypes);
    prototypes.load(*document.FirstChildElement("data"));
  }
  void TearDown() override {
    // The profile is destroyed before the base tear-down runs.
    profile.reset();
    LayeredImageTest::TearDown();
  }

  // A profile of its own, owning the given step index per upgrade id.
  void FreshProfile(const std::wstring& name, const std::map<int, int>& levels) {
    // A new profile name starts with no upgrade levels, so only the given levels apply.
    profile->selectProfile(name);
    for (const auto& [id, level] : levels) profile->setUpgradeLevel(id, level);
  }

  std::unique_ptr<TDProfile> profile;
  tinyxml2::XMLDocument document;
  TDPrototypes prototypes;
  TDUnlocks unlocks = TDUnlocks::fromText(kUnlocks, L"unlocks");
};

TEST_F(TDUpgradesTest, TableReadsUpgradesAndSkipsThoseWithoutTargets) {
  // Upgrade 3 has targets and two steps. Upgrade 4 has no targets and is skipped with a log line.
  // Upgrade 6 targets -1 and has no steps, yet is kept.
  TDUpgrades upgrades = TDUpgrades::fromText(R"(<upgrades>
    <upgrade id="3" section="1" icon="t&#xE4;ler">
      <unlock episode="1" level="4"/>
      <targets><target id="10000"/><target id="20000"/></targets>
      <steps>
        <step cost_g="7" cost_r="2"><attributes>
          <p name="strength" value="10"/><p name="strength" value="15"/><p name="cost" value="abc"/>
        </attributes></step>
        <step cost_r="4"/>
      </steps>
    </upgrade>
    <upgrade id="4" section="2"><steps><step/></steps></upgrade>
    <upgrade id="6" section="1"><targets><target id="-1"/></targets></upgrade>
  </upgrades>)",
                                             L"upgrades.xml");
  // Ids come in file order and include only upgrades with targets.
  EXPECT_EQ(upgrades.ids(), (std::vector<int>{3, 6}));
  EXPECT_TRUE(Logged("upgrade 4 has no targets"));
  EXPECT_EQ(upgrades.find(4), nullptr);

  const TDUpgrade& u = *upgrades.find(3);
  EXPECT_EQ(u.section, 1);
  EXPECT_EQ(u.unlockEpisode, 1);
  EXPECT_EQ(u.unlockLevel, 4);
  // The character reference in the icon attribute is decoded into the wide icon string.
  EXPECT_EQ(u.icon, L"t\u00e4ler");
  EXPECT_EQ(u.targets, (std::vector<int>{10000, 20000}));
  ASSERT_EQ(u.steps.size(), 2u);
  EXPECT_EQ(u.steps[0]->goldPrice, 7);
  EXPECT_EQ(u.steps[0]->gemPrice, 2);
  EXPECT_EQ(u.steps[0]->attribute("strength"), 15.0f);  // a later entry replaces
  // A non-numeric value reads 0, as does a name never listed.
  EXPECT_EQ(u.steps[0]->attribute("cost"), 0.0f);
  EXPECT_EQ(u.steps[0]->attribute("radius"), 0.0f);
  EXPECT_EQ(u.steps[1]->gemPrice, 4);
  EXPECT_EQ(u.steps[1]->attribute("strength"), 0.0f);  // no attributes: every name reads 0

  // getStep stops at the end; a stored index past it owns the last step.
  struct Case {
    int index;
    const TDUpgradeStep* step;
    const TDUpgradeStep* owned;
  };
  // getStep returns null outside the range 0 to size-1. ownedStep returns null for a negative
  // index and clamps a past-end index to the last step, so both 2 and 1000 give the second step.
  const Case cases[] = {
      {-2, nullptr, nullptr},
      {-1, nullptr, nullptr},
      {0, u.steps[0].get(), u.steps[0].get()},
      {1, u.steps[1].get(), u.steps[1].get()},
      {2, nullptr, u.steps[1].get()},
      {1000, nullptr, u.steps[1].get()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(u.getStep(c.index), c.step) << c.index;
    EXPECT_EQ(u.ownedStep(c.index), c.owned) << c.index;
  }
  EXPECT_EQ(upgrades.find(6)->ownedStep(0), nullptr);  // no steps at all

  std::vector<const TDUpgrade*> section;
  // listSection appends matches in table order to the caller's vector without clearing it.
  upgrades.listSection(1, section);
  upgrades.listSection(1, section);  // appends
  EXPECT_EQ(section, (std::vector<const TDUpgrade*>{&u, upgrades.find(6), &u, upgrades.find(6)}));

  // Unreadable tables are empty and logged.
  for (const char* bad : {"", "<upgrades><upgrade id=", "<shop/>", "\xff\xfe<"}) {
    EXPECT_TRUE(TDUpgrades::fromText(bad, L"bad.xml").upgrades().empty()) << bad;
  }
  EXPECT_TRUE(TDUpgrades(L"td/missing.xml").upgrades().empty());
  EXPECT_TRUE(Logged("bad.xml"));
}

TEST_F(TDUpgradesTest, ApplyToProtoCompoundsOwnedSteps) {
  struct Expected {
    // Defaults equal prototype 1's values, which prototype 5 shares.
    float strength = 7, cost = 100, cooldown = 2, r = 100;
    int goldIncome = 10;
    float speed = 50;
  };
  struct Case {
    const char* what;
    std::vector<UpgradeRow> upgrades;
    std::map<int, int> owned;  // upgrade id -> step index
    int protoId;
    Expected expected;
  };
  // Traced values: strength 7 at +10 % gives 7.7 and expects 8. Speed 50 at -15 % gives 42.5 and
  // expects 42, and income 10 at +25 % gives 12.5 and expects 12. Cooldown 2 at +20 % stays 2.4.
  // Two -10 % cost steps compound, 100 to 90 to 81. A past-end index applies only the last step's
  // +100 %, so 7 becomes 14, not the sum of both steps.
  const Case cases[] = {
      {"strength 10 % on 7", {{1, {1}, {{{"strength", 10}}}}}, {{1, 0}}, 1, {.strength = 8}},
      // Whole percentages of whole values are exact: rounding up or down never lands one off.
      {"strength 30 % on 50", {{1, {3}, {{{"strength", 30}}}}}, {{1, 0}}, 3, {.strength = 65, .speed = 100}},
      {"cost -30 % on 100", {{1, {3}, {{{"cost", -30}}}}}, {{1, 0}}, 3, {.strength = 50, .cost = 70, .speed = 100}},
      {"speed -15 % on 100", {{1, {3}, {{{"speed", -15}}}}}, {{1, 0}}, 3, {.strength = 50, .speed = 85}},
      {"two cost -10 % compound",
       {{1, {1}, {{{"cost", -10}}}}, {2, {1}, {{{"cost", -10}}}}},
       {{1, 0}, {2, 0}},
       1,
       {.cost = 81}},
      {"cooldown 20 % lengthens the copy", {{1, {1}, {{{"cooldown", 20}}}}}, {{1, 0}}, 1, {.cooldown = 2.4f}},
      {"radius, income, speed",
       {{1, {1}, {{{"radius", 50}, {"goldIncome", 25}, {"speed", -15}}}}},
       {{1, 0}},
       1,
       {.r = 150, .goldIncome = 12, .speed = 42}},
      {"radius 50 % twice compounds",
       {{1, {1}, {{{"radius", 50}}}}, {2, {1}, {{{"radius", 50}}}}},
       {{1, 0}, {2, 0}},
       1,
       {.r = 225}},
      {"not owned", {{1, {1}, {{{"strength", 100}}}}}, {{1, -1}}, 1, {}},
      {"no record of the upgrade", {{1, {1}, {{{"strength", 100}}}}}, {}, 1, {}},
      {"index past the last step owns the last",
       {{1, {1}, {{{"strength", 10}}, {{"strength", 100}}}}},
       {{1, 9}},
       1,
       {.strength = 14}},
      {"global upgrade changes no prototype", {{1, {-1}, {{{"strength", 100}}}}}, {{1, 0}}, 1, {}},
      {"another prototype's upgrade", {{1, {5}, {{{"strength", 100}}}}}, {{1, 0}}, 1, {}},
      {"every target locked", {{1, {5}, {{{"strength", 100}}}}}, {{1, 0}}, 5, {}},
      {"available through another target", {{1, {5, 1}, {{{"strength", 100}}}}}, {{1, 0}}, 5, {.strength = 14}},
      {"a child prototype", {{1, {2}, {{{"strength", 10}}}}}, {{1, 0}}, 2, {.strength = 11}},
  };
  // The counter gives each case its own profile name.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshProfile(L"case " + std::to_wstring(n++), c.owned);
    const float storedStrength = prototypes.find(c.protoId)->strength;
    TDUpgrades upgrades = TDUpgrades::fromText(UpgradesXml(c.upgrades), L"upgrades.xml");
    // makeUpgradedProto returns a new copy with the owned steps applied, or null for an unknown
    // id.
    std::unique_ptr<TDUnitProto> copy = makeUpgradedProto(prototypes, upgrades, *profile, unlocks, c.protoId);
    ASSERT_NE(copy, nullptr);
    // The income alone, worked out without a copy, is the copy's.
    EXPECT_EQ(upgrades.upgradedGoldIncome(*prototypes.find(c.protoId), *profile, unlocks), copy->goldIncome);
    // Prototype 2 has values other than the defaults in Expected, so only its strength is checked.
    if (c.protoId == 2) {
      EXPECT_FLOAT_EQ(copy->strength, c.expected.strength);
      continue;
    }
    EXPECT_FLOAT_EQ(copy->strength, c.expected.strength);
    EXPECT_FLOAT_EQ(copy->cost, c.expected.cost);
    EXPECT_FLOAT_EQ(copy->cooldown, c.expected.cooldown);
    EXPECT_FLOAT_EQ(copy->r, c.expected.r);
    EXPECT_EQ(copy->goldIncome, c.expected.goldIncome);
    EXPECT_FLOAT_EQ(copy->speed, c.expected.speed);
    // Like makeCopy, the upgraded copy drops the drop chance, the addons text and the children.
    EXPECT_EQ(copy->dropChance, 0);
    EXPECT_EQ(copy->addons, "");
    EXPECT_TRUE(copy->children.empty());
    // The stored prototype is left alone.
    EXPECT_EQ(prototypes.find(c.protoId)->strength, storedStrength);
  }
  TDUpgrades none = TDUpgrades::fromText("<upgrades/>", L"upgrades.xml");
  EXPECT_EQ(makeUpgradedProto(prototypes, none, *profile, unlocks, 404), nullptr);
}

TEST_F(TDUpgradesTest, ApplyToTowerAddsToTheBonusFromThePrototypeEachStep) {
  // Upgrades 1 and 2 target prototype 1, upgrade 3 is global, and upgrade 4 targets the locked
  // prototype 5, so only 1 and 2 add to prototype 1's boosts.
  TDUpgrades upgrades =
      TDUpgrades::fromText(UpgradesXml({{1, {1}, {{{"strength", 10}, {"radius", 50}, {"cooldown", 20}, {"cost", 50}}}},
                                        {2, {1}, {{{"strength", 10}, {"radius", 50}, {"cooldown", 20}}}},
                                        {3, {-1}, {{{"strength", 100}}}},
                                        {4, {5}, {{{"strength", 100}}}}}),
                           L"upgrades.xml");
  FreshProfile(L"tower", {{1, 0}, {2, 0}, {3, 0}, {4, 0}});
  const TDUnitProto& tower = *prototypes.find(1);

  // From the checks below, the fields in order are strength 3, cooldown 0.5 and r 10.
  TDUnitBoosts bonus{3.0f, 0.5f, 10.0f};  // boosts applied before the upgrades
  upgrades.applyToTower(tower, bonus, *profile, unlocks);
  EXPECT_FLOAT_EQ(bonus.strength, 3 + 1 + 1);  // ceil(0.7) per step, both from P's 7
  // Each +50 % radius step adds 50, half of the prototype's r of 100, rather than half of the
  // running total.
  EXPECT_FLOAT_EQ(bonus.r, 10 + 50 + 50);
  EXPECT_FLOAT_EQ(bonus.cooldown, 0.5f + 0.4f + 0.4f);  // subtracted from P's cooldown when firing

  // clearBoosts zeroes every boost field checked here.
  TDUnitProto::clearBoosts(bonus);
  EXPECT_EQ(bonus.strength, 0.0f);
  EXPECT_EQ(bonus.cooldown, 0.0f);
  EXPECT_EQ(bonus.r, 0.0f);
  upgrades.applyToTower(*prototypes.find(5), bonus, *profile, unlocks);  // 5 is locked
  EXPECT_EQ(bonus.strength, 0.0f);

  // 30 % of 50 is 15, not 16.
  TDUpgrades round = TDUpgrades::fromText(UpgradesXml({{1, {3}, {{{"strength", 30}, {"radius", 15}}}}}), L"round.xml");
  round.applyToTower(*prototypes.find(3), bonus, *profile, unlocks);
  EXPECT_EQ(bonus.strength, 15.0f);
  EXPECT_EQ(bonus.r, 15.0f);
}

TEST_F(TDUpgradesTest, SetupTakesTheGlobalUpgradesOnly) {
  // Upgrade 2 lists 1 before -1 and is not global. Upgrade 6 lists -1 first and also names
  // prototype 1, so it affects both setup and that prototype.
  TDUpgrades upgrades = TDUpgrades::fromText(UpgradesXml({
                                                 {1, {-1}, {{{"maxHP", 5}, {"enemyCost", 110}}}},
                                                 {2, {1, -1}, {{{"startBudget", 300}, {"maxHP", 50}}}},
                                                 {3, {-1}, {{{"startBudget", 120}}}},
                                                 {4, {-1}, {{{"maxHP", 0}}, {{"maxHP", 3.7f}}}},
                                                 {5, {-1}, {{{"enemyCost", 500}}}},
                                                 {6, {-1, 1}, {{{"strength", 100}}}},
                                             }),
                                             L"upgrades.xml");
  struct Case {
    const char* what;
    std::map<int, int> owned;
    int lives;
    float enemyCost, startBudget;
  };
  // maxHP sets lives directly, while enemyCost 110 and startBudget 120 become factors 1.1 and 1.2.
  // Upgrade 4 at index 5 clamps to its 3.7 step, which replaces the earlier 5 and truncates to 3.
  // A 0 value leaves lives at 5.
  const Case cases[] = {
      {"nothing owned", {}, 0, 0, 0},
      {"one step", {{1, 0}}, 5, 1.1f, 0},
      {"first target not global", {{2, 0}}, 0, 0, 0},
      {"a later step replaces, lives truncated", {{1, 0}, {3, 0}, {4, 5}}, 3, 1.1f, 1.2f},
      {"zero leaves the value", {{1, 0}, {4, 0}}, 5, 1.1f, 0},
      {"not owned", {{1, 0}, {5, -1}}, 5, 1.1f, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    FreshProfile(L"setup " + std::to_wstring(n++), c.owned);
    // Outputs start at zero, so each case shows only what its own owned steps set.
    int lives = 0;
    float enemyCost = 0, startBudget = 0;
    upgrades.setup(*profile, lives, enemyCost, startBudget);
    EXPECT_EQ(lives, c.lives) << c.what;
    EXPECT_FLOAT_EQ(enemyCost, c.enemyCost) << c.what;
    EXPECT_FLOAT_EQ(startBudget, c.startBudget) << c.what;
  }
  // A global upgrade whose list names a prototype too does apply to it.
  FreshProfile(L"setup mixed", {{6, 0}});
  // Upgrade 6's +100 % takes prototype 1's strength from 7 to 14.
  EXPECT_FLOAT_EQ(makeUpgradedProto(prototypes, upgrades, *profile, unlocks, 1)->strength, 14);
}

TEST_F(TDUpgradesTest, UnlocksFollowTheLastLineAtOrBeforeTheReachedLevel) {
  // The blank CRLF line and the '#' line are skipped. "7" lacks a level and is logged. Spaces
  // inside an id are removed, so "5 0000" reads 50000, and -1 on the last line unlocks any id from
  // there on.
  const TDUnlocks table = TDUnlocks::fromText(
      "0;0;10000,20000\r\n"
      "\r\n"
      "# towers of the second level\r\n"
      "0;2;30000\r\n"
      "1;0;40000, 5 0000\r\n"
      "7\r\n"
      "2;0;-1\r\n",
      L"unlocks.csv");
  // Four lines count: (0,0), (0,2), (1,0) and (2,0).
  EXPECT_EQ(table.lineCount(), 4u);
  EXPECT_TRUE(Logged("unlocks.csv: line without episode and level"));
  struct Case {
    int episode, level, id;
    bool unlocked;
  };
  // A position unlocks everything listed by the lines at or before it. (0,19) uses the (0,2) line,
  // and (1,7) still has 10000 from episode 0. A position before the first line unlocks nothing.
  const Case cases[] = {
      {0, 0, 10000, true},  {0, 0, 30000, false}, {0, 1, 20000, true},  // a level without a line
      {0, 1, 30000, false}, {0, 2, 30000, true},  {0, 19, 30000, true},  {0, 19, 40000, false},
      {1, 0, 40000, true},  {1, 0, 50000, true},  {1, 0, 99999, false},  {1, 7, 10000, true},
      {2, 0, 99999, true},  {9, 9, 12345, true},  {-1, 5, 10000, false},  // before every line
  };
  for (const Case& c : cases)
    EXPECT_EQ(table.isUnlocked(c.id, {c.episode, c.level}), c.unlocked) << c.episode << "," << c.level << ": " << c.id;

  // newIds gives only the ids on the line for that exact position; a position with no line gives
  // none.
  EXPECT_EQ(table.newIds(0, 0), (std::vector<int>{10000, 20000}));  // no phantom line from the blank CRLF line
  EXPECT_EQ(table.newIds(1, 0), (std::vector<int>{40000, 50000}));
  EXPECT_EQ(table.newIds(2, 0), (std::vector<int>{-1}));
  EXPECT_TRUE(table.newIds(0, 1).empty());

  const TDUnlocks late = TDUnlocks::fromText("0;1;10000\n", L"late");
  // The only line is at (0,1), so at (0,0) nothing is unlocked yet.
  EXPECT_FALSE(late.isUnlocked(10000, {0, 0}));
  EXPECT_TRUE(late.isUnlocked(10000, {0, 1}));
  const TDUnlocks empty = TDUnlocks::fromText("", L"empty");
  EXPECT_FALSE(empty.isUnlocked(10000, {0, 0}));
  // With no lines, even -1 is not unlocked.
  EXPECT_FALSE(empty.isUnlocked(-1, {5, 5}));
  EXPECT_TRUE(empty.newIds(0, 0).empty());
  EXPECT_EQ(TDUnlocks(L"td/missing.csv").lineCount(), 0u);

  // Through the profile: its highest recorded (episode, level).
  profile->ensureLevelRecord(0, 0);
  profile->ensureLevelRecord(0, 3);
  EXPECT_TRUE(table.isUnlocked(30000, *profile));
  EXPECT_FALSE(table.isUnlocked(40000, *profile));
  profile->ensureLevelRecord(1, 0);
  EXPECT_TRUE(table.isUnlocked(40000, *profile));
}

// Each line unlocks what every line up to it lists: kept per line, 20,000 lines of one new
// id each took 800 MB and seconds of sorting.
TEST(TDUnlocksTest, TableGrowsWithTheFileOnly) {
  constexpr int kLines = 20000;
  std::string text;
  // Line i sits at (0,i) and unlocks id 100+i.
  for (int i = 0; i < kLines; ++i) text += "0;" + std::to_string(i) + ";" + std::to_string(100 + i) + "\n";
  std::unique_ptr<TDUnlocks> table;
  // Peak memory growth while the table is built must stay under 64 MB.
  EXPECT_LT(test::PeakMemoryGrowthMb([&] { table = std::make_unique<TDUnlocks>(TDUnlocks::fromText(text, L"long")); }),
            64);
  ASSERT_EQ(table->lineCount(), static_cast<std::size_t>(kLines));
  EXPECT_TRUE(table->isUnlocked(100, {0, 0}));
  EXPECT_TRUE(table->isUnlocked(100, {0, kLines - 1}));
  EXPECT_TRUE(table->isUnlocked(100 + kLines - 1, {0, kLines - 1}));
  // The last id is unlocked only from the last line onward.
  EXPECT_FALSE(table->isUnlocked(100 + kLines - 1, {0, kLines - 2}));
  // 99 was never listed, so it stays locked even past every line.
  EXPECT_FALSE(table->isUnlocked(99, {1, 0}));
}

TEST_F(TDUpgradesTest, CachedStepsEqualTheUncachedAfterEveryProfileChange) {
  TDUpgrades upgrades = TDUpgrades::fromText(UpgradesXml({
                                                 {1, {1}, {{{"strength", 10}}, {{"strength", 20}}}},
                                                 {2, {1, 2}, {{{"cost", -10}}}},
                                                 {3, {5}, {{{"radius", 10}}}},
                                                 {4, {-1}, {{{"maxHP", 2}}}},
                                                 {5, {2}, {{{"speed", 10}}}},
                                             }),
                                             L"upgrades.xml");
  // Prototypes 1 and 2 are unlocked from the start, and 5 from (0,1).
  const TDUnlocks table = TDUnlocks::fromText("0;0;1,2\n0;1;5\n", L"unlocks.csv");
  const std::wstring first = file::Profiles::Instance()->GetCurrentProfileName();
  // The profile is given the table's ids before any levels are stored.
  profile->setUpgradeIds(upgrades.ids());
  profile->setUpgradeLevel(1, 0);
  profile->setUpgradeLevel(2, 0);
  profile->setUpgradeLevel(3, 0);
  // The checks also cover the global id -1 and an id no prototype has.
  const int ids[] = {1, 2, 5, -1, 404};
  // Compares the cached ownedSteps against a fresh collectOwnedSteps for every id.
  auto expectSame = [&](const char* when) {
    for (int id : ids)
      EXPECT_EQ(upgrades.ownedSteps(id, *profile, table), upgrades.collectOwnedSteps(id, *profile, table))
          << when << ": " << id;
  };
  expectSame("first use");
  expectSame("second use");
  // Upgrades 1 and 2 both target prototype 1; upgrade 3 targets the still-locked 5.
  EXPECT_EQ(upgrades.ownedSteps(1, *profile, table).size(), 2u);
  EXPECT_TRUE(upgrades.ownedSteps(5, *profile, table).empty());  // 5 is not unlocked yet

  // Each change shows in the very next call, with nobody invalidating the cache.
  profile->setUpgradeLevel(1, 1);
  expectSame("after a purchase");
  // After the purchase, upgrade 1's owned step is its second step.
  EXPECT_EQ(upgrades.ownedSteps(1, *profile, table)[0], upgrades.find(1)->getStep(1));
  profile->setUpgradeLevel(5, 0);
  expectSame("after buying a locked upgrade");
  profile->ensureLevelRecord(0, 1);
  // Reaching (0,1) unlocks 5, so upgrade 3 now counts for prototype 5. Prototype 2 has upgrades 2
  // and 5.
  expectSame("after a level reached");
  EXPECT_EQ(upgrades.ownedSteps(2, *profile, table).size(), 2u);
  EXPECT_EQ(upgrades.ownedSteps(5, *profile, table).size(), 1u);
  profile->setMode(1);  // no records in this mode: back to the first unlocks
  expectSame("in another mode");
  EXPECT_TRUE(upgrades.ownedSteps(5, *profile, table).empty());
  TDLevelResult won;
  won.mode = 1;
  // A result saved in mode 1 at (0,1) records that level for mode 1.
  profile->saveLevelResult(0, 1, won);
  expectSame("after a result saved");
  EXPECT_EQ(upgrades.ownedSteps(5, *profile, table).size(), 1u);
  profile->setMode(0);
  profile->selectProfile(L"another player");
  expectSame("another profile");
  // The new profile owns no upgrade levels.
  EXPECT_TRUE(upgrades.ownedSteps(1, *profile, table).empty());
  profile->selectProfile(first);
  expectSame("the first profile again");
  EXPECT_EQ(upgrades.ownedSteps(1, *profile, table).size(), 2u);
  file::Profiles::Instance()->Load();  // the store reloads under the live profile
  expectSame("after the store reloaded");
  // Dropping the cache explicitly must not change any result either.
  upgrades.invalidate();
  expectSame("after invalidate");

  // Other unlocks: computed for them, not taken from the cache.
  const TDUnlocks nothing = TDUnlocks::fromText("", L"none");
  EXPECT_TRUE(upgrades.ownedSteps(1, *profile, nothing).empty());
  EXPECT_EQ(upgrades.ownedSteps(1, *profile, table).size(), 2u);

  // Upgrade 3 targets 5, which the reached (0,1) unlocks under the table but not under the empty
  // one. The global upgrade 4 is available in both.
  EXPECT_TRUE(upgrades.find(3)->isAvailable(table, *profile));
  EXPECT_FALSE(upgrades.find(3)->isAvailable(nothing, *profile));
  EXPECT_TRUE(upgrades.find(4)->isAvailable(nothing, *profile));
}

}  // namespace
