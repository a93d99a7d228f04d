/*
 * Runs the per-frame state of a top-level widget tree: focus flag, hovered widget and key routing.
 * A hover move notifies the old and new widgets and only those of their ancestors below the common
 * ancestor, which keeps its child-hover flag. Between the leaving and entering halves the
 * manager's hover frame switches to this frame, so another frame's hover is cleared before the new
 * widget is told. The destructor takes the frame off any manager that lists or queues it before
 * clearing its widgets' frame pointers.
 */
#include "Framework/Widget/Frame.h"

#include "Framework/Layer/RectHitLayer.h"
#include "Framework/Widget/FrameManager.h"
#include "Framework/Widget/WidgetListener.h"

namespace widget {
namespace {

// Counts the widget itself: null gives 0, a root gives 1, its child 2.
std::size_t Depth(const Widget* widget) {
  std::size_t depth = 0;
  for (; widget; widget = widget->GetParent()) ++depth;
  return depth;
}

// The nearest widget that is an ancestor of both `a` and `b` (neither counts as its own
// ancestor); null when they share none. Walks parent links only, so any depth is bounded by
// the trees themselves.
Widget* CommonAncestor(const Widget* a, const Widget* b) {
  // Starting from the parents keeps either widget from being its own ancestor; after the depths
  // are evened out both walk up together. In different trees they meet at null. Example: a under P
  // under R and b under R give x=P (depth 2) and y=R (depth 1); x climbs to R and R is returned.
  Widget* x = a ? a->GetParent() : nullptr;
  Widget* y = b ? b->GetParent() : nullptr;
  std::size_t dx = Depth(x);
  std::size_t dy = Depth(y);
  for (; dx > dy; --dx) x = x->GetParent();
  for (; dy > dx; --dy) y = y->GetParent();
  while (x != y) {
    x = x->GetParent();
    y = y->GetParent();
  }
  return x;
}

}  // namespace

Frame::Frame() : mHitLayer(new layer::RectHitLayer) {
  SetLayer(mHitLayer, true, false);
  mFrame = this;
  mKeyTarget = this;
}

Frame::~Frame() {
  if (mManager) mManager->ForgetFrame(this);
  if (mQueuedBy) mQueuedBy->ForgetFrame(this);
  // The hover flags are cleared without callbacks, since the frame is going away.
  ForgetHover();
  ForgetFrame(this);
}

WidgetTypeInfo& Frame::TypeInfo() {
  static WidgetTypeInfo info(Widget::TypeInfo());
  return info;
}

void Frame::SetHitRect(float x, float y, float width, float height) { mHitLayer->SetRect(x, y, width, height); }

QSResultEnum Frame::SetFocused(bool focused) {
  if (mFocused == focused) return QS_OK;
  // The flag changes before the callback, so the callback sees the new state and keeps it even
  // when it fails.
  mFocused = focused;
  return focused ? OnFocus() : OnUnfocus();
}

QSResultEnum Frame::UpdateHover(Widget* widget) {
  if (widget == mHovered) return QS_OK;
  Widget* old = mHovered;
  // Found before any flag changes; with a null old or new widget it is null and the whole chain is
  // walked.
  Widget* common = CommonAncestor(old, widget);
  if (old) {
    old->mHovered = false;
    if (WidgetListener* listener = old->GetListener()) {
      if (const QSResultEnum result = listener->OnHover(false); result != QS_OK) return result;
    }
    // The walk stops below the common ancestor, whose child-hover flag stays because the new
    // widget is also under it.
    for (Widget* up = old->GetParent(); up && up != common; up = up->GetParent()) {
      up->mChildHovered = false;
      if (WidgetListener* listener = up->GetListener()) {
        if (const QSResultEnum result = listener->OnChildHover(false); result != QS_OK) return result;
      }
    }
  }
  // Set before the manager call; an early error return leaves the hover half moved, with some
  // flags set and others not.
  mHovered = widget;
  if (mManager) {
    if (const QSResultEnum result = mManager->SetHoverFrame(this); result != QS_OK) return result;
  }
  if (widget) {
    widget->mHovered = true;
    if (WidgetListener* listener = widget->GetListener()) {
      if (const QSResultEnum result = listener->OnHover(true); result != QS_OK) return result;
    }
    for (Widget* up = widget->GetParent(); up && up != common; up = up->GetParent()) {
      up->mChildHovered = true;
      if (WidgetListener* listener = up->GetListener()) {
        if (const QSResultEnum result = listener->OnChildHover(true); result != QS_OK) return result;
      }
    }
  }
  return QS_OK;
}

void Frame::ForgetHover() {
  if (!mHovered) return;
  mHovered->mHovered = false;
  // Walks the whole chain to the root, unlike UpdateHover.
  for (Widget* up = mHovered->GetParent(); up; up = up->GetParent()) up->mChildHovered = false;
  mHovered = nullptr;
}

QSResultEnum Frame::KeyDown(int key) {
  // Without a key target or its listener the key is dropped with QS_OK.
  WidgetListener* listener = mKeyTarget ? mKeyTarget->GetListener() : nullptr;
  return listener ? listener->OnKeyDown(key) : QS_OK;
}

QSResultEnum Frame::KeyUp(int key) {
  WidgetListener* listener = mKeyTarget ? mKeyTarget->GetListener() : nullptr;
  return listener ? listener->OnKeyUp(key) : QS_OK;
}

QSResultEnum Frame::Char(wchar_t unit) {
  WidgetListener* listener = mKeyTarget ? mKeyTarget->GetListener() : nullptr;
  return listener ? listener->OnChar(unit) : QS_OK;
}

}  // namespace widget
