/*
 * Converts between narrow byte strings and wide strings holding one code point per wchar_t, and
 * between wide strings and little-endian UTF-16 bytes. ToWide and ToNarrow pick the conversion by
 * encoding: byte widening, UTF-8 through the utf8 library, or a code-page path that reads UTF-8
 * with a Latin-1 fallback and cuts at NUL. Each UTF-16 function maps a wchar_t through
 * StoredCodePoint, so surrogates and values above U+10FFFF become U+FFFD in the length, the bytes
 * and the ordering alike. No function keeps state between calls.
 */
#include "Core/Base/Encoding.h"

#include <utf8.h>

#include <algorithm>
#include <iterator>

namespace base {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool IsScalarValue(wchar_t c) {
  // wchar_t is signed on Linux: a negative unit is no code point either.
  auto u = static_cast<std::uint32_t>(c);
  return u <= 0x10FFFF && !IsHighSurrogate(u) && !IsLowSurrogate(u);
}

// What a wchar_t is written as in UTF-16.
char32_t StoredCodePoint(wchar_t c) { return IsScalarValue(c) ? static_cast<char32_t>(c) : kReplacement; }

// Only the low 16 bits of `unit` are written, low byte first, so callers pass values up to 0xFFFF.
void AppendUnitLe(std::vector<std::uint8_t>& out, char32_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  // The unchecked form does no validation; both callers pass scalar values only (EncodeCodePage
  // tests IsScalarValue, WideToUtf8 passes StoredCodePoint).
  utf8::unchecked::append(codePoint, std::back_inserter(out));
}

// Decodes UTF-8 whose bytes were validated, appending code points.
void DecodeValid(std::string::const_iterator begin, std::string::const_iterator end, std::wstring& out) {
  utf8::unchecked::utf8to32(begin, end, std::back_inserter(out));
}

// Code-page decoding: UTF-8, with each byte that starts no valid sequence read as Latin-1.
// The text ends at the first NUL.
std::wstring DecodeCodePage(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  auto it = text.begin();
  while (it != text.end()) {
    // `invalid` is the first byte that starts no valid sequence, or the end: "A\xE9B" decodes "A",
    // pushes 0xE9 as U+00E9, then resumes at "B".
    auto invalid = utf8::find_invalid(it, text.end());
    DecodeValid(it, invalid, out);
    if (invalid == text.end()) break;
    out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*invalid)));
    it = invalid + 1;
  }
  // The cut runs after decoding, so a NUL ends the text wherever it came from.
  if (auto nul = out.find(L'\0'); nul != std::wstring::npos) out.resize(nul);
  return out;
}

// Code-page encoding: UTF-8 up to the first NUL or the first unit that is no code point.
std::string EncodeCodePage(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    // Everything from the first NUL or non-scalar unit on is dropped: L"ab\xD800c" gives "ab".
    if (c == L'\0' || !IsScalarValue(c)) break;
    AppendUtf8(out, static_cast<std::uint32_t>(c));
  }
  return out;
}

// A key whose order is the order of the first UTF-16 unit, and then of the second for
// the code points that have one.
std::uint32_t Utf16Key(wchar_t c) {
  // Worked keys: U+0041 stays 0x41; U+10000 becomes 0xD800 and U+10FFFF 0x10D7FF; U+E000 becomes
  // 0x20E000, above every pair, as in UTF-16 where E000 follows the high surrogates. Subtracting
  // 0x10000 keeps pairs in their unit order.
  const std::uint32_t u = StoredCodePoint(c);  // sorted as written
  if (u < 0xD800) return u;
  if (u >= 0x10000) return 0xD800 + (u - 0x10000);  // surrogate pairs: D800..DBFF first
  return 0x200000 + u;                              // E000..FFFF after every pair
}

}  // namespace

std::size_t Utf16Length(std::wstring_view text) {
  std::size_t units = 0;
  for (wchar_t c : text) units += StoredCodePoint(c) > 0xFFFF ? 2 : 1;
  return units;
}

