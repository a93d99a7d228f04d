/*
 * Implements FormatSpec's number and text writers. Each Put call builds its characters in a fixed
 * local buffer (a CharBuffer for floats, a CharT array for integers) and hands them to one of
 * three writers that append to mOutput: unchanged once the width is reached, zero-padded after a
 * sign or 0x prefix, or space-aligned left, right or centre. Floats are formatted by hand:
 * DecimalExponent finds the decimal exponent, ScaleByPow10 shifts the value, and a half unit of
 * the last digit is added before the digits are truncated. Nothing is appended while mOutput is
 * null.
 */
#include "Core/Base/FormatSpec.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace base {
namespace {

// Digits of the largest conversions: 64 binary digits plus a prefix; a double's integer
// part (309 digits) with sign, point, 7 fraction digits and exponent.
constexpr std::size_t kIntBuffer = 80;
// Capacity of every CharBuffer; characters pushed beyond it are dropped.
constexpr std::size_t kFloatBuffer = 400;

// A fixed-size character buffer whose Push ignores characters once full, so formatting never
// writes past it.
template <class CharT>
class CharBuffer {
 public:
  void Push(char c) {
    if (mCount < mText.size()) mText[mCount++] = static_cast<CharT>(c);
  }
  void Push(const char* text) {
    while (*text) Push(*text++);
  }
  const CharT* Data() const { return mText.data(); }
  std::size_t Size() const { return mCount; }

 private:
  std::array<CharT, kFloatBuffer> mText;  // only the first mCount are written
  std::size_t mCount = 0;
};

// 10^k for the exponents that occur in practice; std::pow beyond.
double Pow10(int k) {
  // table[i] holds 10^i for i from 0 to 63, built by repeated multiplication at compile time.
  static constexpr auto kTable = [] {
    std::array<double, 64> table{};
    double value = 1.0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      table[i] = value;
      value *= 10.0;
    }
    return table;
  }();
  if (k >= 0 && k < static_cast<int>(kTable.size())) return kTable[static_cast<std::size_t>(k)];
  // A negative exponent uses the reciprocal: Pow10(-3) is 1 / 1000.
  if (k < 0 && -k < static_cast<int>(kTable.size())) return 1.0 / kTable[static_cast<std::size_t>(-k)];
  return std::pow(10.0, k);
}

// x × 10^k without overflowing or underflowing the factor for extreme k.
double ScaleByPow10(double x, int k) {
  // The factor is applied in steps of 10^300: k = 330 multiplies by 1e300 and then by 10^30, where
  // 10^330 alone would be infinite.
  while (k > 300) {
    x *= 1e300;
    k -= 300;
  }
  while (k < -300) {
    x *= 1e-300;
    k += 300;
  }
  return x * Pow10(k);
}

// floor(log10(x)) for finite x > 0, corrected where log10 rounds across a power of ten.
int DecimalExponent(double x) {
  int n = static_cast<int>(std::floor(std::log10(x)));
  // x = 1000 with log10 giving 2.9999999 yields n = 2, scales to 10.0 and is raised to 3.
  if (ScaleByPow10(x, -n) >= 10.0) ++n;
  else if (ScaleByPow10(x, -n) < 1.0) --n;
  return n;
}

template <class CharT>
bool FormatNanInf(double v, CharBuffer<CharT>& out) {
  if (std::isnan(v)) {
    out.Push("NaN");
    return true;
  }
  if (std::isinf(v)) {
    // NaN carries no sign; infinities always do, and the flags are not consulted.
    out.Push(v < 0 ? "-INF" : "+INF");
    return true;
  }
  return false;
}

template <class CharT>
void FormatFloatSign(double v, const FormatSpec<CharT>& spec, CharBuffer<CharT>& out) {
  // Only reached with a nonzero finite value, since each style prints zero before this, so -0.0
  // prints as an unsigned zero.
  if (std::signbit(v)) out.Push('-');
  else if (spec.mPlus) out.Push('+');
  else if (spec.mSpace) out.Push(' ');
}

