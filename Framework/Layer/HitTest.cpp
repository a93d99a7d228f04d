/*
 * Walks a layer tree from the topmost child down, carrying the mouse point into each layer's local
 * space and skipping any subtree whose parent-space box misses it. The first layer whose own
 * content accepts the point becomes the hit layer. Its nearest listener gets the event through the
 * per-event delegate, found through a chain of stack nodes. Each listener-holding ancestor whose
 * mask has the event's bit then gets a bubbled call. The state shared in HitTestParam decides what
 * follows: handled stops, not-handled goes on to lower layers, and redirect unwinds to the
 * redirecting listener's layer.
 */
#include "Framework/Layer/HitTest.h"

#include <cmath>

#include "Core/Base/SharedPtr.h"
#include "Framework/Layer/Layer.h"

namespace layer {

namespace {

// The largest x or y rotation, in radians, that the walk still treats as flat.
constexpr float kAngleEpsilon = 0.0002f;

// What differs between the events: the listener operations called and the mask bit.
template <class Event>
struct EventCalls;

// Own serves the hit's listener and Child serves the bubbled copies; kMask is the bit an
// ancestor's eventMask must hold.
template <>
struct EventCalls<OnMouseDown> {
  static constexpr std::uint32_t kMask = kMaskMouseDown;
  static QSResultEnum Own(HitTestListener& l, const math::Vector3& p, const OnMouseDown& e) {
    return l.OnMouseDown(p, e.button);
  }
  static QSResultEnum Child(HitTestListener& l, const math::Vector3& p, const OnMouseDown& e) {
    return l.OnChildMouseDown(p, e.button);
  }
};

template <>
struct EventCalls<OnMouseUp> {
  static constexpr std::uint32_t kMask = kMaskMouseUp;
  static QSResultEnum Own(HitTestListener& l, const math::Vector3& p, const OnMouseUp& e) {
    return l.OnMouseUp(p, e.button);
  }
  static QSResultEnum Child(HitTestListener& l, const math::Vector3& p, const OnMouseUp& e) {
    return l.OnChildMouseUp(p, e.button);
  }
};

template <>
struct EventCalls<OnMouseMove> {
  static constexpr std::uint32_t kMask = kMaskMouseMove;
  static QSResultEnum Own(HitTestListener& l, const math::Vector3& p, const OnMouseMove&) {
    return l.OnMouseMove(p);
  }
  static QSResultEnum Child(HitTestListener& l, const math::Vector3& p, const OnMouseMove&) {
    return l.OnChildMouseMove(p);
  }
};

template <>
struct EventCalls<OnMouseDrag> {
  static constexpr std::uint32_t kMask = kMaskMouseDrag;
  static QSResultEnum Own(HitTestListener& l, const math::Vector3& p, const OnMouseDrag&) {
    return l.OnMouseDrag(p);
  }
  static QSResultEnum Child(HitTestListener& l, const math::Vector3& p, const OnMouseDrag&) {
    return l.OnChildMouseDrag(p);
  }
};

template <>
struct EventCalls<OnMouseWheel> {
  static constexpr std::uint32_t kMask = kMaskMouseWheel;
  static QSResultEnum Own(HitTestListener& l, const math::Vector3& p, const OnMouseWheel& e) {
    return l.OnMouseWheel(p, e.delta);
  }
  static QSResultEnum Child(HitTestListener& l, const math::Vector3& p, const OnMouseWheel& e) {
    return l.OnChildMouseWheel(p, e.delta);
  }
};

// The listener sees the walk's fields before the call. Its state comes back only on QS_OK, so a
// failing listener cannot steer the rest of the walk.
template <class Event>
QSResultEnum DeliverEvent(HitTestParam& param, const Event& event) {
  HitTestListener* listener = param.listener;
  if (!listener) return QS_OK;
  listener->hitLayer = param.hitLayer;
  listener->currentLayer = param.currentLayer;
  listener->currentPoint = param.currentPoint;
  listener->state = param.state;
  listener->handledBelow = param.handledBelow;
  const QSResultEnum result = param.bubbled ? EventCalls<Event>::Child(*listener, param.currentPoint, event)
                                            : EventCalls<Event>::Own(*listener, param.currentPoint, event);
  if (result == QS_OK) param.state = listener->state;
  return result;
}

// Built once per event type on the first call; every later call, from the walk or the public
// getters, gets the same object.
template <class Event>
HitTestDelegate<Event>& EventDelegate() {
  static const base::SharedPtr<HitTestDelegate<Event>> delegate(
      new base::StaticDelegate2<HitTestParam&, const Event&, QSResultEnum>(&DeliverEvent<Event>));
  return *delegate;
}

// One layer on the way down: its point, its listener and the nearest ancestor node that
// has a listener.
struct ChainNode {
  math::Vector3 point;
  Layer* layer = nullptr;
  HitTestListener* listener = nullptr;
  // Nodes live on the stack of the recursive Test calls, so this chain holds only during one walk;
  // it is null above the topmost listener.
  const ChainNode* nearest = nullptr;
};

template <class Event>
class Walk {
 public:
  explicit Walk(const Event& event) : mEvent(event), mDelegate(EventDelegate<Event>()) {}

