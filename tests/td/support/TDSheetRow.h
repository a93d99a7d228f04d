#pragma once
// Rows of the unit sheets for tests, written by column name.

#include <map>
#include <string>

#include "Src/td/data/TDSheets.h"

namespace test {

// The named cells, every other one empty; "parent" is -1 unless given.
inline std::string SheetRow(std::map<std::string, std::string> cells) {
  if (!cells.count("parent")) cells["parent"] = "-1";
  std::string row;
  const auto& columns = unitSheetColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) row += ';';
    if (i == 0) continue;
    if (auto found = cells.find(std::string(columns[i])); found != cells.end()) row += found->second;
  }
  return row + "\n";
}

// A comment row naming the columns.
inline std::string SheetHeader() {
  std::string header = "#";
  const auto& columns = unitSheetColumns();
  for (std::size_t i = 1; i < columns.size(); ++i) header += ";" + std::string(columns[i]);
  return header + "\n";
}

}  // namespace test
