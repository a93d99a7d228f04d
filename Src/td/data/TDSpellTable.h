#pragma once
// The spells sheet "td/spells_sheet.csv": per spell its effect prototype and the two
// pictures of its HUD button. Line format: "marker;protoId;image;cooldownImage;spellId",
// marker "#" for a comment; no decimal-comma replacement.

#include <memory>
#include <string>
#include <vector>

#include "Core/Render/Image.h"
#include "Src/td/data/TDSheets.h"

struct TDSpellRecord {
  std::string imagePath;        // UTF-8
  std::string secondImagePath;  // UTF-8
  int protoId = 0;              // the spell's effect prototype
  int spellId = 0;
  std::unique_ptr<render::Image> image;        // the button's normal picture; null when it cannot be made
  std::unique_ptr<render::Image> secondImage;  // its cooldown picture
};

class TDSpellTable {
 public:
  // Reads the sheet and makes both pictures of each record (createImage); a missing sheet
  // gives an empty table.
  explicit TDSpellTable(const std::wstring& path = kSpellsSheetPath);

  // The first record with that spell id, or null.
  const TDSpellRecord* find(int spellId) const;
  const std::vector<std::unique_ptr<TDSpellRecord>>& records() const { return mRecords; }

 private:
  std::vector<std::unique_ptr<TDSpellRecord>> mRecords;
};
