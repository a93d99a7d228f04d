/*
 * Formatter walks a wide format, copying literal characters into mText and parsing each '%'
 * conversion into the FormatSpec fields through a table of per-character handlers. ParseNext
 * returns false once a conversion letter completes, with width, precision and flags set and the
 * position just past the letter; it returns true when the format is used up. Characters within one
 * conversion must keep a non-decreasing level, and a broken conversion leaves only its offending
 * character. Flush copies whatever remains of the format verbatim.
 */
#include "Core/Base/Formatter.h"

#include <algorithm>
#include <array>

namespace base {
namespace {

// State of the conversion being read.
struct ParseState {
  // The highest level seen so far in this conversion; a lower level makes it invalid.
  int highestLevel = 0;
  // Set by a width digit or the dot, after which '0' is a digit, not the zero-pad flag.
  bool digitSeen = false;
  std::uint32_t width = 0;
  bool afterDot = false;
  std::int32_t precision = 0;
  // The character being handled; Digit reads its value from here.
  wchar_t current = 0;
  // Copied to mAlternate only when a conversion completes.
  bool alternate = false;
};

// A handler reads or changes the conversion's fields and the state and returns the
// character's level: 1 flags, 2 width and precision, 4 length letters, 5 the conversion,
// 0 invalid. Levels may not fall within one conversion.
using Handler = int (*)(FormatSpec<wchar_t>&, ParseState&);

int Invalid(FormatSpec<wchar_t>&, ParseState&) { return 0; }

int Digit(FormatSpec<wchar_t>&, ParseState& state) {
  const auto digit = static_cast<std::uint32_t>(state.current - L'0');
  state.digitSeen = true;
  if (state.afterDot) {
    // Both values are clamped at each step, so "%99999d" gives width 4096 rather than overflowing.
    state.precision = std::min<std::int32_t>(state.precision * 10 + static_cast<std::int32_t>(digit), kMaxFormatPrecision);
  } else {
    state.width = std::min<std::uint32_t>(state.width * 10 + digit, kMaxFormatWidth);
  }
  return 2;
}

int Zero(FormatSpec<wchar_t>& spec, ParseState& state) {
  // "%05d" sets zero padding and width 5; in "%10d" the '0' is a width digit.
  if (!state.digitSeen && !state.afterDot) {
    spec.mZeroPad = true;
    return 1;
  }
  return Digit(spec, state);
}

int Dot(FormatSpec<wchar_t>&, ParseState& state) {
  // A second dot makes the conversion invalid.
  if (state.afterDot) return 0;
  state.digitSeen = true;
  state.afterDot = true;
  return 2;
}

int Left(FormatSpec<wchar_t>& spec, ParseState&) { spec.mAlignment = Alignment::Left; return 1; }
int Centre(FormatSpec<wchar_t>& spec, ParseState&) { spec.mAlignment = Alignment::Centre; return 1; }
int Plus(FormatSpec<wchar_t>& spec, ParseState&) { spec.mPlus = true; return 1; }
int Space(FormatSpec<wchar_t>& spec, ParseState&) { spec.mSpace = true; return 1; }
int Alternate(FormatSpec<wchar_t>&, ParseState& state) { state.alternate = true; return 1; }
int Length(FormatSpec<wchar_t>&, ParseState&) { return 4; }
int Conversion(FormatSpec<wchar_t>&, ParseState&) { return 5; }
int StyleE(FormatSpec<wchar_t>& spec, ParseState&) { spec.mFloatStyle = FloatStyle::E; return 5; }
int StyleUpperE(FormatSpec<wchar_t>& spec, ParseState&) { spec.mFloatStyle = FloatStyle::E; spec.mUpper = true; return 5; }
int StyleF(FormatSpec<wchar_t>& spec, ParseState&) { spec.mFloatStyle = FloatStyle::F; return 5; }
int StyleG(FormatSpec<wchar_t>& spec, ParseState&) { spec.mFloatStyle = FloatStyle::G; return 5; }
int StyleUpperG(FormatSpec<wchar_t>& spec, ParseState&) { spec.mFloatStyle = FloatStyle::G; spec.mUpper = true; return 5; }
int Hex(FormatSpec<wchar_t>& spec, ParseState&) { spec.mBase = NumberBase::Hexadecimal; return 5; }
int UpperHex(FormatSpec<wchar_t>& spec, ParseState&) { spec.mBase = NumberBase::Hexadecimal; spec.mUpper = true; return 5; }
int Octal(FormatSpec<wchar_t>& spec, ParseState&) { spec.mBase = NumberBase::Octal; return 5; }
int Binary(FormatSpec<wchar_t>& spec, ParseState&) { spec.mBase = NumberBase::Binary; return 5; }

// One handler per character code 0-127.
constexpr std::array<Handler, 128> kSpecTable = [] {
  // Each character not assigned below, such as 'a', is invalid; 'c', 'd', 'i', 'n', 'p', 's' and
  // 'u' end a conversion without changing any field.
  std::array<Handler, 128> table{};
  for (Handler& h : table) h = &Invalid;
  table['0'] = &Zero;
  for (char c = '1'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = &Digit;
  table['-'] = &Left;
  table['='] = &Centre;
  table['+'] = &Plus;
  table[' '] = &Space;
  table['#'] = &Alternate;
  table['.'] = &Dot;
  for (char c : {'h', 'l', 'L'}) table[static_cast<std::size_t>(c)] = &Length;
  for (char c : {'c', 'd', 'i', 'n', 'p', 's', 'u'}) table[static_cast<std::size_t>(c)] = &Conversion;
  table['e'] = &StyleE;
  table['E'] = &StyleUpperE;
  table['f'] = &StyleF;
  table['g'] = &StyleG;
  table['G'] = &StyleUpperG;
  table['x'] = &Hex;
  table['X'] = &UpperHex;
  table['o'] = &Octal;
  table['b'] = &Binary;
  return table;
}();

}  // namespace

// A null format is read as an empty one.
Formatter::Formatter(const wchar_t* format) : Formatter(std::wstring(format ? format : L"")) {}

Formatter::Formatter(std::wstring format) : mFormat(std::move(format)) {
  mOutput = &mText;
  // Parsing runs up to the first conversion; mDone is true when there is none.
  mDone = ParseNext();
}

bool Formatter::ParseNext() {
  // Clears the fields from the previous conversion before the next is read.
  ClearSpec();
  const std::size_t size = mFormat.size();
  while (mPosition < size) {
    const wchar_t c = mFormat[mPosition];
    if (c != L'%') {
      mText.push_back(c);
      ++mPosition;
      continue;
    }
    ++mPosition;
    ParseState state;
    state.current = L'%';
    bool invalid = false;
    while (mPosition < size) {
      state.current = mFormat[mPosition];
      // Compared unsigned, so a negative wchar_t is out of the table's range too.
      const auto code = static_cast<std::uint32_t>(state.current);
      // "%-5.2f" runs through levels 1, 2, 2, 2 and then 5 at 'f'.
      const int level = code == 0 || code > 127 ? 0 : kSpecTable[code](*this, state);
      if (level == 5) {
        // Width, precision and '#' reach the spec only once the conversion letter is read.
        mWidth = state.width;
        mPrecision = state.precision;
        mAlternate = state.alternate;
        ++mPosition;
        return false;
      }
      // In "%5-d", '-' (level 1) follows '5' (level 2): '-' is written, skipped, and 'd' is copied
      // as a literal, giving "-d".
      if (level == 0 || level < state.highestLevel) {
        invalid = true;
        break;
      }
      state.highestLevel = level;
      ++mPosition;
    }
    // The offending character (or, at the end of the format, the last one read) is the
    // only trace of a broken conversion.
    mText.push_back(state.current);
    if (invalid) ++mPosition;
    ClearSpec();
  }
  return true;
}

void Formatter::Flush() {
  // The remainder is copied unparsed, '%' sequences included, and the format counts as consumed.
  if (mPosition < mFormat.size()) mText.append(mFormat, mPosition, std::wstring::npos);
  mPosition = mFormat.size();
}

}  // namespace base
