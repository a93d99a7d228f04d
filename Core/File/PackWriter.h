#pragma once

#include <string>

#include "Core/Base/Result.h"

namespace file {

// Writes the pack `packFile` from every loose file under `prefix` (both relative to the
// current directory), entries named relative to the prefix. The pack is written beside the
// old one and renamed over it only when complete, so a failure leaves the old pack as it
// was. The file manager's cached archiver of the pack is closed first. QS_FAIL, with a log
// line, when a source cannot be read whole, the pack cannot be written, or the data would
// pass the format's 4 GiB limit.
QSResultEnum WritePack(const std::wstring& prefix, const std::wstring& packFile);

}  // namespace file
