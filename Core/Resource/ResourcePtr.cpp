#include "Core/Resource/ResourcePtr.h"

#include <utility>

#include "Core/Resource/Resource.h"

namespace resource {

ResourcePtr::ResourcePtr(const ResourcePtr& other) : mResource(other.mResource), mCounter(other.mCounter) {
  if (mCounter) ++mCounter->count;
}

ResourcePtr::ResourcePtr(ResourcePtr&& other) noexcept
    : mResource(std::exchange(other.mResource, nullptr)), mCounter(std::exchange(other.mCounter, nullptr)) {}

ResourcePtr& ResourcePtr::operator=(const ResourcePtr& other) {
  // Count the new reference before dropping the old one, so that assigning a handle to
  // itself (or to another handle of the same resource) never destroys the resource.
  ResourcePtr copy(other);
  *this = std::move(copy);
  return *this;
}

ResourcePtr& ResourcePtr::operator=(ResourcePtr&& other) noexcept {
  if (this != &other) {
    Release();
    mResource = std::exchange(other.mResource, nullptr);
    mCounter = std::exchange(other.mCounter, nullptr);
  }
  return *this;
}

QSResultEnum ResourcePtr::Release() {
  Resource* resource = std::exchange(mResource, nullptr);
  RefCounter* counter = std::exchange(mCounter, nullptr);
  if (!resource || !counter) return QS_OK;
  if (--counter->count > 0) return QS_OK;
  if (counter->orphaned) {
    // The manager has gone and logged the resource; the count was the last thing of it
    // that this handle shared.
    delete counter;
    return QS_OK;
  }
  return resource->Destroy();
}

void ResourcePtr::SetUncounted(Resource* resource) {
  Release();
  mResource = resource;
}

}  // namespace resource
