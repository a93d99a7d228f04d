#pragma once

#include <vector>

#include "Core/Base/NoCopy.h"

namespace base {

// A process-wide service. Constructing one registers it with the SingletoneRegistry,
// which owns it from then on and deletes it at shut-down, dependents first.
class SingletoneBase : public NoCopy {
 public:
  SingletoneBase();
  virtual ~SingletoneBase() = default;

  // The singletons this one uses in its destructor; an override may create them. The
  // registry deletes this singleton before each of them.
  virtual std::vector<SingletoneBase*> GetDependencies();
};

}  // namespace base
