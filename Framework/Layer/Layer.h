#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "Core/Base/Delegate.h"
#include "Core/Base/Result.h"
#include "Core/Base/SharedPtr.h"
#include "Core/Math/Vector3.h"
#include "Framework/Layer/Drawable.h"

namespace render {
class Graphics;
}

namespace layer {

class HitTestListener;
class Layer;

// A draw hook: called with the context and the layer; a non-zero result stops the draw.
using DrawHook = base::Delegate2<render::Graphics*, Layer*, QSResultEnum>;
using DrawHookPtr = base::SharedPtr<DrawHook>;

// A node of the layer tree. Children are drawn after their parent, bottom first, and
// hit-tested from the top down. A layer does not own its children or its listener; a layer
// that goes takes itself out of its parent's list and leaves its children parentless.
class Layer : public Drawable {
 public:
  using Children = std::vector<Layer*>;

  Layer() = default;
  ~Layer() override;

  // Nothing of its own to draw.
  QSResultEnum Draw(render::Graphics* graphics) override;
  // Hidden layers return at once; else pre-draw hook, own draw, children, post-draw hook,
  // the first non-zero result returned.
  QSResultEnum DrawTree(render::Graphics* graphics);
  // Whether the content accepts a point in local space that lies inside the own bounds.
  virtual bool HitTestPoint(const math::Vector3& local) const;

  Children::const_iterator ChildrenBegin() const { return mChildren.begin(); }
  Children::const_iterator ChildrenEnd() const { return mChildren.end(); }
  const Children& GetChildren() const { return mChildren; }
  Layer* GetParent() const { return mParent; }

  // Takes the child from its old parent and puts it on top. This layer itself or one of its
  // ancestors is refused.
  void AddChild(Layer* child);
  // As AddChild, then moves it to `index` (0 the bottom; past the end means the top).
  void InsertChild(Layer* child, std::size_t index);
  // Absent children are ignored.
  void RemoveChild(Layer* child);

  HitTestListener* GetListener() const { return mListener; }
  void SetListener(HitTestListener* listener) { mListener = listener; }

  // The hook handles; Reset on them puts a new delegate in and releases the old one.
  DrawHookPtr& GetPreDrawHook() { return mPreDraw; }
  DrawHookPtr& GetPostDrawHook() { return mPostDraw; }
  void SetPreDrawHook(DrawHookPtr hook) { mPreDraw = std::move(hook); }
  void SetPostDrawHook(DrawHookPtr hook) { mPostDraw = std::move(hook); }

  // Rebuilds the world transform when this layer's transform or its parent's world
  // transform changed, and marks the children's as stale.
  void UpdateWorldTransform();
  bool IsWorldTransformStale() const { return mWorldStale; }
  // Draw alpha = own alpha x the parent's draw alpha.
  void UpdateAlpha();
  float GetDrawAlpha() const { return mDrawAlpha; }
  // Brings own bounds, subtree bounds and parent-space boxes up to date, visiting only the
  // paths below which something changed. Returns whether the parent-space box changed.
  bool UpdateBounds();

  // A point in the parent's space carried into this layer's space (rotation about z only).
  // A zero scale turns that coordinate into a NaN.
  math::Vector3 ParentToLocal(const math::Vector3& point) const;

 protected:
  void OnBoundsInvalidated() override;

 private:
  // Marks this layer and its ancestors as having bounds work below them.
  void MarkBoundsPending();
  bool CanAdopt(const Layer* child) const;
  void Attach(Layer* child);

  Layer* mParent = nullptr;
  Children mChildren;
  HitTestListener* mListener = nullptr;
  DrawHookPtr mPreDraw;
  DrawHookPtr mPostDraw;
  bool mWorldStale = false;
  float mDrawAlpha = 1.0f;
  // Something in this subtree needs UpdateBounds (own bounds, a box or the children list).
  bool mBoundsPending = false;
  // The children list changed since the subtree bounds were joined.
  bool mChildrenChanged = false;
};

}  // namespace layer
