#pragma once

#include <string>

#include "Core/Base/Result.h"

namespace file {

// Writes the pack `packFile` from every loose file under `prefix` (both relative to the
// current directory), entries named relative to the prefix. The pack is written beside the
// old one and renamed over it only when complete, so a failure leaves the old pack as it
// was. Once the new pack is in place, the file manager's lookups read it; streams and files
// handed out from the old one keep reading the old one. QS_FAIL, with a log line, when a
// source cannot be read whole, the pack cannot be written, or the data would pass the
// format's 4 GiB limit.
QSResultEnum WritePack(const std::wstring& prefix, const std::wstring& packFile);

}  // namespace file
