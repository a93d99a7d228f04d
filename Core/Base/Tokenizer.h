#pragma once
// The splitter every csv-like file of the game is read with: tokens separated by one
// character, each trimmed of spaces and tabs, optionally skipping empty ones.

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Removes leading and trailing spaces and tabs (only those two characters).
void Trim(std::string& text);
// A copy of `text` without any occurrence of `c`.
std::string RemoveChar(std::string_view text, char c);

// atoi semantics (leading whitespace, an optional sign, the digits up to the first other
// character; 0 without digits), saturating at the int range instead of overflowing.
int ParseInt(const std::string& text);
// atof semantics (the longest numeric prefix; 0 without one), bounded to finite floats:
// out-of-range values saturate, NaN reads as 0.
float ParseFloat(const std::string& text);
double ParseDouble(const std::string& text);

class Tokenizer {
 public:
  // Copies and trims the text; reading starts at its beginning.
  Tokenizer(std::string text, char delimiter, bool skipEmpty);

  // The next token, trimmed; false once the text is used up. The token runs to the next
  // delimiter or to the end of the text (the last token). With skip-empty set, empty tokens
  // are passed over. `out` may be null: then only the token's presence is reported.
  bool Next(std::string* out = nullptr);
  // The next token read as ParseInt / ParseFloat; the value is left as it was when there
  // is no token.
  Tokenizer& ReadInt(int* value);
  Tokenizer& ReadFloat(float* value);

  bool Exhausted() const { return mPosition == std::string::npos; }

 private:
  std::string mText;
  char mDelimiter;
  bool mSkipEmpty;
  std::size_t mPosition = 0;  // npos once exhausted
};

}  // namespace base
