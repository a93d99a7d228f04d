#pragma once

#include <vector>

#include "Core/Base/Result.h"

namespace widget {

class Widget;

// An ordered list of child widgets. Widget replaces the three operations with versions that
// keep parents, frames, layers and notifications in step.
class WidgetContainer {
 public:
  WidgetContainer() = default;
  WidgetContainer(const WidgetContainer&) = delete;
  WidgetContainer& operator=(const WidgetContainer&) = delete;
  virtual ~WidgetContainer() = default;

  // Appends.
  virtual QSResultEnum AddChild(Widget* child);
  // Erases keeping the order of the others; QS_FAIL when absent.
  virtual QSResultEnum RemoveChild(Widget* child);
  // With recursive, each child's own children go first; with destroy, each child is deleted.
  virtual void RemoveAllChildren(bool destroy, bool recursive);

  const std::vector<Widget*>& GetChildren() const { return mChildren; }

 protected:
  std::vector<Widget*> mChildren;
};

}  // namespace widget
