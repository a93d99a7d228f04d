#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Core/Base/DeferredDeleteManager.h"
#include "Core/Base/Result.h"
#include "Core/Base/Task.h"
#include "Core/Input/InputListener.h"
#include "Core/Math/Vector2.h"
#include "Core/Math/Vector3.h"
#include "Framework/Widget/MouseCapture.h"

namespace render {
class Graphics;
}

namespace widget {

class Frame;

// The stack of top-level frames: updates them, draws them bottom to top, routes mouse events
// from the top down through each frame's layer hit test, keeps the focus frame (keys) and the
// hover frame, owns the mouse capture, and applies the additions and removals requested with
// `deferred` at its next update (additions first).
//
// Frame kinds: 0 normal, 1 on top, 2 modal; every normal frame lies below every on-top
// frame, which lie below the modal frames. A press not handled above a modal frame is not
// offered below it.
//
// While it walks its frames (update, draw, any input event) nothing that a handler removes
// with destroy is freed: frames and widgets go to the deferred-deletion queue, flushed at the
// end of Update, and the walks skip frames that left the list.
class FrameManager : public base::Task, public base::DeferredDeleteManager {
 public:
  enum Kind : int { kNormal = 0, kOnTop = 1, kModal = 2 };

  struct Entry {
    Frame* frame;
    int kind;
  };

  FrameManager();
  // Flushes the deferred-deletion queue and deletes the child tasks (running dialog
  // effects). Frames still listed or queued are not deleted; they are told it has gone.
  ~FrameManager() override;

  // Task::Update: the child tasks (dialog effects), then the frames (see OnUpdate).
  using base::Task::Update;

  QSResultEnum AddFrame(Frame* frame, bool onTop, bool focus, bool deferred);
  QSResultEnum ShowModal(Frame* frame, bool deferred);
  // A frame that is not listed: logged, the mouse position re-sent, QS_FAIL. After a
  // removal the mouse position is re-sent too, so the hover follows the new stack.
  QSResultEnum RemoveFrame(Frame* frame, bool destroy, bool deferred);
  // Clears focus, hover and capture; with destroy or recursive each frame, bottom to top, is
  // hidden, let go, emptied (recursive) and deleted (destroy). Then the list is empty.
  QSResultEnum RemoveAllFrames(bool destroy, bool recursive);

  QSResultEnum SetFocus(Frame* frame);
  QSResultEnum SetHoverFrame(Frame* frame);
  void SetCapture(const MouseCapture& capture);
  QSResultEnum ReleaseCapture(bool refresh);
  // Re-sends a move at the last mouse position.
  QSResultEnum RefreshMouse();

  QSResultEnum Draw(render::Graphics* graphics);

  QSResultEnum OnMouseDown(const math::Vector2& point, int button);
  QSResultEnum OnMouseUp(const math::Vector2& point, int button);
  QSResultEnum OnMouseDoubleClick(const math::Vector2& point, int button);
  QSResultEnum OnMouseMove(const math::Vector2& point);
  QSResultEnum OnMouseDrag(const math::Vector2& point);
  QSResultEnum OnMouseWheel(const math::Vector2& point, int delta);
  QSResultEnum OnKeyDown(int key);
  QSResultEnum OnKeyUp(int key);
  QSResultEnum OnChar(wchar_t unit);
  // The first point: down is a press of button 1, move a drag, up a release of button 1.
  QSResultEnum OnTouchDown(const input::TouchPoint* points, int count);
  QSResultEnum OnTouchMove(const input::TouchPoint* points, int count);
  QSResultEnum OnTouchUp(const input::TouchPoint* points, int count);

  Frame* GetFocusFrame() const { return mFocus; }
  Frame* GetHoverFrame() const { return mHover; }
  const MouseCapture& GetCapture() const { return mCapture; }
  const math::Vector2& GetLastMousePosition() const { return mLastMouse; }
  // Bottom to top.
  const std::vector<Entry>& GetFrames() const { return mFrames; }
  std::size_t GetAddQueueSize() const { return mAddQueue.size(); }
  std::size_t GetRemoveQueueSize() const { return mRemoveQueue.size(); }
  // While true, destroyed frames and widgets wait for the end of the walk.
  bool IsWalking() const { return mWalkDepth > 0; }

 protected:
  // The frames' update, then the add queue, then the remove queue, then the flush of the
  // deferred-deletion queue. An error ends it there; queue entries already applied are
  // dropped, the others kept for the next update.
  QSResultEnum OnUpdate(float dt) override;

 private:
  // A move or drag no frame took: the hovered frame is told it no longer is.
  QSResultEnum LeaveHover();
  friend class Frame;
  friend class Widget;
  class Walk;

  struct AddRequest {
    Frame* frame;
    int kind;
    bool focus;
  };
  struct RemoveRequest {
    Frame* frame;
    bool destroy;
  };

  QSResultEnum Insert(Frame* frame, int kind, bool focus);
  std::size_t Find(const Frame* frame) const;
  bool IsModal(const Frame* frame) const;
  void Enqueue(Frame* frame);
  void Dequeue(Frame* frame);
  QSResultEnum ApplyAddQueue();
  QSResultEnum ApplyRemoveQueue();
  // Deletes now, or queues while walking.
  void DeleteWhenSafe(base::DeferredDeletable* object);
  // A frame being deleted: out of the list, the queues and the walks, without callbacks.
  void ForgetFrame(Frame* frame);

  template <class HitTest>
  QSResultEnum OfferToFrames(HitTest&& hitTest, bool& handled);
  math::Vector3 CapturePoint(const MouseCapture& capture, const math::Vector2& point) const;

  Frame* mFocus = nullptr;
  Frame* mHover = nullptr;
  std::vector<Entry> mFrames;
  std::vector<AddRequest> mAddQueue;
  std::vector<RemoveRequest> mRemoveQueue;
  // The queues being applied; swapped with the queues above so that requests made meanwhile
  // wait for the next update.
  std::vector<AddRequest> mAddWork;
  std::vector<RemoveRequest> mRemoveWork;
  MouseCapture mCapture;
  math::Vector2 mLastMouse;
  // One copy of the list per nested walk, kept for reuse (no allocation per event).
  std::deque<std::vector<Entry>> mWalkLists;
  std::size_t mWalkDepth = 0;
};

}  // namespace widget