  QSResultEnum Test(Layer* layer, const ChainNode& parent);
  int State() const { return mParam.state; }

 private:
  QSResultEnum Dispatch(const ChainNode& node);
  QSResultEnum Call(const ChainNode& node, bool bubbled, bool handledBelow);

  const Event& mEvent;
  HitTestDelegate<Event>& mDelegate;
  HitTestParam mParam;
  // The layer whose listener set kHitRedirect on its own call. When the Test of that layer is
  // reached while unwinding, it clears the redirect and tests its own content.
  Layer* mRedirect = nullptr;
};

template <class Event>
QSResultEnum Walk<Event>::Call(const ChainNode& node, bool bubbled, bool handledBelow) {
  mParam.currentLayer = node.layer;
  mParam.currentPoint = node.point;
  mParam.listener = node.listener;
  mParam.bubbled = bubbled;
  mParam.handledBelow = handledBelow;
  return mDelegate.Invoke(mParam, mEvent);
}

template <class Event>
QSResultEnum Walk<Event>::Dispatch(const ChainNode& node) {
  // A failing own call ends the walk with no bubbled calls.
  if (const QSResultEnum result = Call(node, false, false); result != QS_OK) return result;
  if (mParam.state == kHitRedirect) mRedirect = node.layer;
  // Each ancestor listener that asks for the event gets it once, nearest first; what the
  // bubbled calls return does not stop the others.
  for (const ChainNode* up = node.nearest; up; up = up->nearest) {
    // The states of bubbled listeners also come back into mParam, so one can change handledBelow
    // for those above it and the walk's outcome.
    if (up->listener->eventMask & EventCalls<Event>::kMask) {
      (void)Call(*up, true, mParam.state == kHitHandled);
    }
  }
  return QS_OK;
}

template <class Event>
QSResultEnum Walk<Event>::Test(Layer* layer, const ChainNode& parent) {
  // An invisible or hit-disabled layer hides its whole subtree.
  if (!layer->IsVisible() || !layer->IsHitEnabled()) return QS_OK;
  // Each comparison rejects only when it holds, so a NaN coordinate (under a zero scale)
  // passes; there is no test against max z.
  const math::Vector3& p = parent.point;
  const math::BoundingBox& box = layer->GetParentBox();
  // The test is half-open in x and y: a box from x 0 to 100 takes 0 and 99.9, but not 100.
  if (box.min.x > p.x || p.x >= box.max.x || box.min.y > p.y || p.y >= box.max.y || box.min.z > p.z) {
    return QS_OK;
  }
  // A layer turned about x or y has no local point in this 2D walk: neither it nor its
  // children can be hit.
  const math::Vector3& rotation = layer->GetRotation();
  if (std::fabs(rotation.x) > kAngleEpsilon || std::fabs(rotation.y) > kAngleEpsilon) return QS_OK;

  ChainNode node;
  node.layer = layer;
  node.listener = layer->GetListener();
  // Listener-less layers are skipped in the chain, so nearest always points at a node with a
  // listener.
  node.nearest = parent.listener ? &parent : parent.nearest;
  node.point = layer->ParentToLocal(p);

  // By index from the top: a handler may change the list while the walk is inside it.
  const Layer::Children& children = layer->GetChildren();
  for (std::size_t i = children.size(); i-- > 0;) {
    // After a handler removed children, an index past the new end is skipped.
    if (i >= children.size()) continue;
    if (const QSResultEnum result = Test(children[i], node); result != QS_OK) return result;
    if (mParam.state == kHitRedirect) {
      // This is not the redirecting layer yet, so the walk unwinds further. If the hit layer
      // redirected to itself, no ancestor matches and the test ends unhandled at the root.
      if (mRedirect != layer) return QS_OK;
      mParam.state = kHitNotHandled;
      mRedirect = nullptr;
      break;
    }
    // A child handled it, so lower siblings and this layer's content are not tested.
    // kHitNotHandled instead lets the loop go on to them.
    if (mParam.state == kHitHandled) return QS_OK;
  }
  if (mParam.state == kHitRedirect) mParam.state = kHitNotHandled;

  // A layer with no listener of its own or above it cannot be hit, since no one would hear it.
  const ChainNode* target = node.listener ? &node : node.nearest;
  if (!layer->HasOwnBounds() || !target) return QS_OK;
  const math::Vector3& q = node.point;
  const math::BoundingBox& own = layer->GetOwnBounds();
  // Half-open in x and y, like the parent box. In z, a point above the box's min z is rejected, so
  // flat content at z 0 takes the mouse's z of 0.
  if (own.min.x > q.x || q.x >= own.max.x || own.min.y > q.y || q.y >= own.max.y || q.z > own.min.z) {
    return QS_OK;
  }
  // The layer's own shape test, run after the box test.
  if (!layer->HitTestPoint(q)) return QS_OK;

  // Set before the listener runs, so a listener that leaves the state alone handles the event.
  mParam.state = kHitHandled;
  mParam.hitPoint = q;
  mParam.hitLayer = layer;
  mRedirect = nullptr;
  return Dispatch(*target);
}

template <class Event>
QSResultEnum RunHitTest(Layer* root, const math::Vector3& point, const Event& event, bool& handled) {
  handled = false;
  if (!root) return QS_OK;
  // The parent and own boxes must be current before the walk reads them.
  root->UpdateBounds();
  Walk<Event> walk(event);
  // No layer and no listener: the root's chain starts empty, with the point in the root's parent
  // space.
  ChainNode outside;
  outside.point = point;
  const QSResultEnum result = walk.Test(root, outside);
  // A listener's failure is not a handled event.
  handled = result == QS_OK && walk.State() == kHitHandled;
  return result;
}

}  // namespace

HitTestDelegate<OnMouseDown>& MouseDownDelegate() { return EventDelegate<OnMouseDown>(); }
HitTestDelegate<OnMouseUp>& MouseUpDelegate() { return EventDelegate<OnMouseUp>(); }
HitTestDelegate<OnMouseMove>& MouseMoveDelegate() { return EventDelegate<OnMouseMove>(); }
HitTestDelegate<OnMouseDrag>& MouseDragDelegate() { return EventDelegate<OnMouseDrag>(); }
HitTestDelegate<OnMouseWheel>& MouseWheelDelegate() { return EventDelegate<OnMouseWheel>(); }

// Each entry point runs the same walk for its event type.
QSResultEnum HitTestMouseDown(Layer* root, const math::Vector3& point, const OnMouseDown& event, bool& handled) {
  return RunHitTest(root, point, event, handled);
}
QSResultEnum HitTestMouseUp(Layer* root, const math::Vector3& point, const OnMouseUp& event, bool& handled) {
  return RunHitTest(root, point, event, handled);
}
QSResultEnum HitTestMouseMove(Layer* root, const math::Vector3& point, const OnMouseMove& event, bool& handled) {
  return RunHitTest(root, point, event, handled);
}
QSResultEnum HitTestMouseDrag(Layer* root, const math::Vector3& point, const OnMouseDrag& event, bool& handled) {
  return RunHitTest(root, point, event, handled);
}
QSResultEnum HitTestMouseWheel(Layer* root, const math::Vector3& point, const OnMouseWheel& event, bool& handled) {
  return RunHitTest(root, point, event, handled);
}

}  // namespace layer
