#pragma once
// The tower unlock table "td/unlocks.csv": one line per (episode, level) with the ids that
// level unlocks; an id is unlocked once any line up to the player's progress lists it.
//
// Line format: "episode;level;id,id,..." (0-based indices, atoi values, spaces ignored);
// the id -1 unlocks every tower. Empty lines and lines starting with '#' are skipped.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TDProfile;

// (episode, level), compared as a pair.
using TDLevelPair = std::pair<int, int>;

inline constexpr const wchar_t* kUnlocksPath = L"td/unlocks.csv";

class TDUnlocks {
 public:
  // Reads the file; a missing or empty file gives an empty table (nothing unlocked).
  explicit TDUnlocks(const std::wstring& path = kUnlocksPath);
  // The same from text in memory; `source` names it in log lines.
  static TDUnlocks fromText(const std::string& text, const std::wstring& source);

  // Whether `id` is unlocked for a player who reached `reached`: the line in effect is the
  // last line of the file at or before that pair, and its unlocked ids are those of every
  // line up to it in file order. False when no line is in effect.
  bool isUnlocked(int id, TDLevelPair reached) const;
  // The same with the highest (episode, level) the profile has a record of
  // (TDProfile::getHighestLevel, kept by the profile until its revision moves on).
  bool isUnlocked(int id, TDProfile& profile) const;

  // The ids listed on the line of exactly (episode, level) (the last such line); empty when
  // there is none.
  const std::vector<int>& newIds(int episode, int level) const;

  std::size_t lineCount() const { return mLines.size(); }

 private:
  struct Line {
    TDLevelPair key;
    std::vector<int> ids;  // as listed
  };
  struct Empty {};
  explicit TDUnlocks(Empty) {}
  void parse(const std::string& text, const std::wstring& source);
  // Index of the line in effect for `reached`, or -1.
  int lineFor(TDLevelPair reached) const;

  std::vector<Line> mLines;  // file order
  // The file index of the first line listing each id: a line unlocks what it and every
  // earlier line list. Kept per id, not per line, so the table grows with the file only.
  std::unordered_map<int, int> mFirstLine;
  int mAllFrom = -1;  // the first line listing -1; -1 for none
  // Lines sorted by key (stable), with the greatest file index among the keys so far.
  std::vector<std::pair<TDLevelPair, int>> mByKey;
};
