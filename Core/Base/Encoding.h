#pragma once
// Conversions between narrow text (bytes) and wide text (one code point per wchar_t).
// No conversion throws: what cannot be converted is replaced or cut as each one says.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum Encoding : int {
  EncodingBytes = 0,  // one unit per byte: b below 0x80, else 0xFF00 | b; back: the low byte
  EncodingUtf8 = 1,   // UTF-8; an invalid sequence or code point becomes U+FFFD
  EncodingAnsi = 2,   // the system code page: UTF-8, a byte that is not valid UTF-8 read as
                      // Latin-1; the text ends at the first NUL or unencodable character
  EncodingOem = 3,    // as EncodingAnsi
};

// An encoding outside 0-3 gives an empty string.
std::wstring ToWide(const std::string& text, Encoding encoding);
std::string ToNarrow(const std::wstring& text, Encoding encoding);

std::wstring WidenBytes(const std::string& text);
std::string NarrowBytes(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::wstring OemToWide(const std::string& text);
std::string WideToOem(const std::wstring& text);

// UTF-16 exists only at the boundaries of stored formats, as little-endian units. A wchar_t
// that is no code point (a surrogate, a value above U+10FFFF) is written as U+FFFD.
// The number of units `text` takes: two for a code point above U+FFFF, else one.
std::size_t Utf16Length(std::wstring_view text);
void AppendUtf16Le(std::wstring_view text, std::vector<std::uint8_t>& out);
// `units` units at `bytes`; a surrogate pair becomes one code point, an unpaired surrogate
// U+FFFD.
std::wstring DecodeUtf16Le(const std::uint8_t* bytes, std::size_t units);

// Orders wide strings as their UTF-16 forms compare unit by unit, which is how stored
// formats order names (code points above U+FFFF sort before U+E000-U+FFFF).
struct Utf16Less {
  using is_transparent = void;
  bool operator()(std::wstring_view a, std::wstring_view b) const;
};

}  // namespace base
