/*
 * Turns the semicolon sheets into tinyxml2 elements, driven by two tables: kUnitColumns fixes how
 * each cell is parsed, and kWriteOrder fixes the attribute order. convertSheetText parses each
 * line into a Row, writes a "unit" element and places it under a matching top-level parent or at
 * the section's top level. buildSheetDocument runs that for the three sheets into fresh sections
 * of one document. readSetupSheet and the spell table reuse the same line splitting.
 */
#include "Src/td/data/TDSheets.h"

#include <tinyxml2.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/Base/Tokenizer.h"

namespace {

enum class Kind { Marker, Int, Float, Text };

struct Column {
  const char* name;
  Kind kind;
};

// The unit sheets' columns in file order.
constexpr std::array<Column, 48> kUnitColumns{{
    {"", Kind::Marker},        {"id", Kind::Int},          {"img", Kind::Text},       {"psd", Kind::Text},
    {"health", Kind::Float},   {"strength", Kind::Float},  {"r", Kind::Float},        {"type", Kind::Int},
    {"air", Kind::Int},        {"healer", Kind::Int},      {"summon", Kind::Int},     {"blocktower", Kind::Int},
    {"commander", Kind::Int},  {"carrier", Kind::Int},     {"ice", Kind::Int},        {"stone", Kind::Int},
    {"straight", Kind::Int},   {"speed", Kind::Float},     {"cooldown", Kind::Float}, {"aimed", Kind::Int},
    {"rotating", Kind::Int},   {"dot", Kind::Int},         {"aoe", Kind::Int},        {"splash", Kind::Int},
    {"hold", Kind::Int},       {"stun", Kind::Int},        {"pierce", Kind::Int},     {"level", Kind::Int},
    {"req", Kind::Int},        {"levelid", Kind::Int},     {"firesplash", Kind::Int}, {"parent", Kind::Int},
    {"ammoid", Kind::Int},     {"tierUpdates", Kind::Int}, {"tierK", Kind::Float},    {"cost", Kind::Float},
    {"tierCost", Kind::Float}, {"fps", Kind::Float},       {"onFire", Kind::Text},    {"onAmmo", Kind::Text},
    {"onHit", Kind::Text},     {"towerBoost", Kind::Int},  {"timeout", Kind::Float},  {"goldIncome", Kind::Int},
    {"teleport", Kind::Int},   {"stars", Kind::Int},       {"dropChance", Kind::Int}, {"addons", Kind::Text},
}};

// The order the attributes are written in ("parent" is set again later, to the same value,
// which keeps its first position).
constexpr std::array<const char*, 48> kWriteOrder{
    "id",          "img",        "psd",      "health",     "strength",  "parent",  "r",          "type",
    "air",         "healer",     "summon",   "blocktower", "commander", "carrier", "ice",        "stone",
    "straight",    "speed",      "cooldown", "aimed",      "rotating",  "dot",     "aoe",        "splash",
    "hold",        "stun",       "pierce",   "level",      "req",       "levelid", "firesplash", "parent",
    "tierUpdates", "tierK",      "ammoid",   "cost",       "tierCost",  "fps",     "onFire",     "onAmmo",
    "onHit",       "towerBoost", "timeout",  "goldIncome", "teleport",  "stars",   "dropChance", "addons",
};

// A linear scan that runs at compile time for the constants below and at run time for each written
// attribute; an unknown name yields the table size.
constexpr std::size_t ColumnOf(std::string_view name) {
  for (std::size_t i = 0; i < kUnitColumns.size(); ++i)
    if (name == kUnitColumns[i].name) return i;
  return kUnitColumns.size();
}

constexpr std::size_t kParentColumn = ColumnOf("parent");
constexpr std::size_t kIdColumn = ColumnOf("id");
static_assert(kParentColumn < kUnitColumns.size() && kIdColumn < kUnitColumns.size());

// Copies the column names so unitSheetColumns can hand out a compile-time array without the kinds.
constexpr std::array<std::string_view, kUnitColumns.size()> ColumnNames() {
  std::array<std::string_view, kUnitColumns.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kUnitColumns[i].name;
  return names;
}

// One row's cells, each starting from its default.
struct Row {
  // All three arrays are indexed by column, and only the one that matches the column's kind is
  // filled; column 0's marker lands in text[0].
  std::array<std::string, kUnitColumns.size()> text;
  std::array<int, kUnitColumns.size()> ints{};
  std::array<double, kUnitColumns.size()> floats{};
};

void WriteAttribute(tinyxml2::XMLElement& unit, const Row& row, std::size_t column) {
  const Column& c = kUnitColumns[column];
  switch (c.kind) {
    case Kind::Int:
      unit.SetAttribute(c.name, row.ints[column]);
      break;
    case Kind::Float:
      unit.SetAttribute(c.name, row.floats[column]);
      break;
    case Kind::Text:
      unit.SetAttribute(c.name, row.text[column].c_str());
      break;
    case Kind::Marker:
      break;
  }
}

// The section's top-level elements by id, the first of each id.
using SectionIndex = std::unordered_map<int, tinyxml2::XMLElement*>;

SectionIndex IndexSection(tinyxml2::XMLElement& section) {
  SectionIndex index;
  for (tinyxml2::XMLElement* child = section.FirstChildElement(); child; child = child->NextSiblingElement())
    index.emplace(base::ParseInt(child->Attribute("id") ? child->Attribute("id") : ""), child);
  return index;
}

}  // namespace

