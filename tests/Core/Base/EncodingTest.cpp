/*
 * Checks the narrow/wide conversions for each Encoding with a table of round trips. It also covers
 * wide units that are not code points, values outside the enum, and an exhaustive pass over every
 * two-byte input. For byte mode the high bytes sign-extend through a signed char, as the table
 * expects.
 */
#include <gtest/gtest.h>

#include "Core/Base/Encoding.h"

namespace {

using namespace base;

struct WideCase {
  const char* label;
  Encoding encoding;
  std::string narrow;
  std::wstring wide;
  std::string narrowedBack;  // ToNarrow(wide)
};

// Each case widens `narrow` and then narrows the expected wide text back. `narrowedBack` differs
// from `narrow` wherever the input could not be kept as it was.
TEST(EncodingTest, ConversionTable) {
  const std::vector<WideCase> cases = {
      {"bytes: ascii", EncodingBytes, "abc", L"abc", "abc"},
      {"bytes: high byte sign-extends", EncodingBytes, "\xE9", L"\xFFE9", "\xE9"},
      {"bytes: embedded NUL kept", EncodingBytes, std::string("a\0b", 3), std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
      {"bytes: invalid UTF-8 is just bytes", EncodingBytes, "\xC3\x28", L"\xFFC3(", "\xC3\x28"},
      {"utf8: multi-byte and astral", EncodingUtf8, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", L"\u00E9\u20AC\U0001F600",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"utf8: invalid lead byte", EncodingUtf8, "a\xFF" "b", L"a\uFFFDb", "a\xEF\xBF\xBD" "b"},
      {"utf8: truncated sequence at the end", EncodingUtf8, "a\xE2\x82", L"a\uFFFD", "a\xEF\xBF\xBD"},
      {"utf8: overlong slash", EncodingUtf8, "\xC0\xAF", L"\uFFFD", "\xEF\xBF\xBD"},
      {"utf8: encoded surrogate", EncodingUtf8, "\xED\xA0\x80", L"\uFFFD", "\xEF\xBF\xBD"},
      {"utf8: embedded NUL kept", EncodingUtf8, std::string("a\0b", 3), std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
      {"ansi: UTF-8 text", EncodingAnsi, "\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
      {"ansi: invalid bytes read as Latin-1", EncodingAnsi, "caf\xE9", L"caf\u00E9", "caf\xC3\xA9"},
      {"ansi: ends at NUL", EncodingAnsi, std::string("a\0b", 3), L"a", "a"},
      {"oem: same as ansi", EncodingOem, "\xFF" "x", L"\u00FFx", "\xC3\xBFx"},
  };
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ToWide(c.narrow, c.encoding), c.wide);
    EXPECT_EQ(ToNarrow(c.wide, c.encoding), c.narrowedBack);
  }
}

// The units are a surrogate, one above the code point range, and a negative value. UTF-8 replaces
// each one, and ansi stops at the first one. Byte mode keeps only the low byte: 0xD800 and
// 0x110000 give 0x00, -1 gives 0xFF, and 0x20AC gives 0xAC.
TEST(EncodingTest, NarrowingUnitsThatAreNoCodePoints) {
  const std::wstring bad = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000),
                            static_cast<wchar_t>(-1), L'b'};
  EXPECT_EQ(ToNarrow(bad, EncodingUtf8), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b");
  EXPECT_EQ(ToNarrow(bad, EncodingAnsi), "a");  // the text ends before what cannot be encoded
  EXPECT_EQ(ToNarrow(bad, EncodingBytes), std::string("a\x00\x00\xFF" "b", 5));
  EXPECT_EQ(ToNarrow(L"\u20AC", EncodingBytes), "\xAC");
}

TEST(EncodingTest, UnknownEncodingGivesEmpty) {
  // Values 4 and -1 lie outside the enum, and both directions give an empty result rather than
  // failing.
  EXPECT_EQ(ToWide("abc", static_cast<Encoding>(4)), L"");
  EXPECT_EQ(ToNarrow(L"abc", static_cast<Encoding>(-1)), "");
}

TEST(EncodingTest, EveryByteSequenceSurvivesEveryEncoding) {
  // Exhaustive over all two-byte inputs: no conversion may throw or produce a unit
  // that is not a code point under UTF-8.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string in = {static_cast<char>(a), static_cast<char>(b)};
      // 256 × 256 = 65,536 inputs. Byte mode must round-trip each one exactly. UTF-8 output must
      // stay inside the valid code point range and survive a second encode and decode. Ansi
      // conversion only has to return.
      EXPECT_EQ(NarrowBytes(WidenBytes(in)), in);
      const std::wstring utf8 = Utf8ToWide(in);
      for (wchar_t c : utf8) ASSERT_TRUE(c >= 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
      EXPECT_EQ(Utf8ToWide(WideToUtf8(utf8)), utf8);
      (void)AnsiToWide(in);
    }
  }
}

}  // namespace
