#pragma once

#include <cmath>

// Thin wrappers over the C math library. The float versions compute in double and round
// the result once to float, so every build gets the same float from the same argument.
namespace math {

inline float Sin(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }
inline float Cos(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }
inline double SinD(double radians) { return std::sin(radians); }
inline double CosD(double radians) { return std::cos(radians); }
inline float Sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }
inline float Abs(float x) { return std::fabs(x); }
inline float Floor(float x) { return std::floor(x); }
inline float Ceil(float x) { return std::ceil(x); }
inline double FloorD(double x) { return std::floor(x); }
inline double Log10(double x) { return std::log10(x); }
inline float Atan2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline double Pow(double x, double y) { return std::pow(x, y); }

}  // namespace math

namespace math {

// (int)x for values read from data files: truncates toward zero like the cast, but a value
// outside the int range saturates and NaN gives 0 instead of undefined behaviour. Floats
// convert to double exactly, so this is the float version too.
inline int TruncateToInt(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(x);
}

// a + b, clamped to the int range instead of overflowing.
inline int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > 2147483647LL) return 2147483647;
  if (sum < -2147483648LL) return -2147483647 - 1;
  return static_cast<int>(sum);
}

}  // namespace math
