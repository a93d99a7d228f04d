// libFuzzer entry: any bytes as "td/strings.csv". The text is read into a table, then a key
// taken from the bytes is appended to the file as a missing key and the file is read again:
// what was written reads back as that key with "???", after everything the file held before,
// unless the key is one the reader cannot give back (blanks at its ends) or the file hides it
// (a NUL before it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Core/Base/Encoding.h"
#include "Core/Base/TextFile.h"
#include "Src/td/data/LocalStrings.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

void CheckTable(const LocalStrings::Table& table) {
  for (const auto& [key, text] : table) {
    if (key.find_first_of(L";\n") != std::wstring::npos) fuzz::Fail("a key holds ';' or LF");
    if (text.find(L'\n') != std::wstring::npos) fuzz::Fail("a text holds LF");
    if (!key.empty() && (IsBlank(key.front()) || IsBlank(key.back()))) fuzz::Fail("a key is not trimmed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratch();
    std::filesystem::create_directories(fuzz::ScratchPath("td"));
    return true;
  }();
  (void)started;
  const std::string bytes = fuzz::Text(data, size);
  CheckTable(LocalStrings::parse(bytes));

  // The key: the bytes up to the first LF, at most 24 of them, as UTF-8.
  const std::wstring key = base::Utf8ToWide(bytes.substr(0, std::min<std::size_t>(bytes.find('\n'), 24)));
  const std::string path = fuzz::ScratchPath("td/strings.csv");
  fuzz::WriteFile(path, data, size);
  const LocalStrings::Append result = LocalStrings::appendMissingKey(key);
  const bool refused = key.find_first_of(std::wstring_view(L";\r\n\0", 4)) != std::wstring::npos;
  if (refused != (result == LocalStrings::Append::Refused)) fuzz::Fail("a key is refused or let through wrongly");
  if (result != LocalStrings::Append::Written) {
    if (std::filesystem::file_size(path) != size) fuzz::Fail("a refused or failed append changed the file");
    return 0;
  }
  const std::string expected = bytes + (size && bytes.back() != '\n' ? "\r\n" : "") + base::WideToUtf8(key) + ";???\r\n";
  std::ifstream in(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (written != expected) fuzz::Fail("the append did not add exactly one line after the old bytes");

  const LocalStrings::Table read = LocalStrings::parse(base::ReadTextFile(std::wstring(LocalStrings::kPath)));
  CheckTable(read);
  const bool hidden = bytes.find('\0') != std::string::npos || (size == 0 && !key.empty() && key.front() == 0xFEFF);
  const bool trimmed = !key.empty() && (IsBlank(key.front()) || IsBlank(key.back()));
  if (!hidden && !trimmed) {
    const auto found = read.find(key);
    if (found == read.end() || found->second != L"???") fuzz::Fail("an appended key does not read back");
  }
  return 0;
}
