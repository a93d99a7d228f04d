/*
 * Checks that the math wrappers take their arguments in the C library order, y before x for Atan2
 * and base before exponent for Pow, and that the float versions equal the double result rounded
 * once to float.
 */
#include <gtest/gtest.h>

#include "Core/Math/MathFunctions.h"

namespace {

// Argument order and the float rounding of the wrappers.
TEST(MathFunctionsTest, Wrappers) {
  EXPECT_EQ(math::Atan2(1.0f, 0.0f), static_cast<float>(1.5707963267948966));  // (y, x)
  EXPECT_EQ(math::Atan2(0.0f, -1.0f), static_cast<float>(3.141592653589793));
  EXPECT_EQ(math::Pow(2.0, 10.0), 1024.0);  // (x, y)
  EXPECT_EQ(math::Sin(0.5f), static_cast<float>(0.479425538604203));
  EXPECT_EQ(math::Cos(0.5f), static_cast<float>(0.8775825618903728));
  EXPECT_EQ(math::Sqrt(2.0f), static_cast<float>(1.4142135623730951));
  EXPECT_EQ(math::Abs(-2.5f), 2.5f);
  // On negative values Floor rounds down to -3 and Ceil rounds up to -2, not toward zero.
  EXPECT_EQ(math::Floor(-2.5f), -3.0f);
  EXPECT_EQ(math::Ceil(-2.5f), -2.0f);
  EXPECT_EQ(math::FloorD(2.999), 2.0);
  EXPECT_EQ(math::Log10(1000.0), 3.0);
  EXPECT_EQ(math::SinD(0.0), 0.0);
  EXPECT_EQ(math::CosD(0.0), 1.0);
}

}  // namespace
