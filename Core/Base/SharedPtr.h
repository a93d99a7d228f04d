#pragma once
// A counted handle: every copy shares one heap counter, and the object is deleted when the
// last holder lets go. One thread only, like the rest of the engine.

#include <utility>

namespace base {

template <class T>
class SharedPtr {
 public:
  SharedPtr() = default;
  // Takes ownership of a newly made object (null leaves the handle empty).
  explicit SharedPtr(T* object) { Adopt(object); }
  SharedPtr(const SharedPtr& other) : mObject(other.mObject), mCount(other.mCount) {
    if (mCount) ++*mCount;
  }
  SharedPtr(SharedPtr&& other) noexcept
      : mObject(std::exchange(other.mObject, nullptr)), mCount(std::exchange(other.mCount, nullptr)) {}
  SharedPtr& operator=(const SharedPtr& other) {
    if (this != &other) {
      SharedPtr copy(other);
      Swap(copy);
    }
    return *this;
  }
  SharedPtr& operator=(SharedPtr&& other) noexcept {
    if (this != &other) {
      SharedPtr taken(std::move(other));
      Swap(taken);
    }
    return *this;
  }
  ~SharedPtr() { Release(); }

  // Lets go of what the handle holds, then takes ownership of `object` with a counter of
  // its own. Passing the object the handle already holds changes nothing: releasing first
  // would free it, and the handle would keep a freed object.
  void Reset(T* object = nullptr) {
    if (object != nullptr && object == mObject) return;
    Release();
    Adopt(object);
  }

  T* Get() const { return mObject; }
  T* operator->() const { return mObject; }
  T& operator*() const { return *mObject; }
  explicit operator bool() const { return mObject != nullptr; }
  // Holders of the object; 0 for an empty handle.
  int UseCount() const { return mCount ? *mCount : 0; }

  void Swap(SharedPtr& other) noexcept {
    std::swap(mObject, other.mObject);
    std::swap(mCount, other.mCount);
  }

 private:
  void Adopt(T* object) {
    if (!object) return;
    mCount = new int(1);
    mObject = object;
  }
  void Release() {
    T* object = std::exchange(mObject, nullptr);
    int* count = std::exchange(mCount, nullptr);
    if (!count) return;
    if (--*count <= 0) {
      delete object;
      delete count;
    }
  }

  T* mObject = nullptr;
  int* mCount = nullptr;
};

}  // namespace base
