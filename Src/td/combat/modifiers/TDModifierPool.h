#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Src/td/combat/modifiers/TDModifier.h"

// The storage of finished modifiers, kept for the next of the same type: a wave's hits make
// and drop several every second. What it makes is an ordinary heap object, so a list that
// deletes a modifier instead of handing it back stays correct.
class TDModifierPool {
 public:
  TDModifierPool() = default;
  ~TDModifierPool();
  TDModifierPool(const TDModifierPool&) = delete;
  TDModifierPool& operator=(const TDModifierPool&) = delete;

  // A new T, built in the storage of a finished one when there is one.
  template <class T, class... Args>
  std::unique_ptr<T> make(Args&&... args);
  // A finished modifier is destroyed now; its storage waits for the next of its type when
  // this pool has made that type before (and keeps fewer than kMaxSpare of it).
  void recycle(std::unique_ptr<TDModifier> modifier);
  // Kept blocks of that type, for tests.
  template <class T>
  std::size_t spares() const;

  static constexpr std::size_t kMaxSpare = 1024;

 private:
  struct Spares {
    std::type_index type;
    std::vector<void*> blocks;  // destroyed objects' storage
  };
  Spares& sparesOf(const std::type_info& type);
  const Spares* find(const std::type_info& type) const;

  std::vector<Spares> mSpares;
};

template <class T, class... Args>
std::unique_ptr<T> TDModifierPool::make(Args&&... args) {
  static_assert(std::is_base_of_v<TDModifier, T>);
  Spares& spares = sparesOf(typeid(T));
  if (spares.blocks.empty()) return std::make_unique<T>(std::forward<Args>(args)...);
  void* block = spares.blocks.back();
  spares.blocks.pop_back();
  try {
    return std::unique_ptr<T>(::new (block) T(std::forward<Args>(args)...));
  } catch (...) {
    spares.blocks.push_back(block);
    throw;
  }
}

template <class T>
std::size_t TDModifierPool::spares() const {
  const Spares* spares = find(typeid(T));
  return spares ? spares->blocks.size() : 0;
}
