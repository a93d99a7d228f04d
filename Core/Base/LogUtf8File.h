#pragma once

#include <string>

#include "Core/Base/LogOutput.h"
#include "Platform/System/File.h"

namespace base {

// A log file in UTF-8, truncated when opened. Each entry is handed to the system at once,
// so the file holds every entry up to a crash. Entries to a file that could not be opened
// are dropped.
class LogUtf8File : public LogOutput {
 public:
  explicit LogUtf8File(const std::wstring& path);
  void Write(const std::wstring& text) override;
  bool IsOpen() const { return mFile.IsOpen(); }

 private:
  platform::File mFile;
};

}  // namespace base
