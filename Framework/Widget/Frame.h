#pragma once

#include "Core/Base/Result.h"
#include "Framework/Widget/Widget.h"

namespace layer {
class RectHitLayer;
}

namespace widget {

class FrameManager;

// A top-level widget that the frame manager stacks, focuses and hit-tests. Its root layer is
// its own hit rectangle; it is its own frame and its own key target. Keys and characters
// given to it go to the key target's listener.
class Frame : public Widget {
 public:
  Frame();
  // Leaves its frame manager quietly (list, queues, focus, hover, capture) and clears the
  // frame pointers of its widgets.
  ~Frame() override;

  virtual QSResultEnum OnFocus() { return QS_OK; }
  virtual QSResultEnum OnUnfocus() { return QS_OK; }

  const WidgetTypeInfo& GetTypeInfo() const override { return TypeInfo(); }
  static WidgetTypeInfo& TypeInfo();

  void SetHitRect(float x, float y, float width, float height);
  layer::RectHitLayer* GetHitLayer() const { return mHitLayer; }

  // Calls OnFocus or OnUnfocus only when the flag changes.
  QSResultEnum SetFocused(bool focused);
  bool IsFocused() const { return mFocused; }

  // Moves the hover to `widget` (null: none): OnHover(false) to the old widget and
  // OnChildHover(false) to its ancestors below the common ancestor, then the manager's
  // hover frame becomes this frame, then OnHover(true) to the new widget and
  // OnChildHover(true) to its ancestors below the common ancestor. The first error is
  // returned at once.
  QSResultEnum UpdateHover(Widget* widget);
  Widget* GetHoveredWidget() const { return mHovered; }

  Widget* GetKeyTarget() const { return mKeyTarget; }
  // To the key target's listener; dropped (QS_OK) without one.
  QSResultEnum KeyDown(int key);
  QSResultEnum KeyUp(int key);
  QSResultEnum Char(wchar_t unit);

  // The manager that shows this frame; null while not shown.
  FrameManager* GetManager() const { return mManager; }

 private:
  friend class Widget;
  friend class FrameManager;

  // Clears the hovered widget and the hover flags along its chain, without callbacks.
  void ForgetHover();

  FrameManager* mManager = nullptr;
  layer::RectHitLayer* mHitLayer;  // owned as the root layer
  bool mFocused = false;
  Widget* mHovered = nullptr;
  Widget* mKeyTarget = nullptr;
  // The manager whose add or remove queue holds this frame, and how many entries.
  FrameManager* mQueuedBy = nullptr;
  int mQueueEntries = 0;
};

}  // namespace widget