template <class CharT>
void FormatExponent(int n, bool upper, CharBuffer<CharT>& out) {
  out.Push(upper ? 'E' : 'e');
  out.Push(n < 0 ? '-' : '+');
  int magnitude = n < 0 ? -n : n;
  // Always three exponent digits: 5 gives "e+005".
  out.Push(static_cast<char>('0' + magnitude / 100 % 10));
  out.Push(static_cast<char>('0' + magnitude / 10 % 10));
  out.Push(static_cast<char>('0' + magnitude % 10));
}

// '.', then each digit is the integer part of the remaining fraction × 10 (no rounding).
template <class CharT>
void FormatFraction(double x, int digits, CharBuffer<CharT>& out) {
  // Digits are truncated: 3.25 with 2 digits gives 2.5 → 2, then 0.5 ×10 → 5, so ".25"; the clamp
  // to 9 catches a product that rounds up to 10.
  double fraction = x - std::floor(x);
  out.Push('.');
  for (int i = 0; i < digits; ++i) {
    fraction *= 10.0;
    int digit = static_cast<int>(fraction);
    if (digit > 9) digit = 9;
    out.Push(static_cast<char>('0' + digit));
    fraction -= digit;
  }
}

// The integer part of a non-negative finite double, exact also beyond 2^64.
template <class CharT>
void FormatIntegerPart(double x, CharBuffer<CharT>& out) {
  char digits[kFloatBuffer];
  std::to_chars_result result{};
  // Below 2^64 the cast truncates exactly; beyond it the fixed form with precision 0 prints the
  // exact integer.
  if (x < 18446744073709551616.0) {
    result = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(x));
  } else {
    // Doubles this large are integers, so the fixed form with no fraction is exact.
    result = std::to_chars(digits, digits + sizeof digits, std::floor(x), std::chars_format::fixed, 0);
  }
  for (const char* p = digits; p < result.ptr; ++p) out.Push(*p);
}

template <class CharT>
void FormatFloatG(double v, int p, const FormatSpec<CharT>& spec, CharBuffer<CharT>& out) {
  // Zero prints as "0" with no sign, plus or space.
  if (v == 0.0) {
    out.Push('0');
    return;
  }
  FormatFloatSign(v, spec, out);
  double x = std::fabs(v);
  int n = DecimalExponent(x);
  // Near the largest double the rounding half-unit carries past it to infinity: there the
  // digits are scaled down first and rounded after.
  const double rounded = x + 5.0 * ScaleByPow10(1.0, n - p);
  const double scaled = std::isinf(rounded) ? ScaleByPow10(x, p - n - 1) + 0.5 : ScaleByPow10(rounded, p - n - 1);
  auto digits = static_cast<std::uint64_t>(scaled);
  // Rounding may carry into a new leading digit (9.9999999 -> 10.00000): the value then
  // has one more decimal place before the point.
  if (digits >= static_cast<std::uint64_t>(Pow10(p))) {
    digits /= 10;
    ++n;
  }
  // Trailing zeros are stripped, keeping at least one digit, so g never ends in fraction zeros.
  char text[24];
  auto end = std::to_chars(text, text + sizeof text, digits).ptr;
  while (end - text > 1 && end[-1] == '0') --end;
  const int count = static_cast<int>(end - text);

  // Exponent form when the point would fall beyond p digits or more than four zeros would lead:
  // 0.00001234 gives n = -5 and "1.234e-005".
  if (n >= p || n < -4) {
    out.Push(text[0]);
    if (count > 1) {
      out.Push('.');
      for (int i = 1; i < count; ++i) out.Push(text[i]);
    }
    FormatExponent(n, spec.mUpper, out);
  } else if (n < 0) {
    out.Push("0.");
    for (int i = 0; i < -n - 1; ++i) out.Push('0');
    for (int i = 0; i < count; ++i) out.Push(text[i]);
  } else {
    // Integer places beyond the kept digits are filled with '0': 1200 keeps "12" with n = 3 and
    // prints "1200".
    for (int i = 0; i <= n; ++i) out.Push(i < count ? text[i] : '0');
    if (count > n + 1) {
      out.Push('.');
      for (int i = n + 1; i < count; ++i) out.Push(text[i]);
    }
  }
}

