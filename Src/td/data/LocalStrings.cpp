#include "Src/td/data/LocalStrings.h"

#include <cstdint>
#include <string>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/Base/Tokenizer.h"
#include "Core/File/FileHandleWin32.h"

LocalStrings::LocalStrings() {
  const std::wstring path(kPath);
  mTable = parse(base::ReadTextFile(path));
  if (mTable.empty()) QS_LOG(L"%s(0): no strings (missing or empty); every text shows ???\n") << path;
}

LocalStrings::Table LocalStrings::parse(const std::string& text) {
  Table table;
  base::Tokenizer lines(text, '\n', /*skipEmpty=*/true);
  std::string line, key, value;
  while (lines.Next(&line)) {
    base::Tokenizer fields(line, ';', /*skipEmpty=*/false);
    key.clear();
    value.clear();
    fields.Next(&key);
    fields.Next(&value);
    // Only the CR of a CR LF line end goes; a blank before it is part of the text.
    if (!value.empty() && value.back() == '\r') value.pop_back();
    table.insert_or_assign(base::Utf8ToWide(key), base::Utf8ToWide(value));
  }
  return table;
}

const std::wstring& LocalStrings::get(std::wstring_view key) {
  if (auto found = mTable.find(key); found != mTable.end()) return found->second;
  const auto added = mTable.emplace(std::wstring(key), std::wstring(kMissing)).first;
  if (sAppendMissing) {
    const Append result = appendMissingKey(key);
    if (result == Append::Refused) {
      QS_LOG(L"%s(0): key \"%s\" holds ';', CR, LF, NUL or no code point; not appended\n") << std::wstring(kPath) << added->first;
    } else if (result == Append::Failed && !mAppendFailureLogged) {
      // Once: a read-only or absent loose file would otherwise log every missing key.
      mAppendFailureLogged = true;
      QS_LOG(L"%s(0): missing keys cannot be appended (no loose file, or not writable)\n") << std::wstring(kPath);
    }
  }
  return added->second;
}

namespace {

// A key that reads back as itself: no field or line separator, no NUL (the reader stops
// there), every unit a code point that UTF-8 can hold.
bool Writable(std::wstring_view key) {
  for (const wchar_t c : key) {
    const auto u = static_cast<std::uint32_t>(c);
    if (c == L';' || c == L'\r' || c == L'\n' || c == L'\0' || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
  }
  return true;
}

}  // namespace

LocalStrings::Append LocalStrings::appendMissingKey(std::wstring_view key) {
  if (!Writable(key)) return Append::Refused;
  std::string line = base::WideToUtf8(std::wstring(key)) + ";???\r\n";

  file::FileHandleWin32 file;
  if (file.Open(std::wstring(kPath), file::kAccessReadWrite, file::kOpenExisting) != QS_OK) return Append::Failed;
  const std::uint64_t size = file.GetSize();
  // The handle's positions are 32-bit; a strings file never comes near that.
  if (size + line.size() + 2 > UINT32_MAX) return Append::Failed;
  if (size > 0) {
    char last = 0;
    std::uint32_t read = 0;
    if (file.ReadAt(size - 1, &last, 1, &read) != QS_OK || read != 1) return Append::Failed;
    if (last != '\n') line.insert(0, "\r\n");
  }
  if (file.Seek(0, 2) != size) return Append::Failed;
  std::uint32_t written = 0;
  const auto count = static_cast<std::uint32_t>(line.size());
  if (file.Write(line.data(), count, &written) != QS_OK || written != count) return Append::Failed;
  return file.Close() == QS_OK ? Append::Written : Append::Failed;
}
