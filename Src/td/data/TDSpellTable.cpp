/*
 * Loads the spell sheet line by line with the shared sheet splitter, turns each non-comment line
 * into a record that owns its two button pictures, and searches the records in file order.
 */
#include "Src/td/data/TDSpellTable.h"

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/Base/Tokenizer.h"
#include "Src/td/draw/sprites/TDImageSource.h"

namespace {

std::unique_ptr<render::Image> MakeImage(const std::string& path) {
  // An empty path gives no picture and no log line; only a named picture that fails to load is
  // logged.
  if (path.empty()) return nullptr;
  std::unique_ptr<render::Image> image = createImage(base::Utf8ToWide(path));
  if (!image) QS_LOG(L"spells: picture %s not found\n") << base::Utf8ToWide(path);
  return image;
}

}  // namespace

TDSpellTable::TDSpellTable(const std::wstring& path) {
  const std::string text = base::ReadTextFile(path);
  // Text of only whitespace is not logged, and it still yields no records.
  if (text.empty()) QS_LOG(L"%s: missing or empty; no spells\n") << path;
  for (const std::string& line : splitSheetLines(text)) {
    base::Tokenizer cells(line, ';', false);
    std::string marker;
    cells.Next(&marker);
    if (marker == "#") continue;
    auto record = std::make_unique<TDSpellRecord>();
    // Cells are read in a fixed order, so a short line leaves its later fields at their defaults.
    cells.ReadInt(&record->protoId);
    cells.Next(&record->imagePath);
    cells.Next(&record->secondImagePath);
    cells.ReadInt(&record->spellId);
    record->image = MakeImage(record->imagePath);
    record->secondImage = MakeImage(record->secondImagePath);
    mRecords.push_back(std::move(record));
  }
}

const TDSpellRecord* TDSpellTable::find(int spellId) const {
  for (const auto& record : mRecords)
    if (record->spellId == spellId) return record.get();
  return nullptr;
}
