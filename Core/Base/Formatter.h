#pragma once
// printf-like formatting into a wide string, fed one argument at a time:
//   base::Formatter f(L"%d of %5.2f\n");  f << 3 << 0.5f;  f.Flush();  f.Str();
// Invalid conversions show up as literal text; arguments past the last conversion are
// dropped; when arguments run out, Flush appends the rest of the format unchanged.

#include <string>

#include "Core/Base/FormatSpec.h"

namespace base {

class Formatter : public FormatSpec<wchar_t> {
 public:
  explicit Formatter(const wchar_t* format);
  explicit Formatter(std::wstring format);
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  // Appends literal text up to the next conversion and reads that conversion's spec.
  // Returns true when the format is used up.
  bool ParseNext();
  // Appends the rest of the format literally, without any '%' processing.
  void Flush();

  template <class T>
  Formatter& operator<<(const T& value) {
    if (!mDone) {
      Put(value);
      mDone = ParseNext();
    }
    return *this;
  }

  bool IsDone() const { return mDone; }
  const std::wstring& Str() const { return mText; }
  std::wstring& Str() { return mText; }

 private:
  std::wstring mFormat;
  std::size_t mPosition = 0;
  bool mDone = false;
  std::wstring mText;
};

inline Formatter MakeFormatter(const wchar_t* format) { return Formatter(format); }

}  // namespace base
