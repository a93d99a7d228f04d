#pragma once

#include <cstdint>

namespace widget {

// Identifies a widget class by its place in the class tree: one byte of the value per level
// below the root (levels 1 to 4; deeper classes share the value 0). Each class keeps one
// record, made on first use as the next child of its base class's record.
class WidgetTypeInfo {
 public:
  // The root record (the widget class itself): value 0, level 0.
  WidgetTypeInfo() = default;
  // The next child record of `base`.
  explicit WidgetTypeInfo(WidgetTypeInfo& base);
  WidgetTypeInfo(const WidgetTypeInfo&) = delete;
  WidgetTypeInfo& operator=(const WidgetTypeInfo&) = delete;

  std::uint32_t GetValue() const { return mValue; }
  std::uint32_t GetLevel() const { return mLevel; }
  // Child records made from this one so far.
  std::uint8_t GetChildCount() const { return mChildCount; }

 private:
  std::uint32_t mValue = 0;
  std::uint32_t mLevel = 0;
  std::uint8_t mChildCount = 0;
};

}  // namespace widget
