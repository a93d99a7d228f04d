/*
 * Checks that the deferred-delete manager deletes queued objects only on Flush, once each,
 * ignoring null entries. Objects queued while a flush runs wait for the next flush or for the
 * manager's destructor. `Counted` reports each deletion through a shared counter and can run a
 * callback from its destructor.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Core/Base/DeferredDeleteManager.h"

namespace {

struct Counted : base::DeferredDeletable {
  explicit Counted(int& deleted, std::function<void()> onDelete = {}) : mDeleted(deleted), mOnDelete(std::move(onDelete)) {}
  ~Counted() override {
    ++mDeleted;
    if (mOnDelete) mOnDelete();
  }
  int& mDeleted;
  std::function<void()> mOnDelete;
};

TEST(DeferredDeleteManagerTest, FlushDeletesQueuedObjectsOnce) {
  int deleted = 0;
  base::DeferredDeleteManager manager;
  manager.Flush();  // empty: nothing happens
  manager.QueueDelete(new Counted(deleted));
  manager.QueueDelete(nullptr);
  manager.QueueDelete(new Counted(deleted));
  EXPECT_EQ(deleted, 0);
  manager.Flush();
  EXPECT_EQ(deleted, 2);
  manager.Flush();
  EXPECT_EQ(deleted, 2);
}

TEST(DeferredDeleteManagerTest, ObjectsQueuedDuringFlushWaitForTheNextOne) {
  int deleted = 0;
  {
    base::DeferredDeleteManager manager;
    // The callback runs inside Flush, from the first object's destructor, and queues a second
    // object during that flush.
    manager.QueueDelete(new Counted(deleted, [&] { manager.QueueDelete(new Counted(deleted)); }));
    manager.Flush();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(manager.QueuedCount(), 1u);
  }
  EXPECT_EQ(deleted, 2);  // the manager's destructor deletes what is left
}

}  // namespace