std::vector<std::string> splitSheetLines(const std::string& text) {
  std::vector<std::string> lines;
  base::Tokenizer tokens(text, '\n', true);
  for (std::string line; tokens.Next(&line);) {
    // Only a line that ended in '\r' is trimmed here; other lines are kept as the tokenizer gave
    // them.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      base::Trim(line);
    }
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

void convertSheetText(const std::string& text, tinyxml2::XMLElement& section, const std::wstring& source) {
  tinyxml2::XMLDocument* document = section.GetDocument();
  SectionIndex topLevel = IndexSection(section);
  for (std::string line : splitSheetLines(text)) {
    // The comma swap covers the whole line, text cells included, so a comma in a picture name or
    // handler text also becomes a point.
    std::replace(line.begin(), line.end(), ',', '.');
    Row row;
    base::Tokenizer cells(std::move(line), ';', false);
    std::string cell;
    // Cells past the 48th are ignored; with fewer cells the remaining columns keep their zero or
    // empty defaults.
    for (std::size_t column = 0; column < kUnitColumns.size() && cells.Next(&cell); ++column) {
      switch (kUnitColumns[column].kind) {
        case Kind::Int:
          row.ints[column] = base::ParseInt(cell);
          break;
        case Kind::Float:
          row.floats[column] = base::ParseDouble(cell);
          break;
        case Kind::Marker:
        case Kind::Text:
          row.text[column] = cell;
          break;
      }
    }
    // A comment row is fully parsed before it is skipped; no element is created for it.
    if (row.text[0] == "#") continue;

    tinyxml2::XMLElement* unit = document->NewElement("unit");
    // Every name in kWriteOrder is a column name, so each lookup finds its column; the marker
    // column is never written.
    for (const char* name : kWriteOrder) WriteAttribute(*unit, row, ColumnOf(name));

    // Only -1 means no parent; a missing parent cell leaves 0, which is looked up like any other
    // id.
    const int parentId = row.ints[kParentColumn];
    tinyxml2::XMLElement* parent = nullptr;
    if (parentId != -1) {
      auto found = topLevel.find(parentId);
      if (found != topLevel.end()) parent = found->second;
    }
    // Nested rows are never added to topLevel, so a row that names a child row as its parent stays
    // at top level and the tree is at most two deep.
    if (parent) {
      parent->InsertEndChild(unit);
    } else {
      if (parentId != -1)
        QS_LOG(L"%s: row %d names parent %d, which is no earlier top-level row; kept at top level\n")
            << source << row.ints[kIdColumn] << parentId;
      section.InsertEndChild(unit);
      // emplace leaves an earlier entry with the same id in place, so later rows nest under the
      // first top-level row of that id.
      topLevel.emplace(row.ints[kIdColumn], unit);
    }
  }
}

void convertSheet(const std::wstring& path, tinyxml2::XMLElement& section) {
  convertSheetText(base::ReadTextFile(path), section, path);
}

tinyxml2::XMLElement* findChildById(int parentId, tinyxml2::XMLElement& section) {
  for (tinyxml2::XMLElement* child = section.FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* id = child->Attribute("id");
    if (id && base::ParseInt(id) == parentId) return child;
  }
  return nullptr;
}

tinyxml2::XMLElement* buildSheetDocument(tinyxml2::XMLDocument& document, const std::wstring& towersPath,
                                         const std::wstring& unitsPath, const std::wstring& ammoPath) {
  // Clear frees every element of an earlier build, so pointers into the previous "data" tree must
  // not be used afterwards.
  document.Clear();
  tinyxml2::XMLElement* data = document.NewElement("data");
  tinyxml2::XMLElement* towers = document.NewElement("towers");
  tinyxml2::XMLElement* units = document.NewElement("units");
  tinyxml2::XMLElement* ammo = document.NewElement("ammo");
  // The sections are filled before they are attached; this works because convertSheetText takes
  // the document from section.GetDocument(), and each section came from document.NewElement.
  // Parent lookups stay within one sheet's own section.
  convertSheet(towersPath, *towers);
  convertSheet(unitsPath, *units);
  convertSheet(ammoPath, *ammo);
  data->InsertEndChild(towers);
  data->InsertEndChild(units);
  data->InsertEndChild(ammo);
  document.InsertEndChild(data);
  return data;
}

bool readSetupSheet(int& startGems, float& sellRatio, const std::wstring& path) {
  const std::string text = base::ReadTextFile(path);
  // A text of only spaces, tabs or line breaks counts as empty, just like a missing file.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    QS_LOG(L"%s: missing or empty; the setup values stay as they were\n") << path;
    return false;
  }
  base::Tokenizer(text, ';', false).ReadInt(&startGems).ReadFloat(&sellRatio);
  return true;
}

const std::array<std::string_view, 48>& unitSheetColumns() {
  // Built once from kUnitColumns at compile time; every call returns the same static array.
  static constexpr std::array<std::string_view, kUnitColumns.size()> kNames = ColumnNames();
  return kNames;
}
