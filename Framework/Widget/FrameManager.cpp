/*
 * Keeps the stack of shown frames ordered normal, on-top, then modal from bottom to top; frames
 * update and draw bottom first, and mouse input goes top first until a frame handles it or a modal
 * frame is reached. Adds and removes can be queued and are applied in OnUpdate after all frames
 * have updated, and deletions during a walk wait for the flush that ends the update. Each walk
 * works on its own copy of the list so handlers may add, remove or destroy frames; entries whose
 * frame has left are skipped, and ForgetFrame blanks a destroyed frame in every list and queue.
 * Focus, hover frame and mouse capture are single pointers that removal clears.
 */
#include "Framework/Widget/FrameManager.h"

#include <algorithm>
#include <cmath>

#include "Core/Base/LogStatement.h"
#include "Framework/Layer/HitTest.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Widget/Frame.h"
#include "Framework/Widget/WidgetListener.h"

namespace widget {
namespace {

// What Find returns for a frame that is not listed.
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
// A rotation about x or y counts only beyond this amount; smaller ones are converted as if flat.
constexpr float kAngleTolerance = 0.0002f;

math::Vector3 ToPoint3(const math::Vector2& point) { return {point.x, point.y, 0.0f}; }

// A point in the root's parent space carried down into `target`'s space, from the root down;
// layers rotated about x or y are passed over.
math::Vector3 RootToLayer(const layer::Layer* target, const math::Vector3& point) {
  // The recursion ends at the root's missing parent, so the conversions run from the root down to
  // the target.
  if (!target) return point;
  const math::Vector3 above = RootToLayer(target->GetParent(), point);
  const math::Vector3& rotation = target->GetRotation();
  if (std::fabs(rotation.x) > kAngleTolerance || std::fabs(rotation.y) > kAngleTolerance) return above;
  return target->ParentToLocal(above);
}

}  // namespace

// Marks a walk over the frames and holds its copy of the list, so that handlers may change
// the list while it is being walked.
class FrameManager::Walk {
 public:
  explicit Walk(FrameManager& manager) : mManager(manager) {
    // One buffer per nesting depth, reused: a walk started from a handler inside another walk
    // fills the next buffer and leaves the outer copy intact.
    if (manager.mWalkLists.size() <= manager.mWalkDepth) manager.mWalkLists.emplace_back();
    mList = &manager.mWalkLists[manager.mWalkDepth];
    // The copy is taken once, so frames added during the walk are not visited by it.
    mList->assign(manager.mFrames.begin(), manager.mFrames.end());
    ++manager.mWalkDepth;
  }
  ~Walk() {
    // Cleared but kept, so the buffer's storage serves the next walk at this depth.
    mList->clear();
    --mManager.mWalkDepth;
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  const std::vector<Entry>& List() const { return *mList; }
  // Whether the entry's frame is still in the list.
  bool Listed(const Entry& entry) const { return entry.frame && entry.frame->GetManager() == &mManager; }

 private:
  FrameManager& mManager;
  std::vector<Entry>* mList;
};

FrameManager::FrameManager() : base::Task(false, false, true, false) {}

FrameManager::~FrameManager() {
  // With their manager pointers cleared the frames' destructors no longer call back into this
  // manager.
  for (const Entry& entry : mFrames) entry.frame->mManager = nullptr;
  auto unlink = [](Frame* frame) {
    if (!frame) return;
    frame->mQueuedBy = nullptr;
    frame->mQueueEntries = 0;
  };
  // Queued frames are unlinked for the same reason; the queues themselves are dropped without
  // being applied.
  for (const AddRequest& request : mAddQueue) unlink(request.frame);
  for (const RemoveRequest& request : mRemoveQueue) unlink(request.frame);
  mFrames.clear();
  mAddQueue.clear();
  mRemoveQueue.clear();
  if (mCapture.widget) mCapture.widget->mCaptured = false;
  mCapture = {};
  mFocus = nullptr;
  mHover = nullptr;
  while (QueuedCount() > 0) Flush();
  // Deletes the owned child tasks, such as dialog effects handed over by Dialog::SetEffects.
  DeleteChildren();
}

std::size_t FrameManager::Find(const Frame* frame) const {
  for (std::size_t i = 0; i < mFrames.size(); ++i) {
    if (mFrames[i].frame == frame) return i;
  }
  return kNotFound;
}

// False for a frame that is not listed.
bool FrameManager::IsModal(const Frame* frame) const {
  const std::size_t index = Find(frame);
  return index != kNotFound && mFrames[index].kind == kModal;
}

void FrameManager::Enqueue(Frame* frame) {
  frame->mQueuedBy = this;
  // Counts entries so that a frame queued twice stays linked until its last entry is applied.
  ++frame->mQueueEntries;
}

void FrameManager::Dequeue(Frame* frame) {
  if (!frame) return;
  // Clamped at 0 so that extra dequeues cannot drive the count negative.
  if (--frame->mQueueEntries <= 0) {
    frame->mQueueEntries = 0;
    frame->mQueuedBy = nullptr;
  }
}

QSResultEnum FrameManager::AddFrame(Frame* frame, bool onTop, bool focus, bool deferred) {
  if (!frame) return QS_FAIL;
  if (deferred) {
    // A deferred add always returns QS_OK; a duplicate is only caught by Insert when the queue is
    // applied.
    mAddQueue.push_back({frame, onTop ? kOnTop : kNormal, focus});
    Enqueue(frame);
    return QS_OK;
  }
  return Insert(frame, onTop ? kOnTop : kNormal, focus);
}

QSResultEnum FrameManager::ShowModal(Frame* frame, bool deferred) {
  if (!frame) return QS_FAIL;
  if (deferred) {
    // A modal add is always queued with focus.
    mAddQueue.push_back({frame, kModal, true});
    Enqueue(frame);
    return QS_OK;
  }
  return Insert(frame, kModal, true);
}

QSResultEnum FrameManager::Insert(Frame* frame, int kind, bool focus) {
  if (Find(frame) != kNotFound) {
    // A second entry would outlive the frame once the first is removed.
    QS_LOG(L"frame manager: the frame is shown already\n");
    return QS_FAIL;
  }
  std::size_t at = mFrames.size();
  // Example: adding on-top to [normal, on-top, modal] goes before the first modal, giving [normal,
  // on-top, on-top', modal]; adding normal to [normal, on-top] goes before the first non-normal,
  // giving [normal, normal', on-top]. Other cases append.
  if (kind == kOnTop && !mFrames.empty() && mFrames.back().kind == kModal) {
    at = static_cast<std::size_t>(
        std::find_if(mFrames.begin(), mFrames.end(), [](const Entry& e) { return e.kind == kModal; }) -
        mFrames.begin());
  } else if (kind == kNormal && !mFrames.empty() && mFrames.back().kind != kNormal) {
    at = static_cast<std::size_t>(
        std::find_if(mFrames.begin(), mFrames.end(), [](const Entry& e) { return e.kind != kNormal; }) -
        mFrames.begin());
  }
  mFrames.insert(mFrames.begin() + static_cast<std::ptrdiff_t>(at), Entry{frame, kind});
  // Linked before NotifyShown, so the handlers see the frame as shown.
  frame->mManager = this;
  // On failure the frame stays listed and does not take the focus.
  if (const QSResultEnum result = frame->NotifyShown(this); result != QS_OK) return result;
  // A modal frame always takes the focus; others only when asked.
  if ((focus || kind == kModal) && frame != mFocus) return SetFocus(frame);
  return QS_OK;
}

QSResultEnum FrameManager::RemoveFrame(Frame* frame, bool destroy, bool deferred) {
  if (!frame) return QS_FAIL;
  if (deferred) {
    // One request per frame: a second close in the same frame must not fail the next update.
    for (RemoveRequest& request : mRemoveQueue) {
      if (request.frame == frame) {
        // Repeated requests merge: if any of them destroys, the frame is destroyed.
        request.destroy = request.destroy || destroy;
        return QS_OK;
      }
    }
    mRemoveQueue.push_back({frame, destroy});
    Enqueue(frame);
    return QS_OK;
  }
  // A frame that is not listed still gets the mouse refreshed; the result is QS_FAIL unless the
  // refresh itself failed.
  if (Find(frame) == kNotFound) {
    QS_LOG(L"frame manager: removing a frame that is not shown\n");
    const QSResultEnum result = RefreshMouse();
    return result != QS_OK ? result : QS_FAIL;
  }
  if (mHover == frame) mHover = nullptr;
  if (mFocus == frame) {
    // No focus-out call; the flag goes quietly so that showing it again focuses it afresh.
    mFocus = nullptr;
    frame->mFocused = false;
  }
  // Released without a refresh; the mouse is refreshed once at the end.
  if (mCapture.widget && mCapture.widget->GetFrame() == frame) ReleaseCapture(false);
  // On failure the frame stays listed and linked, and focus, hover and capture stay cleared.
  if (const QSResultEnum result = frame->NotifyShown(nullptr); result != QS_OK) return result;
  frame->mManager = nullptr;
  // Looked up again because the notification's handlers may have changed the list.
  if (const std::size_t index = Find(frame); index != kNotFound) {
    mFrames.erase(mFrames.begin() + static_cast<std::ptrdiff_t>(index));
  }
  // Deleted now outside a walk; during one the deletion waits for the flush.
  if (destroy) DeleteWhenSafe(frame);
  // The remaining frame under the last mouse point gets the hover.
  return RefreshMouse();
}

QSResultEnum FrameManager::RemoveAllFrames(bool destroy, bool recursive) {
  // The focus flag is cleared without an OnUnfocus call, and the capture is released without a
  // mouse refresh.
  if (mFocus) mFocus->mFocused = false;
  mFocus = nullptr;
  mHover = nullptr;
  ReleaseCapture(false);
  // Neither destroying nor recursing: the frames are only unlinked, without notifications.
  if (!destroy && !recursive) {
    for (const Entry& entry : mFrames) entry.frame->mManager = nullptr;
    mFrames.clear();
    return QS_OK;
  }
  while (!mFrames.empty()) {
    Frame* frame = mFrames.front().frame;
    // Bottom first; the frame is off the list before its notification, so its handlers already see
    // it gone.
    mFrames.erase(mFrames.begin());
    const QSResultEnum result = frame->NotifyShown(nullptr);
    // Children first, while the frame still names this manager: those destroyed during a
    // walk then wait for its end.
    if (recursive) frame->RemoveAllChildren(destroy, recursive);
    frame->mManager = nullptr;
    if (destroy) DeleteWhenSafe(frame);
    // An error stops after this frame has been fully handled; the frames above it stay listed.
    if (result != QS_OK) return result;
  }
  return QS_OK;
}

void FrameManager::DeleteWhenSafe(base::DeferredDeletable* object) {
  if (IsWalking()) {
    QueueDelete(object);
  } else {
    delete object;
  }
}

void FrameManager::ForgetFrame(Frame* frame) {
  // Frame's destructor calls this; it only clears pointers and makes no callbacks.
  if (const std::size_t index = Find(frame); index != kNotFound) {
    mFrames.erase(mFrames.begin() + static_cast<std::ptrdiff_t>(index));
  }
  if (frame->mManager == this) frame->mManager = nullptr;
  if (mFocus == frame) mFocus = nullptr;
  if (mHover == frame) mHover = nullptr;
  if (mCapture.widget && mCapture.widget->GetFrame() == frame) ReleaseCapture(false);
  // Entries are blanked, not erased: a queue may be being applied right now.
  for (auto* queue : {&mAddQueue, &mAddWork}) {
    for (AddRequest& request : *queue) {
      if (request.frame == frame) request.frame = nullptr;
    }
  }
  for (auto* queue : {&mRemoveQueue, &mRemoveWork}) {
    for (RemoveRequest& request : *queue) {
      if (request.frame == frame) request.frame = nullptr;
    }
  }
  // Blanked walk entries fail Walk::Listed, so running walks skip the frame.
  for (std::size_t depth = 0; depth < mWalkDepth; ++depth) {
    for (Entry& entry : mWalkLists[depth]) {
      if (entry.frame == frame) entry.frame = nullptr;
    }
  }
  // Only a frame queued by this manager is unlinked; one queued by another keeps its link.
  if (frame->mQueuedBy == this) {
    frame->mQueuedBy = nullptr;
    frame->mQueueEntries = 0;
  }
}

QSResultEnum FrameManager::SetFocus(Frame* frame) {
  if (frame == mFocus) return QS_OK;
  if (Frame* old = mFocus) {
    // When the old frame's OnUnfocus fails, the focus stays where it was.
    if (const QSResultEnum result = old->SetFocused(false); result != QS_OK) return result;
  }
  mFocus = frame;
  // A null frame leaves nothing focused.
  return frame ? frame->SetFocused(true) : QS_OK;
}

QSResultEnum FrameManager::SetHoverFrame(Frame* frame) {
  if (frame == mHover) return QS_OK;
  if (Frame* old = mHover) {
    // mHover still names the old frame here, so the SetHoverFrame call its UpdateHover makes
    // returns at once.
    if (const QSResultEnum result = old->UpdateHover(nullptr); result != QS_OK) return result;
  }
  mHover = frame;
  return QS_OK;
}

void FrameManager::SetCapture(const MouseCapture& capture) {
  // The same widget captured again keeps its flag; a different one loses it first.
  if (mCapture.widget && mCapture.widget != capture.widget) mCapture.widget->mCaptured = false;
  mCapture = capture;
  if (mCapture.widget) mCapture.widget->mCaptured = true;
}

QSResultEnum FrameManager::ReleaseCapture(bool refresh) {
  if (mCapture.widget) mCapture.widget->mCaptured = false;
  mCapture = {};
  // A refresh repeats the move at the last mouse point, so hover follows what is now under it.
  return refresh ? RefreshMouse() : QS_OK;
}

QSResultEnum FrameManager::RefreshMouse() { return OnMouseMove(mLastMouse); }

// A failing frame update skips the frames after it, the queues and the flush for this update.
QSResultEnum FrameManager::OnUpdate(float dt) {
  {
    Walk walk(*this);
    for (const Entry& entry : walk.List()) {
      if (!walk.Listed(entry)) continue;
      if (const QSResultEnum result = entry.frame->Update(dt); result != QS_OK) return result;
    }
  }
  {
    // The notifications of the queued changes may destroy widgets too: they wait for the flush.
    Walk walk(*this);
    // Adds are applied before removes: a frame queued both ways in one update ends up removed.
    if (const QSResultEnum result = ApplyAddQueue(); result != QS_OK) return result;
    if (const QSResultEnum result = ApplyRemoveQueue(); result != QS_OK) return result;
  }
  // Runs only after both walks have ended, so the deletions they deferred happen here.
  Flush();
  return QS_OK;
}

QSResultEnum FrameManager::ApplyAddQueue() {
  // Swapped so that requests made by the handlers go to an empty queue and wait for the next
  // update.
  mAddWork.swap(mAddQueue);
  for (std::size_t i = 0; i < mAddWork.size(); ++i) {
    const AddRequest request = mAddWork[i];
    // Blanked by ForgetFrame: the frame was destroyed after it was queued.
    if (!request.frame) continue;
    Dequeue(request.frame);
    const QSResultEnum result = request.kind == kModal ? Insert(request.frame, kModal, true)
                                                       : Insert(request.frame, request.kind, request.focus);
    if (result != QS_OK) {
      // The entries applied so far are dropped; the rest go back ahead of newer requests.
      mAddWork.erase(mAddWork.begin(), mAddWork.begin() + static_cast<std::ptrdiff_t>(i + 1));
      mAddWork.insert(mAddWork.end(), mAddQueue.begin(), mAddQueue.end());
      mAddQueue.swap(mAddWork);
      mAddWork.clear();
      return result;
    }
  }
  mAddWork.clear();
  return QS_OK;
}

QSResultEnum FrameManager::ApplyRemoveQueue() {
  mRemoveWork.swap(mRemoveQueue);
  for (std::size_t i = 0; i < mRemoveWork.size(); ++i) {
    const RemoveRequest request = mRemoveWork[i];
    if (!request.frame) continue;
    Dequeue(request.frame);
    // Applied at once; RemoveFrame also refreshes the mouse after each removal.
    if (const QSResultEnum result = RemoveFrame(request.frame, request.destroy, false); result != QS_OK) {
      mRemoveWork.erase(mRemoveWork.begin(), mRemoveWork.begin() + static_cast<std::ptrdiff_t>(i + 1));
      mRemoveWork.insert(mRemoveWork.end(), mRemoveQueue.begin(), mRemoveQueue.end());
      mRemoveQueue.swap(mRemoveWork);
      mRemoveWork.clear();
      return result;
    }
  }
  mRemoveWork.clear();
  return QS_OK;
}

QSResultEnum FrameManager::Draw(render::Graphics* graphics) {
  Walk walk(*this);
  for (const Entry& entry : walk.List()) {
    if (!walk.Listed(entry)) continue;
    // Bottom first, so higher frames draw over lower ones.
    if (const QSResultEnum result = entry.frame->GetLayer()->DrawTree(graphics); result != QS_OK) return result;
  }
  return QS_OK;
}

template <class HitTest>
QSResultEnum FrameManager::OfferToFrames(HitTest&& hitTest, bool& handled) {
  handled = false;
  Walk walk(*this);
  const std::vector<Entry>& list = walk.List();
  // Top first; the loop counts down from the list size to 0 without wrapping below it.
  for (std::size_t i = list.size(); i-- > 0;) {
    const Entry entry = list[i];
    if (!walk.Listed(entry)) continue;
    if (const QSResultEnum result = hitTest(entry.frame->GetLayer(), handled); result != QS_OK) return result;
    // A modal frame blocks the frames below it even when it handles nothing.
    if (handled || entry.kind == kModal) break;
  }
  return QS_OK;
}

math::Vector3 FrameManager::CapturePoint(const MouseCapture& capture, const math::Vector2& point) const {
  const layer::Layer* target = capture.layer;
  // A nonzero flag asks for the point in the capture layer's parent space instead of its own.
  if (target && capture.pointInParentSpace != 0) target = target->GetParent();
  return RootToLayer(target, ToPoint3(point));
}

QSResultEnum FrameManager::OnMouseDown(const math::Vector2& point, int button) {
  mLastMouse = point;
  // While captured, no hit test runs: the capturing widget's listener gets the event with the
  // point in the capture's space.
  if (mCapture.widget) {
    // The walk makes destructions caused by the handler wait for the flush.
    Walk walk(*this);
    // Copied because the handler may release or replace the capture.
    const MouseCapture capture = mCapture;
    WidgetListener* listener = capture.widget->GetListener();
    return listener ? listener->OnCapturedMouseDown(capture, CapturePoint(capture, point), button) : QS_OK;
  }
  bool handled = false;
  const math::Vector3 p = ToPoint3(point);
  const layer::OnMouseDown event{button};
  if (const QSResultEnum result = OfferToFrames(
          [&](layer::Layer* root, bool& h) { return layer::HitTestMouseDown(root, p, event, h); }, handled);
      result != QS_OK) {
    return result;
  }
  // A press that no frame handles unfocuses a non-modal focused frame; mFocus is cleared before
  // its OnUnfocus runs.
  if (!handled && mFocus && !IsModal(mFocus)) {
    Frame* old = mFocus;
    mFocus = nullptr;
    return old->SetFocused(false);
  }
  return QS_OK;
}

QSResultEnum FrameManager::OnMouseDoubleClick(const math::Vector2& point, int button) {
  mLastMouse = point;
  if (mCapture.widget) {
    Walk walk(*this);
    const MouseCapture capture = mCapture;
    WidgetListener* listener = capture.widget->GetListener();
    return listener ? listener->OnCapturedMouseDoubleClick(capture, CapturePoint(capture, point), button) : QS_OK;
  }
  bool handled = false;
  const math::Vector3 p = ToPoint3(point);
  // Hit-tested as a press of that button, but a miss leaves the focus alone.
  const layer::OnMouseDown event{button};
  return OfferToFrames([&](layer::Layer* root, bool& h) { return layer::HitTestMouseDown(root, p, event, h); },
                       handled);
}

QSResultEnum FrameManager::OnMouseUp(const math::Vector2& point, int button) {
  mLastMouse = point;
  if (mCapture.widget) {
    Walk walk(*this);
    const MouseCapture capture = mCapture;
    WidgetListener* listener = capture.widget->GetListener();
    return listener ? listener->OnCapturedMouseUp(capture, CapturePoint(capture, point), button) : QS_OK;
  }
  bool handled = false;
  const math::Vector3 p = ToPoint3(point);
  const layer::OnMouseUp event{button};
  return OfferToFrames([&](layer::Layer* root, bool& h) { return layer::HitTestMouseUp(root, p, event, h); },
                       handled);
}

QSResultEnum FrameManager::OnMouseWheel(const math::Vector2& point, int delta) {
  mLastMouse = point;
  // The wheel record keeps the 16 bits the input gives; handlers read them as signed.
  const auto delta16 = static_cast<std::int16_t>(delta);
  // Example: 65416 becomes -120.
  if (mCapture.widget) {
    Walk walk(*this);
    const MouseCapture capture = mCapture;
    WidgetListener* listener = capture.widget->GetListener();
    return listener ? listener->OnCapturedMouseWheel(capture, CapturePoint(capture, point), delta16) : QS_OK;
  }
  bool handled = false;
  const math::Vector3 p = ToPoint3(point);
  const layer::OnMouseWheel event{delta16};
  return OfferToFrames([&](layer::Layer* root, bool& h) { return layer::HitTestMouseWheel(root, p, event, h); },
                       handled);
}

QSResultEnum FrameManager::LeaveHover() {
  if (!mHover) return QS_OK;
  Frame* hover = mHover;
  const QSResultEnum result = hover->UpdateHover(nullptr);
  // Cleared even when the hover update failed.
  mHover = nullptr;
  return result;
}

QSResultEnum FrameManager::OnMouseMove(const math::Vector2& point) {
  mLastMouse = point;
  if (mCapture.widget) {
    Walk walk(*this);
    const MouseCapture capture = mCapture;
    WidgetListener* listener = capture.widget->GetListener();
    return listener ? listener->OnCapturedMouseMove(capture, CapturePoint(capture, point)) : QS_OK;
  }
  bool handled = false;
  const math::Vector3 p = ToPoint3(point);
  if (const QSResultEnum result = OfferToFrames(
          [&](layer::Layer* root, bool& h) { return layer::HitTestMouseMove(root, p, layer::OnMouseMove{}, h); },
          handled);
      result != QS_OK) {
    return result;
  }
  // When no frame handled the move, the hovered frame loses its hover.
  return handled ? QS_OK : LeaveHover();
}

QSResultEnum FrameManager::OnMouseDrag(const math::Vector2& point) {
  mLastMouse = point;
  if (mCapture.widget) {
    Walk walk(*this);
    const MouseCapture capture = mCapture;
    WidgetListener* listener = capture.widget->GetListener();
    return listener ? listener->OnCapturedMouseDrag(capture, CapturePoint(capture, point)) : QS_OK;
  }
  bool handled = false;
  const math::Vector3 p = ToPoint3(point);
  if (const QSResultEnum result = OfferToFrames(
          [&](layer::Layer* root, bool& h) { return layer::HitTestMouseDrag(root, p, layer::OnMouseDrag{}, h); },
          handled);
      result != QS_OK) {
    return result;
  }
  return handled ? QS_OK : LeaveHover();
}

QSResultEnum FrameManager::OnKeyDown(int key) {
  // Without a focused frame keys are dropped; with one, the walk makes deletions by key handlers
  // wait.
  if (!mFocus) return QS_OK;
  Walk walk(*this);
  return mFocus->KeyDown(key);
}

QSResultEnum FrameManager::OnKeyUp(int key) {
  if (!mFocus) return QS_OK;
  Walk walk(*this);
  return mFocus->KeyUp(key);
}

QSResultEnum FrameManager::OnChar(wchar_t unit) {
  if (!mFocus) return QS_OK;
  Walk walk(*this);
  return mFocus->Char(unit);
}

QSResultEnum FrameManager::OnTouchDown(const input::TouchPoint* points, int count) {
  // Only the first touch point counts, as a press of button 1.
  if (!points || count <= 0) return QS_OK;
  return OnMouseDown({points[0].x, points[0].y}, 1);
}

QSResultEnum FrameManager::OnTouchMove(const input::TouchPoint* points, int count) {
  if (!points || count <= 0) return QS_OK;
  return OnMouseDrag({points[0].x, points[0].y});
}

QSResultEnum FrameManager::OnTouchUp(const input::TouchPoint* points, int count) {
  if (!points || count <= 0) return QS_OK;
  return OnMouseUp({points[0].x, points[0].y}, 1);
}

}  // namespace widget
