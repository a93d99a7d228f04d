#pragma once
// The semicolon-separated balance sheets. The three unit sheets (towers, units, ammo) are
// converted into one in-memory document, root "data" with the sections "towers", "units"
// and "ammo", from which TDPrototypes is built; the setup sheet holds two economy numbers.
//
// Unit sheet rows: column 0 "#" marks a comment, columns 1-47 are the prototype's values
// (see kUnitColumns in the .cpp). Decimal commas are read as points. Every row starts from
// defaults: missing trailing cells are 0 or empty text. A trailing '\r' is dropped from
// every line, so CRLF files read like LF files. A row whose "parent" names an earlier
// top-level row of the same sheet is nested under it; otherwise it stays at top level.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

inline constexpr const wchar_t* kTowersSheetPath = L"td/towers_sheet.csv";
inline constexpr const wchar_t* kUnitsSheetPath = L"td/units_sheet.csv";
inline constexpr const wchar_t* kAmmoSheetPath = L"td/ammo_sheet.csv";
inline constexpr const wchar_t* kSetupSheetPath = L"td/setup_sheet.csv";
inline constexpr const wchar_t* kSpellsSheetPath = L"td/spells_sheet.csv";

// The attribute names of the unit sheets' 48 columns in file order; column 0, the comment
// marker, has none.
const std::array<std::string_view, 48>& unitSheetColumns();

// The lines of a sheet's text: the text trimmed of spaces and tabs, split on '\n', each
// line without its trailing '\r' and trimmed; empty lines are left out.
std::vector<std::string> splitSheetLines(const std::string& text);

// Appends one "unit" element per data row of the sheet at `path` to `section` (or under
// the section's child that its "parent" names). A missing or empty sheet adds nothing.
void convertSheet(const std::wstring& path, tinyxml2::XMLElement& section);
// The same for sheet text already in memory; `source` names it in log lines.
void convertSheetText(const std::string& text, tinyxml2::XMLElement& section, const std::wstring& source);

// The first direct child of `section` whose "id" is `parentId`, or null.
tinyxml2::XMLElement* findChildById(int parentId, tinyxml2::XMLElement& section);

// Empties `document` and fills it from the three unit sheets: root "data" with "towers",
// "units" and "ammo" in that order. Returns the "data" element.
tinyxml2::XMLElement* buildSheetDocument(tinyxml2::XMLDocument& document,
                                         const std::wstring& towersPath = kTowersSheetPath,
                                         const std::wstring& unitsPath = kUnitsSheetPath,
                                         const std::wstring& ammoPath = kAmmoSheetPath);

// Reads the setup sheet "startGems;sellRatio" (atoi, atof; no decimal-comma replacement).
// A value whose token is missing keeps what it held; a missing or empty file changes
// nothing and returns false.
bool readSetupSheet(int& startGems, float& sellRatio, const std::wstring& path = kSetupSheetPath);
