#pragma once

#include <utility>
#include <vector>

namespace base {

class SingletoneBase;

// Owns every singleton and deletes them at shut-down: in creation order, except that each
// dependent is moved in front of what it depends on.
class SingletoneRegistry {
 public:
  static void Register(SingletoneBase* singleton);
  // Declares that `dependent` must be deleted before `dependency`.
  static void AddDependency(SingletoneBase* dependent, SingletoneBase* dependency);

  // Brings every singleton in front of what it depends on (pairwise swaps, pass after
  // pass). A dependency cycle is reported and the edge that closes it is ignored.
  static void Sort();
  // Deletes every singleton in sorted order, including those created while it runs, and
  // empties the registry, which can be used again afterwards.
  static void DestroyAll();

  // Registered singletons in their current order.
  static const std::vector<SingletoneBase*>& Singletones();

 private:
  SingletoneRegistry() = default;
  ~SingletoneRegistry();  // the process's exit-time fallback for DestroyAll
  static SingletoneRegistry& Get();

  std::vector<std::pair<SingletoneBase*, SingletoneBase*>> mPairs;
  std::vector<SingletoneBase*> mSingletones;
  bool mDestroying = false;
};

}  // namespace base
