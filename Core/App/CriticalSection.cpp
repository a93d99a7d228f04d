/*
 * One process-wide lock, constructed on the first call.
 */
#include "Core/App/CriticalSection.h"

namespace app {

CriticalSection& GlobalCriticalSection() {
  static CriticalSection lock;
  return lock;
}

}  // namespace app
