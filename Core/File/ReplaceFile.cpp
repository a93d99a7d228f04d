/*
 * Writes a file through a sibling temporary so a failed write never touches the existing one. The
 * callback fills path + ".tmp", the stream is synced and closed, and only then is the temporary
 * renamed over the target. Any failure removes the temporary and returns QS_FAIL.
 */
#include "Core/File/ReplaceFile.h"

#include "Core/Base/FileStream.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Platform/System/Directory.h"

namespace file {

QSResultEnum ReplaceFile(const std::wstring& path, const std::wstring& what,
                         const std::function<QSResultEnum(base::FileStream& out)>& write) {
  const std::wstring temporary = path + L".tmp";
  bool written = false;
  {
    base::FileStream out;
    if (out.Open(temporary, kAccessWrite, kCreateAlways) == QS_OK) {
      written = write(out) == QS_OK;
      // The bytes must be on the device before the rename makes them the only copy.
      written = written && out.GetHandle().Sync();
      // Close runs even when writing or syncing failed, because it is evaluated before `written`,
      // so the handle is released before the temporary is removed.
      written = out.GetHandle().Close() == QS_OK && written;
    }
  }
  if (!written) {
    QS_LOG(L"%s(0): cannot write %s\n") << temporary << what;
    platform::RemoveFile(base::NativePath(temporary));
    return QS_FAIL;
  }
  if (!platform::RenameFile(base::NativePath(temporary), base::NativePath(path))) {
    QS_LOG(L"%s(0): cannot replace %s with %s\n") << path << what << temporary;
    platform::RemoveFile(base::NativePath(temporary));
    return QS_FAIL;
  }
  return QS_OK;
}

}  // namespace file
