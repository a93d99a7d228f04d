/*
 * Parses the semicolon lines of the unlock table into file-ordered records and builds two lookups:
 * the first line listing each id, and the lines sorted by (episode, level) with a running maximum
 * of file index. A query binary-searches the sorted keys for the greatest file index at or before
 * the reached pair, then compares it with the id's first line or with the first line listing -1.
 * Both constructors run parse once on a table that starts empty, which the stored indices rely on.
 */
#include "Src/td/data/TDUnlocks.h"

#include <algorithm>

#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/Base/Tokenizer.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDSheets.h"

TDUnlocks::TDUnlocks(const std::wstring& path) {
  const std::string text = base::ReadTextFile(path);
  // Only logged; parse still runs on the empty text and leaves every lookup empty.
  if (text.empty()) QS_LOG(L"%s: missing or empty; no tower is unlocked\n") << path;
  parse(text, path);
}

TDUnlocks TDUnlocks::fromText(const std::string& text, const std::wstring& source) {
  TDUnlocks unlocks{Empty{}};
  unlocks.parse(text, source);
  return unlocks;
}

void TDUnlocks::parse(const std::string& text, const std::wstring& source) {
  for (const std::string& raw : splitSheetLines(text)) {
    // Spaces go before the '#' test, so a line of "  # note" is skipped as a comment too.
    const std::string line = base::RemoveChar(raw, ' ');
    if (line.empty() || line[0] == '#') continue;
    base::Tokenizer fields(line, ';', false);
    std::string episode, level, ids;
    if (!fields.Next(&episode) || !fields.Next(&level)) {
      QS_LOG(L"%s: line without episode and level skipped\n") << source;
      continue;
    }
    // A missing id field leaves the list empty: the line is still in effect for its key but lists
    // nothing.
    fields.Next(&ids);
    Line entry;
    entry.key = {base::ParseInt(episode), base::ParseInt(level)};
    base::Tokenizer list(ids, ',', true);
    for (std::string id; list.Next(&id);) entry.ids.push_back(base::ParseInt(id));
    const int index = static_cast<int>(mLines.size());
    for (const int id : entry.ids) {
      mFirstLine.try_emplace(id, index);
      if (id == -1 && mAllFrom < 0) mAllFrom = index;
    }
    mLines.push_back(std::move(entry));
  }

  for (int i = 0; i < static_cast<int>(mLines.size()); ++i) mByKey.emplace_back(mLines[i].key, i);
  std::stable_sort(mByKey.begin(), mByKey.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < mByKey.size(); ++i) mByKey[i].second = std::max(mByKey[i].second, mByKey[i - 1].second);
}

int TDUnlocks::lineFor(TDLevelPair reached) const {
  // The last entry whose key is at or before `reached` carries the greatest file index of
  // all such lines.
  auto end = std::upper_bound(mByKey.begin(), mByKey.end(), reached,
                              [](const TDLevelPair& value, const auto& entry) { return value < entry.first; });
  // Returning begin means the reached pair precedes every key, so no line is in effect.
  return end == mByKey.begin() ? -1 : std::prev(end)->second;
}

bool TDUnlocks::isUnlocked(int id, TDLevelPair reached) const {
  const int index = lineFor(reached);
  if (index < 0) return false;
  // Once a -1 line is in effect every id counts as unlocked, including ids the file never lists.
  if (mAllFrom >= 0 && mAllFrom <= index) return true;
  const auto first = mFirstLine.find(id);
  return first != mFirstLine.end() && first->second <= index;
}

bool TDUnlocks::isUnlocked(int id, TDProfile& profile) const { return isUnlocked(id, profile.getHighestLevel()); }

const std::vector<int>& TDUnlocks::newIds(int episode, int level) const {
  static const std::vector<int> kNone;
  const TDLevelPair key{episode, level};
  // Scans from the end so the last line with that key wins; linear in the line count.
  for (auto it = mLines.rbegin(); it != mLines.rend(); ++it)
    if (it->key == key) return it->ids;
  return kNone;
}
