/*
 * Deletes queued objects in batches. The swap lets destructors queue more objects for a later
 * flush, and destruction flushes until the queue is empty.
 */
#include "Core/Base/DeferredDeleteManager.h"

namespace base {

DeferredDeleteManager::~DeferredDeleteManager() {
  while (!mQueue.empty()) Flush();
}

void DeferredDeleteManager::QueueDelete(DeferredDeletable* object) {
  if (object) mQueue.push_back(object);
}

void DeferredDeleteManager::Flush() {
  std::vector<DeferredDeletable*> batch;
  batch.swap(mQueue);
  for (DeferredDeletable* object : batch) delete object;
}

}  // namespace base
