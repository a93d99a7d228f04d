#pragma once

#include "Core/Base/LogOutput.h"

namespace base {

// The debugger's output: on Linux the process's standard error, through the System.
class LogDebugOutput : public LogOutput {
 public:
  void Write(const std::wstring& text) override;
};

}  // namespace base
