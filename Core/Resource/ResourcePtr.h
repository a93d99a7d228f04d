#pragma once

#include "Core/Base/Result.h"

namespace resource {

class Resource;

// The count shared by every handle of one resource. `orphaned` is set when the manager
// goes while handles remain: their release then touches nothing but this count.
struct RefCounter {
  int count = 0;
  bool orphaned = false;
};

// A counted handle to a resource. The last counted handle to go destroys the resource; an
// uncounted handle (the renderer's built-in shaders) never does.
class ResourcePtr {
 public:
  ResourcePtr() = default;
  ResourcePtr(const ResourcePtr& other);
  ResourcePtr(ResourcePtr&& other) noexcept;
  ResourcePtr& operator=(const ResourcePtr& other);
  ResourcePtr& operator=(ResourcePtr&& other) noexcept;
  ~ResourcePtr() { Release(); }

  // Drops this reference and empties the handle; the last counted one destroys the
  // resource and returns what its Destroy returned.
  QSResultEnum Release();
  // Points at `resource` without counting, releasing what the handle held.
  void SetUncounted(Resource* resource);

  Resource* Get() const { return mResource; }
  // The resource as the type it was got as.
  template <class T>
  T* As() const {
    return static_cast<T*>(mResource);
  }
  Resource* operator->() const { return mResource; }
  explicit operator bool() const { return mResource != nullptr; }
  // Handles sharing the count; 0 for an empty or uncounted handle.
  int GetCount() const { return mCounter ? mCounter->count : 0; }

 private:
  friend class ResourceManager;
  // Takes over one count that the caller has already added.
  ResourcePtr(Resource* resource, RefCounter* counter) : mResource(resource), mCounter(counter) {}

  Resource* mResource = nullptr;
  RefCounter* mCounter = nullptr;  // null when empty or uncounted
};

}  // namespace resource
