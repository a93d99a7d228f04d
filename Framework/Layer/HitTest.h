#pragma once
// Mouse events delivered into a layer tree. The deepest visible, hit-enabled layer under the
// point whose content accepts it gets the event through the nearest listener (its own or an
// ancestor's); ancestors whose event mask asks for the event get a bubbled copy, nearest
// first, each once.

#include "Core/Base/Delegate.h"
#include "Core/Base/Result.h"
#include "Core/Math/Vector3.h"
#include "Framework/Layer/HitTestListener.h"
#include "Framework/Layer/HitTestParam.h"

namespace layer {

class Layer;

// The per-event delegates the walk calls: each copies the param into the listener, calls
// its operation (or the OnChild* one when bubbled) and, when that succeeds, copies the
// listener's state back. Made on first use, kept to the end of the program.
template <class Event>
using HitTestDelegate = base::Delegate2<HitTestParam&, const Event&, QSResultEnum>;
HitTestDelegate<OnMouseDown>& MouseDownDelegate();
HitTestDelegate<OnMouseUp>& MouseUpDelegate();
HitTestDelegate<OnMouseMove>& MouseMoveDelegate();
HitTestDelegate<OnMouseDrag>& MouseDragDelegate();
HitTestDelegate<OnMouseWheel>& MouseWheelDelegate();

// `point` is in the root's parent space (z 0 for the mouse). Bounds are brought up to date
// first. `handled` is set when the final state is kHitHandled. A listener's error is
// returned unchanged and ends the test, unhandled.
QSResultEnum HitTestMouseDown(Layer* root, const math::Vector3& point, const OnMouseDown& event, bool& handled);
QSResultEnum HitTestMouseUp(Layer* root, const math::Vector3& point, const OnMouseUp& event, bool& handled);
QSResultEnum HitTestMouseMove(Layer* root, const math::Vector3& point, const OnMouseMove& event, bool& handled);
QSResultEnum HitTestMouseDrag(Layer* root, const math::Vector3& point, const OnMouseDrag& event, bool& handled);
QSResultEnum HitTestMouseWheel(Layer* root, const math::Vector3& point, const OnMouseWheel& event, bool& handled);

}  // namespace layer