template <class CharT>
void FormatFloatE(double v, int p, const FormatSpec<CharT>& spec, CharBuffer<CharT>& out) {
  if (v == 0.0) {
    out.Push('0');
    FormatFraction(0.0, p, out);
    FormatExponent(0, spec.mUpper, out);
    return;
  }
  FormatFloatSign(v, spec, out);
  double x = std::fabs(v);
  int n = DecimalExponent(x);
  // m is the mantissa in [1, 10) plus half a unit of the p-th fraction digit: 1234.5 with p = 2
  // gives n = 3, m = 1.2395, printed "1.23e+003".
  double m = ScaleByPow10(x, -n) + 0.5 * Pow10(-p);
  if (m >= 10.0) {  // rounding carried into a new leading digit
    m /= 10.0;
    ++n;
  }
  out.Push(static_cast<char>('0' + static_cast<int>(m)));
  FormatFraction(m, p, out);
  FormatExponent(n, spec.mUpper, out);
}

template <class CharT>
void FormatFloatF(double v, int p, const FormatSpec<CharT>& spec, CharBuffer<CharT>& out) {
  if (v == 0.0) {
    out.Push('0');
    FormatFraction(0.0, p, out);
    return;
  }
  FormatFloatSign(v, spec, out);
  // The half unit rounds the truncated fraction: 3.14159 with p = 2 becomes 3.14659, printed
  // "3.14".
  double x = std::fabs(v) + 0.5 * Pow10(-p);
  FormatIntegerPart(x, out);
  FormatFraction(x, p, out);
}

// Digits of `pattern` in base 2^bits, least significant first.
template <class Unsigned, class CharT>
std::size_t PatternDigits(Unsigned pattern, unsigned bits, const char* alphabet, CharT* end) {
  std::size_t count = 0;
  const Unsigned mask = static_cast<Unsigned>((1u << bits) - 1u);
  do {
    *--end = static_cast<CharT>(alphabet[pattern & mask]);
    pattern = static_cast<Unsigned>(pattern >> bits);
    ++count;
  } while (pattern != 0);
  return count;
}

}  // namespace

template <class CharT>
const CharT* FormatSpec<CharT>::EmptyText() {
  // Shared empty text for a null pointer passed to Put.
  static const CharT empty[1] = {};
  return empty;
}

template <class CharT>
void FormatSpec<CharT>::ClearSpec() {
  mWidth = 0;
  mPrecision = 0;
  mZeroPad = mPlus = mSpace = mUpper = mAlternate = false;
  mFloatStyle = FloatStyle::G;
  mAlignment = Alignment::Right;
  mBase = NumberBase::Decimal;
}

template <class CharT>
template <class Unsigned>
void FormatSpec<CharT>::PutInteger(Unsigned magnitude, Unsigned pattern, bool negative) {
  CharT buffer[kIntBuffer];
  CharT* const end = buffer + kIntBuffer;
  std::size_t count = 0;
  switch (mBase) {
    case NumberBase::Hexadecimal:
      count = PatternDigits(pattern, 4, mUpper ? "0123456789ABCDEF" : "0123456789abcdef", end);
      if (mAlternate) {
        // The prefix goes in front of the digits, giving "0x1f".
        buffer[kIntBuffer - ++count] = static_cast<CharT>(mUpper ? 'X' : 'x');
        buffer[kIntBuffer - ++count] = static_cast<CharT>('0');
      }
      break;
    case NumberBase::Octal:
      count = PatternDigits(pattern, 3, "01234567", end);
      if (mAlternate) buffer[kIntBuffer - ++count] = static_cast<CharT>('0');
      break;
    case NumberBase::Binary:
      count = PatternDigits(pattern, 1, "01", end);
      break;
    case NumberBase::Decimal:
      do {
        buffer[kIntBuffer - ++count] = static_cast<CharT>('0' + magnitude % 10);
        magnitude /= 10;
      } while (magnitude != 0);
      if (negative) buffer[kIntBuffer - ++count] = static_cast<CharT>('-');
      else if (mPlus) buffer[kIntBuffer - ++count] = static_cast<CharT>('+');
      else if (mSpace) buffer[kIntBuffer - ++count] = static_cast<CharT>(' ');
      break;
  }
  const CharT* digits = end - count;
  // count >= mWidth needs no padding and keeps mWidth − count in the padded writers from wrapping.
  if (count >= mWidth) WriteDigits(digits, count);
  else if (mZeroPad) WriteZeroPadded(digits, count);
  else WriteAligned(digits, count);
}

