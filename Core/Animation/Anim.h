#pragma once

#include "Core/Base/Result.h"

namespace animation {

// Something played from animation data at a given time.
class Anim {
 public:
  virtual ~Anim() = default;
  virtual QSResultEnum Update(float time) = 0;
};

}  // namespace animation
