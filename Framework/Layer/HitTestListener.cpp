/*
 * Holds the default bodies of every listener operation: each ignores its arguments and returns
 * QS_OK. A subclass overrides only the events it handles, and the walk then sees success.
 */
#include "Framework/Layer/HitTestListener.h"

namespace layer {

QSResultEnum HitTestListener::OnMouseDown(const math::Vector3&, int) { return QS_OK; }
QSResultEnum HitTestListener::OnMouseUp(const math::Vector3&, int) { return QS_OK; }
QSResultEnum HitTestListener::OnMouseDoubleClick(const math::Vector3&, int) { return QS_OK; }
QSResultEnum HitTestListener::OnMouseMove(const math::Vector3&) { return QS_OK; }
QSResultEnum HitTestListener::OnMouseDrag(const math::Vector3&) { return QS_OK; }
QSResultEnum HitTestListener::OnMouseWheel(const math::Vector3&, std::int16_t) { return QS_OK; }
// The bubbled defaults succeed too. The walk copies the listener's state back, so an untouched
// state passes through unchanged.
QSResultEnum HitTestListener::OnChildMouseDown(const math::Vector3&, int) { return QS_OK; }
QSResultEnum HitTestListener::OnChildMouseUp(const math::Vector3&, int) { return QS_OK; }
QSResultEnum HitTestListener::OnChildMouseDoubleClick(const math::Vector3&, int) { return QS_OK; }
QSResultEnum HitTestListener::OnChildMouseMove(const math::Vector3&) { return QS_OK; }
QSResultEnum HitTestListener::OnChildMouseDrag(const math::Vector3&) { return QS_OK; }
QSResultEnum HitTestListener::OnChildMouseWheel(const math::Vector3&, std::int16_t) { return QS_OK; }

}  // namespace layer
