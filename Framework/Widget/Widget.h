#pragma once

#include <cstdint>

#include "Core/Base/DeferredDeleteManager.h"
#include "Core/Base/Result.h"
#include "Framework/Widget/WidgetContainer.h"
#include "Framework/Widget/WidgetTypeInfo.h"

namespace layer {
class Layer;
}

namespace widget {

class Frame;
class FrameManager;
class WidgetListener;

// A logical control over a layer tree: a root layer, a listener that receives the callbacks,
// a parent and children, and the top-level frame it belongs to. Children, listeners and
// layers are owned by whoever made them, except a layer set with `owns`.
//
// A widget that goes (deleted, or removed from its parent) first lets go of its frame's
// hover and of the mouse capture when either lies in its subtree. Widgets destroyed while
// their frame manager is delivering an event, drawing or updating are put on its
// deferred-deletion queue (see Destroy).
class Widget : public WidgetContainer, public base::DeferredDeletable {
 public:
  Widget();
  ~Widget() override;

  // AttachChild(child, this widget's layer).
  QSResultEnum AddChild(Widget* child) override;
  // Takes a child out: it loses an inherited disable (with a notice), is hidden when the
  // frame is shown, detached (OnDetach; the frame pointers of its subtree are cleared even
  // when that fails), erased and its layer leaves its parent layer. The removal is always
  // completed; the first error of a notification is returned. QS_FAIL for a widget that is
  // not a child, which is left untouched.
  QSResultEnum RemoveChild(Widget* child) override;
  // Drops every child (clearing its parent, hover and capture); with recursive each child
  // empties its own list first, with destroy each child is destroyed (see Destroy).
  void RemoveAllChildren(bool destroy, bool recursive) override;
  // Appends the child, gives its subtree this widget's frame (OnAttach, and OnShow when the
  // frame is shown), hangs its layer under `layer` (this widget's layer when null) and passes
  // this widget's disable on. A child of another widget is removed from it first.
  QSResultEnum AttachChild(Widget* child, layer::Layer* layer);

  virtual const WidgetTypeInfo& GetTypeInfo() const { return TypeInfo(); }
  // The record of the widget class itself (the root).
  static WidgetTypeInfo& TypeInfo();

  // With hookDraw, a listener and a layer, the layer's pre- and post-draw hooks call the
  // listener's OnPreDraw and OnPostDraw; with a layer otherwise both hooks are cleared.
  void SetListener(WidgetListener* listener, bool hookDraw);
  // Stores the root layer (deleting a previous owned one) and sets the draw hooks as
  // SetListener does.
  void SetLayer(layer::Layer* layer, bool owns, bool hookDraw);
  // Stores the own flag and passes "disabled through an ancestor" down; every descendant
  // whose flag changes gets its disable notice.
  QSResultEnum SetDisabled(bool disabled);
  // The listener's OnUpdate, then every child's Update; the first error is returned.
  QSResultEnum Update(float dt);
  // OnShow(manager), or OnHide() for null, on this widget and every descendant.
  QSResultEnum NotifyShown(FrameManager* manager);
  // Stores the frame in this subtree: OnAttach after storing it, OnDetach before clearing
  // it. Every pointer is set even when a listener fails; the first error is returned.
  QSResultEnum SetFrame(Frame* frame);

  // Deletes the widget now or, while its frame manager is walking its frames, takes it out
  // of its parent and layer tree at once and queues it for deletion at the end of the walk.
  static void Destroy(Widget* widget);

  Widget* GetParent() const { return mParent; }
  Frame* GetFrame() const { return mFrame; }
  // The frame manager that shows this widget's frame; null while not shown.
  FrameManager* GetFrameManager() const;
  WidgetListener* GetListener() const { return mListener; }
  layer::Layer* GetLayer() const { return mLayer; }
  bool OwnsLayer() const { return mOwnsLayer; }
  // Whether `widget` is this widget or lies below it.
  bool Contains(const Widget* widget) const;

  // Own or inherited.
  bool IsDisabled() const { return mDisabled || mDisabledByAncestor; }
  bool IsOwnDisabled() const { return mDisabled; }
  bool IsDisabledByAncestor() const { return mDisabledByAncestor; }
  bool IsHovered() const { return mHovered; }
  bool IsChildHovered() const { return mChildHovered; }
  bool IsCaptured() const { return mCaptured; }
  // Non-zero: a press starts a mouse capture.
  std::uint32_t GetCaptureOnPress() const { return mCaptureOnPress; }
  void SetCaptureOnPress(std::uint32_t capture) { mCaptureOnPress = capture; }
  // Active: captured moves and drags are hit-tested again over the widget's layer.
  bool IsActive() const { return mActive; }
  void SetActive(bool active) { mActive = active; }
  // Disable changes reach OnDisableAlternate instead of OnDisable.
  bool UsesAlternateDisableNotice() const { return mAlternateDisableNotice; }
  void SetAlternateDisableNotice(bool alternate) { mAlternateDisableNotice = alternate; }

 protected:
  // Lets go of the frame's hover and of the capture when they lie in this subtree, quietly.
  void DropHoverAndCapture();
  // Clears every frame pointer in this subtree that points to `frame`, quietly.
  void ForgetFrame(const Frame* frame);

  Frame* mFrame = nullptr;

 private:
  friend class Frame;
  friend class FrameManager;

  // Calls `visit` on each child, first to last, while the callbacks may add or remove
  // children: a child that left the list does not make the walk skip its next sibling. Stops
  // at the first error.
  template <class Visit>
  QSResultEnum VisitChildren(Visit&& visit);
  QSResultEnum SetDisabledByAncestor(bool disabled);
  QSResultEnum PassDisabledDown();
  QSResultEnum SendDisableNotice();
  void ApplyDrawHooks(bool hookDraw);
  void ClearDrawHooks();
  // Erases the child from the list without any notification.
  void EraseChild(const Widget* child);

  bool mAlternateDisableNotice = false;
  Widget* mParent = nullptr;
  WidgetListener* mListener = nullptr;
  layer::Layer* mLayer = nullptr;
  bool mOwnsLayer = false;
  bool mHooked = false;  // the layer's draw hooks were set by this widget
  std::uint32_t mCaptureOnPress = 0;
  bool mActive = true;
  bool mDisabled = false;
  bool mDisabledByAncestor = false;
  bool mHovered = false;
  bool mChildHovered = false;
  bool mCaptured = false;
};

}  // namespace widget
