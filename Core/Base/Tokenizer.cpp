/*
 * Implements the tokenizer and the number parsers. The text is trimmed once, then Next walks it
 * from mPosition to each delimiter in turn, trimming each token. The parsers map the C library's
 * conversions onto finite int, double and float ranges.
 */
#include "Core/Base/Tokenizer.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace base {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void Trim(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsBlank(text[begin])) ++begin;
  text = text.substr(begin, end - begin);
}

std::string RemoveChar(std::string_view text, char c) {
  std::string result;
  result.reserve(text.size());
  for (char ch : text)
    if (ch != c) result.push_back(ch);
  return result;
}

int ParseInt(const std::string& text) {
  // strtol saturates at the long range; the int range is narrower on some platforms.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // Example: with a 64-bit long, "3000000000" parses as 3000000000 and is returned as INT_MAX.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double ParseDouble(const std::string& text) {
  const double value = std::strtod(text.c_str(), nullptr);
  if (std::isnan(value)) return 0.0;
  // strtod gives infinity for an overflowing value and for the text "inf"; both become DBL_MAX
  // here.
  if (value > DBL_MAX) return DBL_MAX;
  if (value < -DBL_MAX) return -DBL_MAX;
  return value;
}

float ParseFloat(const std::string& text) {
  const double value = ParseDouble(text);
  // Converting a double outside the float range is undefined; saturate instead.
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

Tokenizer::Tokenizer(std::string text, char delimiter, bool skipEmpty)
    : mText(std::move(text)), mDelimiter(delimiter), mSkipEmpty(skipEmpty) {
  Trim(mText);
}

bool Tokenizer::Next(std::string* out) {
  while (mPosition != std::string::npos) {
    const std::size_t end = mText.find(mDelimiter, mPosition);
    // Examples with delimiter ',': "a,,b" gives a, an empty token, then b; "a," gives a and then
    // an empty last token; an empty text gives one empty token. With skip-empty set, only the
    // non-empty ones come out.
    std::string token = mText.substr(mPosition, end == std::string::npos ? std::string::npos : end - mPosition);
    // Past the last delimiter the position becomes npos, which ends the loop and marks the
    // tokenizer exhausted.
    mPosition = end == std::string::npos ? std::string::npos : end + 1;
    Trim(token);
    if (mSkipEmpty && token.empty()) continue;
    if (out) *out = std::move(token);
    return true;
  }
  return false;
}

Tokenizer& Tokenizer::ReadInt(int* value) {
  std::string token;
  if (Next(&token) && value) *value = ParseInt(token);
  return *this;
}

Tokenizer& Tokenizer::ReadFloat(float* value) {
  std::string token;
  if (Next(&token) && value) *value = ParseFloat(token);
  return *this;
}

}  // namespace base