void AppendUtf16Le(std::wstring_view text, std::vector<std::uint8_t>& out) {
  for (wchar_t c : text) {
    const char32_t codePoint = StoredCodePoint(c);
    if (codePoint > 0xFFFF) {
      // U+1F600: 0xF600 >> 10 is 0x3D, giving D83D; 0xF600 & 0x3FF is 0x200, giving DE00.
      AppendUnitLe(out, 0xD800 + ((codePoint - 0x10000) >> 10));
      AppendUnitLe(out, 0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
      AppendUnitLe(out, codePoint);
    }
  }
}

std::wstring DecodeUtf16Le(const std::uint8_t* bytes, std::size_t units) {
  // `bytes` must hold 2 × `units` bytes; each unit is read low byte first.
  auto unitAt = [bytes](std::size_t i) -> char32_t { return bytes[2 * i] | bytes[2 * i + 1] << 8; };
  std::wstring text;
  text.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    char32_t unit = unitAt(i);
    // The pair test checks i + 1 < units, so a high surrogate in the last unit and any lone low
    // surrogate both become U+FFFD.
    if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      unit = kReplacement;
    }
    text.push_back(static_cast<wchar_t>(unit));
  }
  return text;
}

// Keys are compared unit by unit; when one string is a prefix of the other, the shorter sorts
// first.
bool Utf16Less::operator()(std::wstring_view a, std::wstring_view b) const {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t ka = Utf16Key(a[i]);
    const std::uint32_t kb = Utf16Key(b[i]);
    if (ka != kb) return ka < kb;
  }
  return a.size() < b.size();
}

std::wstring WidenBytes(const std::string& text) {
  std::wstring out(text.size(), L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    // 0x41 stays 0x0041 while 0xE9 becomes 0xFFE9; NarrowBytes keeps the low byte, so any byte
    // string survives the round trip.
    out[i] = static_cast<wchar_t>(b < 0x80 ? b : 0xFF00u | b);
  }
  return out;
}

std::string NarrowBytes(const std::wstring& text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    out[i] = static_cast<char>(static_cast<std::uint32_t>(text[i]) & 0xFFu);
  return out;
}

std::wstring Utf8ToWide(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  // Valid input is decoded directly; otherwise replace_invalid substitutes U+FFFD for each invalid
  // sequence before decoding.
  if (utf8::find_invalid(text.begin(), text.end()) == text.end()) {
    DecodeValid(text.begin(), text.end(), out);
    return out;
  }
  std::string repaired;
  repaired.reserve(text.size() + 8);
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired), kReplacement);
  DecodeValid(repaired.cbegin(), repaired.cend(), out);
  return out;
}

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  // A non-scalar unit is written as U+FFFD (EF BF BD).
  for (wchar_t c : text) AppendUtf8(out, StoredCodePoint(c));
  return out;
}

// The system and OEM code pages share the same conversion in both directions.
std::wstring AnsiToWide(const std::string& text) { return DecodeCodePage(text); }
std::string WideToAnsi(const std::wstring& text) { return EncodeCodePage(text); }
std::wstring OemToWide(const std::string& text) { return DecodeCodePage(text); }
std::string WideToOem(const std::wstring& text) { return EncodeCodePage(text); }

std::wstring ToWide(const std::string& text, Encoding encoding) {
  switch (encoding) {
    case EncodingBytes: return WidenBytes(text);
    case EncodingUtf8: return Utf8ToWide(text);
    case EncodingAnsi: return AnsiToWide(text);
    case EncodingOem: return OemToWide(text);
  }
  // An encoding outside 0-3 matches no case and gives an empty string.
  return {};
}

std::string ToNarrow(const std::wstring& text, Encoding encoding) {
  switch (encoding) {
    case EncodingBytes: return NarrowBytes(text);
    case EncodingUtf8: return WideToUtf8(text);
    case EncodingAnsi: return WideToAnsi(text);
    case EncodingOem: return WideToOem(text);
  }
  return {};
}

}  // namespace base
