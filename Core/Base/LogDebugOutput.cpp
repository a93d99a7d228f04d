/*
 * Sends each entry, converted to UTF-8, to the current System's debug output.
 */
#include "Core/Base/LogDebugOutput.h"

#include "Core/Base/Encoding.h"
#include "Platform/System/System.h"

namespace base {

void LogDebugOutput::Write(const std::wstring& text) {
  platform::System::Current().DebugOutput(ToNarrow(text, EncodingUtf8));
}

}  // namespace base
