/*
 * Gives the application its thread type: ThreadWin32, constructors included.
 */
#pragma once

#include "Core/App/Win32/ThreadWin32.h"

namespace app {

class Thread : public ThreadWin32 {
 public:
  using ThreadWin32::ThreadWin32;
};

}  // namespace app
