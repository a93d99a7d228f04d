// libFuzzer entry: the text conversions every reader goes through. The bytes are taken as
// narrow text in each encoding and back, as wide text (four bytes a unit, any value), as a
// stream of length-prefixed strings, as tokens and numbers, as paths, and as a text file
// (byte-order mark and NUL handling). Conversions never fail; the checks below hold for
// any input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Base/Path.h"
#include "Core/Base/Stream.h"
#include "Core/Base/TextFile.h"
#include "Core/Base/Tokenizer.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool IsScalar(wchar_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

void Narrow(const std::string& text) {
  for (int encoding = 0; encoding <= 4; ++encoding) {
    const std::wstring wide = base::ToWide(text, base::Encoding(encoding));
    for (wchar_t c : wide)
      if (encoding >= 1 && encoding <= 3 && !IsScalar(c)) fuzz::Fail("decoding made a unit that is no code point");
    const std::string back = base::ToNarrow(wide, base::Encoding(encoding));
    if (encoding == base::EncodingBytes && back != text) fuzz::Fail("bytes do not survive encoding 0");
    // UTF-8 is decoded and encoded again unchanged once it is valid.
    if (encoding == base::EncodingUtf8 && base::ToWide(back, base::EncodingUtf8) != wide)
      fuzz::Fail("UTF-8 does not survive a second round");
  }
}

void Wide(const std::uint8_t* data, std::size_t size) {
  std::wstring wide(size / sizeof(wchar_t), L'\0');
  if (!wide.empty()) std::memcpy(wide.data(), data, wide.size() * sizeof(wchar_t));
  for (int encoding = 0; encoding <= 3; ++encoding) base::ToWide(base::ToNarrow(wide, base::Encoding(encoding)), base::Encoding(encoding));

  // Stored as UTF-16 and read back: code points unchanged, everything else U+FFFD.
  base::MemoryStream stream;
  if (base::WriteWideString(stream, wide) != QS_OK) fuzz::Fail("a wide string cannot be written");
  stream.Seek(0, base::SeekBegin);
  std::wstring read;
  if (base::ReadWideString(stream, read) != QS_OK || read.size() != wide.size()) fuzz::Fail("a wide string does not read back");
  for (std::size_t i = 0; i < wide.size(); ++i)
    if (read[i] != (IsScalar(wide[i]) ? wide[i] : L'\xFFFD')) fuzz::Fail("a wide string reads back changed");

  // The UTF-16 order is a strict order.
  const base::Utf16Less less;
  const std::wstring half = wide.substr(0, wide.size() / 2), rest = wide.substr(wide.size() / 2);
  if (less(half, half) || (less(half, rest) && less(rest, half))) fuzz::Fail("UTF-16 order is not strict");

  base::GetFileName(wide);
  base::GetFileTitle(wide);
  base::GetExtension(wide);
  base::GetDirectory(wide);
  base::GetDirectoryWithoutDrive(wide);
  const std::wstring folder = base::NormalizeDirectory(wide);
  if (!folder.empty() && (folder.back() != L'/' || base::NormalizeDirectory(folder) != folder))
    fuzz::Fail("a normalised folder is not stable");
}

void Strings(const std::uint8_t* data, std::size_t size) {
  base::MemoryStream stream(data, static_cast<std::uint32_t>(size));
  std::string narrow;
  std::wstring wide;
  for (int i = 0; i < 8; ++i) {
    if (i % 2 ? base::ReadWideString(stream, wide) != QS_OK : base::ReadString(stream, narrow) != QS_OK) break;
  }
}

void Tokens(const std::string& text) {
  for (const char delimiter : {';', ',', '\n'}) {
    for (const bool skipEmpty : {false, true}) {
      base::Tokenizer tokens(text, delimiter, skipEmpty);
      std::string token;
      for (int n = 0; tokens.Next(&token) && n < 256; ++n) {
        base::ParseInt(token);
        const float value = base::ParseFloat(token);
        if (value != value) fuzz::Fail("a parsed float is NaN");
        base::ParseDouble(token);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratch();
    return true;
  }();
  (void)started;
  const std::string text = fuzz::Text(data, size);
  Narrow(text);
  Wide(data, size);
  Strings(data, size);
  Tokens(text);

  fuzz::WriteFile(fuzz::ScratchPath("text.txt"), data, size);
  bool bom = false;
  const std::string read = base::ReadTextFile(L"text.txt", &bom);
  if (read.size() > size || read.find('\0') != std::string::npos) fuzz::Fail("a text file reads with a NUL or grows");
  return 0;
}
