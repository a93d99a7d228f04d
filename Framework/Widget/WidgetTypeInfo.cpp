/*
 * Each child takes the next number from its base's count and puts it in byte mLevel; e.g. the
 * second child of base 3 at level 1 gets 3 | 2 << 8 = 515.
 */
#include "Framework/Widget/WidgetTypeInfo.h"

namespace widget {

WidgetTypeInfo::WidgetTypeInfo(WidgetTypeInfo& base) : mLevel(base.mLevel + 1) {
  const std::uint32_t number = ++base.mChildCount;
  if (mLevel == 1) {
    mValue = number;
  } else if (mLevel <= 4) {
    mValue = base.mValue | (number << (8 * (mLevel - 1)));
  }
}

}  // namespace widget
