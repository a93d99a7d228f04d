/*
 * Writes log entries as UTF-8 bytes to a file created or truncated at construction; if opening
 * failed, every Write returns without writing.
 */
#include "Core/Base/LogUtf8File.h"

#include "Core/Base/Encoding.h"
#include "Core/Base/Path.h"

namespace base {

LogUtf8File::LogUtf8File(const std::wstring& path) {
  mFile.Open(NativePath(path), platform::FileAccess::Write, platform::FileDisposition::CreateAlways);
}

void LogUtf8File::Write(const std::wstring& text) {
  if (!mFile.IsOpen()) return;
  const std::string bytes = ToNarrow(text, EncodingUtf8);
  mFile.Write(bytes.data(), bytes.size());
}

}  // namespace base
