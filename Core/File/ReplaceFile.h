#pragma once
// Files whose old content must survive a failed or interrupted write (the player's
// progress, the packs).

#include <functional>
#include <string>

#include "Core/Base/Result.h"

namespace base {
class FileStream;
}

namespace file {

// `write` fills path + ".tmp", which is then synced and renamed over `path`: a crash at any
// point leaves the old file or the new one, never a part. On failure (of `write` too) the
// temporary is removed, the old file stays, and a line naming `what` ("the profiles") is
// logged.
QSResultEnum ReplaceFile(const std::wstring& path, const std::wstring& what,
                         const std::function<QSResultEnum(base::FileStream& out)>& write);

}  // namespace file