template <class CharT>
void FormatSpec<CharT>::PutInt(std::int32_t value) {
  // The magnitude in unsigned arithmetic, so INT_MIN has one too.
  auto pattern = static_cast<std::uint32_t>(value);
  // 0u − pattern gives the magnitude: INT_MIN's pattern 0x80000000 yields 2147483648.
  PutInteger<std::uint32_t>(value < 0 ? 0u - pattern : pattern, pattern, value < 0);
}

template <class CharT>
void FormatSpec<CharT>::PutUInt(std::uint32_t value) {
  PutInteger<std::uint32_t>(value, value, false);
}

template <class CharT>
void FormatSpec<CharT>::PutInt64(std::int64_t value) {
  auto pattern = static_cast<std::uint64_t>(value);
  PutInteger<std::uint64_t>(value < 0 ? 0u - pattern : pattern, pattern, value < 0);
}

template <class CharT>
void FormatSpec<CharT>::PutUInt64(std::uint64_t value) {
  PutInteger<std::uint64_t>(value, value, false);
}

template <class CharT>
bool FormatSpec<CharT>::PutDouble(double value) {
  // Precision 1-6 is kept, 7 and above becomes 7, and zero or negative becomes 6.
  int p = mPrecision >= 1 && mPrecision <= 6 ? mPrecision : mPrecision >= 7 ? 7 : 6;
  CharBuffer<CharT> text;
  if (!FormatNanInf(value, text)) {
    switch (mFloatStyle) {
      case FloatStyle::E: FormatFloatE(value, p, *this, text); break;
      case FloatStyle::F: FormatFloatF(value, p, *this, text); break;
      default: FormatFloatG(value, p, *this, text); break;
    }
  }
  PutText(text.Data(), text.Size());
  // Always reports success.
  return true;
}

template <class CharT>
void FormatSpec<CharT>::PutText(const CharT* text, std::size_t count) {
  // Text is never zero-padded, only space-aligned.
  if (count >= mWidth) WriteDigits(text, count);
  else WriteAligned(text, count);
}

template <class CharT>
void FormatSpec<CharT>::WriteDigits(const CharT* digits, std::size_t count) {
  if (mOutput) mOutput->append(digits, count);
}

template <class CharT>
void FormatSpec<CharT>::WriteZeroPadded(const CharT* digits, std::size_t count) {
  if (!mOutput) return;
  std::size_t lead = 0;
  // A sign or "0x"/"0X" stays in front of the zeros: "-42" at width 6 gives "-00042".
  if (count > 0 && (digits[0] == '+' || digits[0] == '-')) lead = 1;
  else if (count > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) lead = 2;
  mOutput->append(digits, lead);
  mOutput->append(mWidth - count, static_cast<CharT>('0'));
  mOutput->append(digits + lead, count - lead);
}

template <class CharT>
void FormatSpec<CharT>::WriteAligned(const CharT* digits, std::size_t count) {
  if (!mOutput) return;
  // Callers pass count < mWidth, so padding is positive; Centre puts the odd space after: padding
  // 3 gives 1 before and 2 after.
  const std::size_t padding = mWidth - count;
  std::size_t before = padding;
  if (mAlignment == Alignment::Left) before = 0;
  else if (mAlignment == Alignment::Centre) before = padding / 2;
  mOutput->append(before, static_cast<CharT>(' '));
  mOutput->append(digits, count);
  mOutput->append(padding - before, static_cast<CharT>(' '));
}

// Instantiates every member for narrow and wide text.
template class FormatSpec<char>;
template class FormatSpec<wchar_t>;

}  // namespace base
