#pragma once

#include <concepts>

#include "Core/Base/SingletoneBase.h"

namespace base {

// One instance of T, created on first lookup. T may supply a static CreateSingletone()
// to decide what is created (e.g. a derived class); otherwise T is default-constructed.
template <class T>
class Singletone : public SingletoneBase {
 public:
  static T* Instance() {
    if (!sInstance) {
      if constexpr (requires { { T::CreateSingletone() } -> std::convertible_to<T*>; }) {
        sInstance = T::CreateSingletone();
      } else {
        sInstance = new T;  // owned by the registry from its construction on
      }
    }
    return sInstance;
  }

  // The instance, without creating one.
  static T* Existing() { return sInstance; }

 protected:
  Singletone() = default;
  // Clears the lookup so that a later use creates a fresh instance instead of reaching
  // freed memory.
  ~Singletone() override {
    if (sInstance && static_cast<Singletone*>(sInstance) == this) sInstance = nullptr;
  }

 private:
  static inline T* sInstance = nullptr;
};

}  // namespace base
