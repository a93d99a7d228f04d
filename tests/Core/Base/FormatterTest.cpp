/*
 * Pins down base::Formatter's printf-like grammar and its number rendering through a table of
 * format, arguments and expected output. It then covers the largest double in fixed style, clamped
 * widths, stray characters after '%', flag leakage and ValueFormat. Exponents are always written
 * with three digits, and the argument's C++ type, not the conversion letter, picks integer or
 * float rendering.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "Core/Base/Formatter.h"

namespace {

using base::Formatter;

struct Case {
  const wchar_t* format;
  std::function<void(Formatter&)> feed;
  const wchar_t* expected;
};

// Packs the values into a callable that streams them into a Formatter in order through a fold
// expression. The values are captured by copy, so the table owns them.
template <class... T>
std::function<void(Formatter&)> Args(T... values) {
  return [=](Formatter& f) { (void)(f << ... << values); };
}

TEST(FormatterTest, FormatTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      // grammar
      {L"plain text", Args(1, 2), L"plain text"},
      {L"100%%", Args(), L"100%"},
      {L"%y", Args(1), L"y"},
      {L"end %", Args(), L"end %"},
      {L"end %5", Args(), L"end 5"},
      {L"%5-d|", Args(3), L"-d|"},  // flags after digits: '-' and 'd' are literal
      {L"%d and %d", Args(5), L"5 and "},  // arguments run out: the awaited conversion vanishes
      {L"%d, %d, %d!", Args(5), L"5, , %d!"},  // ... and later ones stay verbatim
      {L"%d", Args(1, 2, 3), L"1"},          // extra arguments dropped
      {L"%..2f", Args(1.0f), L".2f"},
      {L"%*d", Args(1), L"*d"},
      // integers
      {L"[%5d]", Args(42), L"[   42]"},
      {L"[%-5d]", Args(42), L"[42   ]"},
      {L"[%=6s]", Args(std::wstring(L"ab")), L"[  ab  ]"},
      {L"[%=5s]", Args(std::wstring(L"ab")), L"[ ab  ]"},
      {L"%06d", Args(-42), L"-00042"},
      {L"%+d %+d", Args(7, -7), L"+7 -7"},
      {L"% d", Args(7), L" 7"},
      {L"% 05d", Args(42), L"00 42"},  // the space is padded like a digit
      {L"%#06x", Args(255), L"0x00ff"},
      {L"%#06X", Args(255), L"0X00FF"},
      {L"%x", Args(-1), L"ffffffff"},
      {L"%#o %#o", Args(8, 0), L"010 00"},
      {L"%b", Args(-1), L"11111111111111111111111111111111"},
      {L"%b", Args(5u), L"101"},
      {L"%d", Args(INT_MIN), L"-2147483648"},
      {L"%u", Args(4294967295u), L"4294967295"},
      {L"%d", Args(short{-3}), L"-3"},
      {L"%d %d", Args(std::int64_t{-9000000000}, std::size_t{18000000000}), L"-9000000000 18000000000"},
      {L"%x", Args(std::int64_t{-1}), L"ffffffffffffffff"},
      {L"%f", Args(7), L"7"},  // the argument's type decides
      // floats
      {L"%d", Args(2.5f), L"2.5"},
      {L"%g", Args(1234567.0f), L"1.23457e+006"},
      {L"%g", Args(0.5f), L"0.5"},
      {L"%g", Args(0.00002f), L"2e-005"},
      {L"%g", Args(2.25f), L"2.25"},
      {L"%g", Args(25.0f), L"25"},
      {L"%g", Args(100000.0f), L"100000"},
      {L"%g", Args(1000000.0f), L"1e+006"},
      {L"%g", Args(0.0001f), L"0.0001"},
      {L"%G", Args(1e-10f), L"1E-010"},
      {L"%g", Args(1e-5f), L"1e-005"},  // rounding carries into a new leading digit
      {L"%g", Args(9.9999999), L"10"},
      {L"%g", Args(-0.0f), L"0"},
      {L"%+g", Args(3.0f), L"+3"},
      {L"%.2e", Args(1234.5f), L"1.23e+003"},
      {L"%.2e", Args(0.0f), L"0.00e+000"},
      {L"%.1e", Args(9.96f), L"1.0e+001"},
      {L"%.2f", Args(-2.5f), L"-2.50"},
      {L"%.2f", Args(0.0f), L"0.00"},
      {L"%.9f", Args(1.5f), L"1.5000000"},   // precision 9 acts as 7
      {L"%.0f", Args(1.5f), L"1.500000"},    // precision 0 acts as 6
      {L"%.7g", Args(1234567.0f), L"1234567"},
      {L"%.1f", Args(1e20f), L"100000002004087734272.0"},  // past 2^64, exact digits
      {L"%e", Args(1e-300), L"1.000000e-300"},
      {L"%g", Args(0.1), L"0.1"},
      // at the largest doubles the rounding carries past the range: the digits stay right
      {L"%g", Args(std::numeric_limits<double>::max()), L"1.79769e+308"},
      {L"%G", Args(-std::numeric_limits<double>::max()), L"-1.79769E+308"},
      {L"%.7g", Args(std::numeric_limits<double>::max()), L"1.797693e+308"},
      {L"%g", Args(std::nextafter(std::numeric_limits<double>::max(), 0.0)), L"1.79769e+308"},
      {L"%.1g", Args(std::numeric_limits<double>::max()), L"2e+308"},
      {L"%.1g", Args(1.5e308), L"2e+308"},
      {L"%.2g", Args(1.796e308), L"1.8e+308"},
      {L"[%6f]", Args(nan), L"[   NaN]"},
      {L"[%-+6f]", Args(inf), L"[+INF  ]"},
      {L"%g", Args(-inf), L"-INF"},
      {L"[%08.2f]", Args(1.5f), L"[    1.50]"},  // zero-pad does not apply to floats
  };
  for (const Case& c : cases) {
    Formatter f(c.format);
    c.feed(f);
    // Flushed before reading, since expected outputs include format text after the last argument
    // consumed, such as "5, , %d!" from one argument.
    f.Flush();
    // The format is narrowed by truncating each unit, for the failure message only.
    EXPECT_EQ(f.Str(), c.expected) << "format: " << std::string(c.format, c.format + std::wcslen(c.format));
  }
}

TEST(FormatterTest, LargestDoubleInStyleFFitsItsBuffer) {
  Formatter f(L"%.7f");
  f << -std::numeric_limits<double>::max();
  const std::wstring& text = f.Str();
  // A minus sign, the 309 integer digits of the largest double, the point and seven decimals: 318
  // characters.
  EXPECT_EQ(text.size(), 1u + 309u + 1u + 7u);
  EXPECT_EQ(text.substr(0, 6), L"-17976");
  EXPECT_EQ(text.substr(text.size() - 8), L".0000000");
}

TEST(FormatterTest, HugeWidthAndHostileCharactersAreBounded) {
  // The width is too large for any integer type, and the output is clamped to
  // base::kMaxFormatWidth characters.
  Formatter wide(L"%99999999999999999999d");
  wide << 1;
  EXPECT_EQ(wide.Str().size(), base::kMaxFormatWidth);

  const std::wstring hostile = {L'%', static_cast<wchar_t>(-5), L'%', static_cast<wchar_t>(0x1F600), L'%',
                                L'\0', L'x'};
  Formatter f(hostile);
  f << 1;
  f.Flush();
  // Each '%' before a unit that starts no conversion is dropped and the unit is kept. The embedded
  // NUL is kept too, and the text continues past it. The argument 1 is never used.
  EXPECT_EQ(f.Str(), (std::wstring{static_cast<wchar_t>(-5), static_cast<wchar_t>(0x1F600), L'\0', L'x'}));
}

TEST(FormatterTest, FlagsOfABrokenConversionDoNotLeakIntoTheNext) {
  Formatter f(L"%+5-d %d");
  f << 3;
  // After "%+5" the '-' breaks the conversion, so "-d" is literal and 3 goes to the next %d. It
  // prints without '+', so the broken flags were discarded.
  EXPECT_EQ(f.Str(), L"-d 3");
}

// ValueFormat(width, precision) counts significant digits, as %g does: precision 3 gives 3.14.
// Width 4 right-aligns -7 as "  -7". The char variant gives narrow strings with the same
// three-digit exponent.
TEST(ValueFormatTest, WidthPrecisionAndNarrowFloats) {
  EXPECT_EQ((base::ValueFormat(0, 0) << 1250).Str(), L"1250");
  EXPECT_EQ((base::ValueFormat(0, 0) << 12.5f).Str(), L"12.5");
  EXPECT_EQ((base::ValueFormat(0, 0) << 0.25f).Str(), L"0.25");
  EXPECT_EQ((base::ValueFormat(4, 0) << -7).Str(), L"  -7");
  EXPECT_EQ((base::ValueFormat(0, 3) << 3.14159f).Str(), L"3.14");
  EXPECT_EQ((base::ValueFormat<char>(0, 0) << 0.75f).Str(), "0.75");
  EXPECT_EQ((base::ValueFormat<char>(0, 2) << 1e-7f).Str(), "1e-007");
  EXPECT_EQ((base::ValueFormat(0, 0) << std::numeric_limits<double>::max()).Str(), L"1.79769e+308");
  EXPECT_EQ((base::ValueFormat(0, 0) << -std::numeric_limits<double>::max()).Str(), L"-1.79769e+308");
}

}  // namespace
