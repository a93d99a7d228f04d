#pragma once

#include <string>

namespace base {

// Where finished log entries go.
class LogOutput {
 public:
  virtual ~LogOutput() = default;
  // Writes one finished entry. Never throws.
  virtual void Write(const std::wstring& text) = 0;
};

}  // namespace base
