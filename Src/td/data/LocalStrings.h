#pragma once
// Every text the game shows, looked up by key in "td/strings.csv" (read once, through the
// file manager, so a mounted pack comes first). A key the table lacks answers "???" and, when
// appending is switched on, is written once into the loose copy of that file, so that the
// text writers find every missing key in one place.
//
// The file: UTF-8, a leading byte-order mark dropped, the text ending at the first NUL; one
// entry a line (LF), "key;text", both trimmed of blanks and tabs, then a CR at the end of the
// text removed; fields after the second ignored; a line without ';' gives its key an empty
// text; a later line replaces the text of an earlier one with the same key. Invalid UTF-8
// reads as U+FFFD.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "Core/Base/Singletone.h"

class LocalStrings : public base::Singletone<LocalStrings> {
 public:
  using Table = std::map<std::wstring, std::wstring, std::less<>>;

  static constexpr std::wstring_view kPath = L"td/strings.csv";
  static constexpr std::wstring_view kMissing = L"???";

  // The table, read on first use.
  static LocalStrings& instance() { return *Instance(); }

  // The key's text; "???" for a key the table lacks, which is then remembered (and appended
  // to the loose file once, when switched on). The reference stays valid while the table
  // lives: entries are never removed.
  const std::wstring& get(std::wstring_view key);

  const Table& table() const { return mTable; }

  // The table a file's text gives (after the byte-order mark and NUL handling of the reader).
  static Table parse(const std::string& text);

  enum class Append {
    Written,
    Refused,  // ';', CR, LF, NUL or a unit that is no code point: it would not read back
    Failed,   // no loose file, or it cannot be written
  };
  // Appends "key;???" CR LF to the loose "td/strings.csv" under the current directory,
  // opening only an existing file. A file that does not end with a newline gets CR LF first,
  // so the key does not join its last entry.
  static Append appendMissingKey(std::wstring_view key);

  // Appending missing keys is off until the game switches it on: tests and tools never
  // write into the content they read.
  static void setAppendMissing(bool on) { sAppendMissing = on; }
  static bool appendsMissing() { return sAppendMissing; }

 private:
  friend class base::Singletone<LocalStrings>;
  LocalStrings();

  Table mTable;
  bool mAppendFailureLogged = false;

  static inline bool sAppendMissing = false;
};
