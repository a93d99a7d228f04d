#pragma once
// Reference-counted device objects and the handle that owns one reference.

#include <cstdint>
#include <utility>

namespace gpu {

// An object lives while references to it are held; the last Release ends it.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Both return the new count.
  virtual std::uint32_t AddRef();
  virtual std::uint32_t Release();
  virtual std::uint32_t RefCount() const { return mRefs; }

 protected:
  Object() = default;  // starts with the one reference its creator hands out
  virtual ~Object() = default;
  // Called when the count reaches 0; deletes the object unless an owner keeps it.
  virtual void OnFinalRelease();

 private:
  std::uint32_t mRefs = 1;
};

// Holds one reference. Adopt takes over a reference the caller already owns.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Adds a reference of its own.
  explicit Ref(T* object) : mObject(object) {
    if (mObject) mObject->AddRef();
  }
  static Ref Adopt(T* object) {
    Ref ref;
    ref.mObject = object;
    return ref;
  }
  Ref(const Ref& other) : Ref(other.mObject) {}
  Ref(Ref&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
  template <class U>
  Ref(Ref<U>&& other) noexcept : mObject(other.Detach()) {}
  ~Ref() { Reset(); }
  Ref& operator=(const Ref& other) {
    Ref(other).Swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    Ref(std::move(other)).Swap(*this);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  void Reset() {
    if (T* object = std::exchange(mObject, nullptr)) object->Release();
  }
  // Gives up the reference without releasing it.
  T* Detach() { return std::exchange(mObject, nullptr); }
  void Swap(Ref& other) noexcept { std::swap(mObject, other.mObject); }

  T* Get() const { return mObject; }
  T* operator->() const { return mObject; }
  T& operator*() const { return *mObject; }
  explicit operator bool() const { return mObject != nullptr; }
  bool operator==(std::nullptr_t) const { return mObject == nullptr; }

 private:
  T* mObject = nullptr;
};

}  // namespace gpu
