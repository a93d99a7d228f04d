/*
 * Holds children as raw pointers in insertion order: AddChild accepts duplicates, RemoveChild
 * erases only the first match, and RemoveAllChildren empties the list before it recurses into or
 * deletes any child.
 */
#include "Framework/Widget/WidgetContainer.h"

#include <algorithm>
#include <utility>

#include "Framework/Widget/Widget.h"

namespace widget {

QSResultEnum WidgetContainer::AddChild(Widget* child) {
  mChildren.push_back(child);
  return QS_OK;
}

QSResultEnum WidgetContainer::RemoveChild(Widget* child) {
  const auto it = std::find(mChildren.begin(), mChildren.end(), child);
  if (it == mChildren.end()) return QS_FAIL;
  mChildren.erase(it);
  return QS_OK;
}

void WidgetContainer::RemoveAllChildren(bool destroy, bool recursive) {
  std::vector<Widget*> children;
  children.swap(mChildren);
  for (Widget* child : children) {
    if (recursive) child->RemoveAllChildren(destroy, recursive);
    if (destroy) delete child;
  }
}

}  // namespace widget
