#pragma once
// One printf-like conversion: flags, width, precision and the number and text writers.
// The argument's type chooses integer, unsigned, float or text conversion; the conversion
// letter only adds details (float style, base, case).

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

enum class FloatStyle : std::int32_t { G = 0, E = 1, F = 2 };
enum class Alignment : std::int32_t { Right = 0, Left = 1, Centre = 2 };
enum class NumberBase : std::int32_t { Decimal = 0, Hexadecimal = 1, Octal = 2, Binary = 3 };

// Bounds for widths and precisions read from a format, so that a runaway number never
// asks for gigabytes of padding.
inline constexpr std::uint32_t kMaxFormatWidth = 4096;
inline constexpr std::int32_t kMaxFormatPrecision = 4096;

template <class CharT = wchar_t>
class FormatSpec {
 public:
  using String = std::basic_string<CharT>;

  // Resets every field but the output.
  void ClearSpec();

  // Integers: decimal with sign, or the two's-complement pattern in hexadecimal, octal or
  // binary. The 64-bit forms use the 64-bit pattern.
  void PutInt(std::int32_t value);
  void PutUInt(std::uint32_t value);
  void PutInt64(std::int64_t value);
  void PutUInt64(std::uint64_t value);
  // Floats by style g, e or f with precision 1-7 (0 means 6, above 7 means 7); padded
  // with spaces only. A double keeps its own range and precision.
  bool PutFloat(float value) { return PutDouble(static_cast<double>(value)); }
  bool PutDouble(double value);
  void PutText(const CharT* text, std::size_t count);
  void PutText(std::basic_string_view<CharT> text) { PutText(text.data(), text.size()); }

  // The argument's type picks the conversion. Every integer type has a defined one, so no
  // call is ambiguous on any platform.
  void Put(int value) { PutInt(value); }
  void Put(short value) { PutInt(value); }
  void Put(unsigned value) { PutUInt(value); }
  void Put(unsigned short value) { PutUInt(value); }
  void Put(long value) { PutInt64(value); }
  void Put(long long value) { PutInt64(value); }
  void Put(unsigned long value) { PutUInt64(value); }
  void Put(unsigned long long value) { PutUInt64(value); }
  void Put(float value) { PutFloat(value); }
  void Put(double value) { PutDouble(value); }
  void Put(const String& text) { PutText(text.data(), text.size()); }
  void Put(std::basic_string_view<CharT> text) { PutText(text.data(), text.size()); }
  void Put(const CharT* text) { PutText(std::basic_string_view<CharT>(text ? text : EmptyText())); }

  std::uint32_t mWidth = 0;
  std::int32_t mPrecision = 0;
  bool mZeroPad = false;
  bool mPlus = false;
  bool mSpace = false;
  bool mUpper = false;
  bool mAlternate = false;
  FloatStyle mFloatStyle = FloatStyle::G;
  Alignment mAlignment = Alignment::Right;
  NumberBase mBase = NumberBase::Decimal;
  String* mOutput = nullptr;

 protected:
  FormatSpec() = default;
  ~FormatSpec() = default;

 private:
  static const CharT* EmptyText();
  template <class Unsigned>
  void PutInteger(Unsigned magnitude, Unsigned pattern, bool negative);
  void WriteDigits(const CharT* digits, std::size_t count);
  void WriteZeroPadded(const CharT* digits, std::size_t count);
  void WriteAligned(const CharT* digits, std::size_t count);
};

extern template class FormatSpec<char>;
extern template class FormatSpec<wchar_t>;

// One number turned into text with a width and a precision.
template <class CharT = wchar_t>
class ValueFormat : public FormatSpec<CharT> {
 public:
  using String = typename FormatSpec<CharT>::String;

  ValueFormat(std::uint32_t width, std::int32_t precision) {
    this->mWidth = width;
    this->mPrecision = precision;
    this->mOutput = &mText;
  }
  ValueFormat(const ValueFormat&) = delete;
  ValueFormat& operator=(const ValueFormat&) = delete;

  template <class T>
  ValueFormat& operator<<(const T& value) {
    this->Put(value);
    return *this;
  }

  const String& Str() const { return mText; }
  operator const String&() const { return mText; }

 private:
  String mText;
};

ValueFormat(std::uint32_t, std::int32_t) -> ValueFormat<wchar_t>;

}  // namespace base
