#pragma once
// A log output that keeps every line written to it, for tests that check what was logged.

#include <string>
#include <vector>

#include "Core/Base/LogOutput.h"

namespace test {

class LogLines : public base::LogOutput {
 public:
  explicit LogLines(std::vector<std::wstring>& lines) : mLines(lines) {}
  void Write(const std::wstring& text) override { mLines.push_back(text); }

 private:
  std::vector<std::wstring>& mLines;
};

}  // namespace test
