#pragma once

#include <list>
#include <memory>

#include "Core/Base/Result.h"

namespace app {
class CriticalSection;
}

namespace base {

// A node of the cooperative task tree. Update runs the children first, then the task
// itself; tasks added meanwhile join at the next child update, and finished tasks leave
// their parent once they have no children of their own.
class Task {
 public:
  // owned: the parent deletes this task when it drops it. autoFinish: finish the whole
  // subtree once no child keeps this task alive. keepsParentAlive: an auto-finish parent
  // does not finish while this task is its child. withLock: guard the pending list.
  Task(bool owned, bool autoFinish, bool keepsParentAlive, bool withLock);
  virtual ~Task();  // child tasks are not deleted
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  QSResultEnum Update(float dt);
  QSResultEnum UpdateChildren(float dt);
  // Appends to the pending list; the child joins at the next child update.
  bool AddChild(Task* child);
  // Finishes every child (depth first), then this task.
  void FinishAll();
  bool HasActiveChild() const;
  // Pending children do not count.
  bool HasNoChildren() const { return mChildren.empty(); }
  // Deletes every child, pending ones included, and empties both lists.
  void DeleteChildren();

  bool IsFinished() const { return mFinished; }
  bool IsFinishRequested() const { return mFinishRequested; }
  bool IsStarted() const { return mStarted; }
  bool IsOwned() const { return mOwned; }
  bool KeepsParentAlive() const { return mKeepsParentAlive; }
  const std::list<Task*>& Children() const { return mChildren; }
  const std::list<Task*>& PendingChildren() const { return mPending; }

 protected:
  virtual QSResultEnum OnStart() { return QS_OK; }
  virtual QSResultEnum OnUpdate(float /*dt*/) { return QS_OK; }
  virtual void Finish() { mFinished = true; }

  void SetFinished(bool finished) { mFinished = finished; }

 private:
  bool mFinishRequested = false;
  bool mFinished = false;
  std::list<Task*> mChildren;
  std::list<Task*> mPending;
  bool mAutoFinish;
  bool mOwned;
  bool mKeepsParentAlive;
  bool mStarted = false;
  std::unique_ptr<app::CriticalSection> mLock;
};

}  // namespace base
