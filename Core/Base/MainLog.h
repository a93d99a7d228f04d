#pragma once

#include "Core/Base/Log.h"
#include "Core/Base/Singletone.h"

namespace base {

// The system's one log, created on first use.
class MainLog : public Singletone<MainLog>, public Log {};

}  // namespace base
