/*
 * Drives the task tree: each Update runs OnStart once, updates the current children, runs OnUpdate
 * and may then finish the whole subtree. Only the pending list, which AddChild feeds, is guarded
 * by the optional lock, and it joins the child list after the children's updates.
 */
#include "Core/Base/Task.h"


#include "Core/App/CriticalSection.h"

namespace base {
namespace {

// Holds the task's lock when it has one.
class OptionalLock {
 public:
  explicit OptionalLock(app::CriticalSection* lock) : mLock(lock) {
    if (mLock) mLock->Enter();
  }
  ~OptionalLock() {
    if (mLock) mLock->Leave();
  }
  OptionalLock(const OptionalLock&) = delete;
  OptionalLock& operator=(const OptionalLock&) = delete;

 private:
  app::CriticalSection* mLock;
};

}  // namespace

Task::Task(bool owned, bool autoFinish, bool keepsParentAlive, bool withLock)
    : mAutoFinish(autoFinish),
      mOwned(owned),
      mKeepsParentAlive(keepsParentAlive),
      mLock(withLock ? std::make_unique<app::CriticalSection>() : nullptr) {}

Task::~Task() = default;

QSResultEnum Task::Update(float dt) {
  if (mFinished && mChildren.empty()) return QS_OK;
  if (!mStarted) {
    mStarted = true;
    // mStarted is set first, so a failing OnStart is not retried on the next update.
    if (QSResultEnum r = OnStart(); r != QS_OK) return r;
  }
  if (QSResultEnum r = UpdateChildren(dt); r != QS_OK) return r;
  if (QSResultEnum r = OnUpdate(dt); r != QS_OK) return r;

  OptionalLock lock(mLock.get());
  // Read under the lock because AddChild may fill mPending meanwhile; a pending child blocks
  // auto-finish although it has not joined yet.
  if (!mFinishRequested && mPending.empty() && mAutoFinish && !HasActiveChild()) FinishAll();
  return QS_OK;
}

QSResultEnum Task::UpdateChildren(float dt) {
  for (Task* child : mChildren) {
    if (QSResultEnum r = child->Update(dt); r != QS_OK) return r;
  }
  {
    OptionalLock lock(mLock.get());
    // Joining after the loop means a child added now gets its first update on the next call.
    mChildren.splice(mChildren.end(), mPending);
  }
  // Drops children that are finished and have no children of their own; only owned ones are
  // deleted, the rest stay with whoever holds them.
  for (auto it = mChildren.begin(); it != mChildren.end();) {
    Task* child = *it;
    if (child->mFinished && child->mChildren.empty()) {
      it = mChildren.erase(it);
      if (child->mOwned) delete child;
    } else {
      ++it;
    }
  }
  return QS_OK;
}

bool Task::AddChild(Task* child) {
  OptionalLock lock(mLock.get());
  mPending.push_back(child);
  return true;
}

void Task::FinishAll() {
  for (Task* child : mChildren) child->FinishAll();
  mFinishRequested = true;
  Finish();
}

bool Task::HasActiveChild() const {
  for (const Task* child : mChildren)
    if (child->mKeepsParentAlive) return true;
  return false;
}

void Task::DeleteChildren() {
  // Children added since the last update are children too: left pending they would leak.
  std::list<Task*> children;
  children.swap(mChildren);
  {
    OptionalLock lock(mLock.get());
    children.splice(children.end(), mPending);
  }
  for (Task* child : children) delete child;
}

}  // namespace base
