#pragma once

#include <vector>

namespace base {

// An object whose deletion may be put off to the end of the frame.
class DeferredDeletable {
 public:
  virtual ~DeferredDeletable() = default;
};

// Holds objects that must outlive the walk that dropped them; Flush deletes them.
class DeferredDeleteManager {
 public:
  DeferredDeleteManager() = default;
  ~DeferredDeleteManager();  // deletes what is still queued, so nothing leaks
  DeferredDeleteManager(const DeferredDeleteManager&) = delete;
  DeferredDeleteManager& operator=(const DeferredDeleteManager&) = delete;

  // Takes ownership; null is ignored.
  void QueueDelete(DeferredDeletable* object);
  // Deletes every queued object. Objects queued by those destructors wait for the next
  // flush.
  void Flush();
  std::size_t QueuedCount() const { return mQueue.size(); }

 private:
  std::vector<DeferredDeletable*> mQueue;
};

}  // namespace base
