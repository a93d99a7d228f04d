#include "Core/File/PackWriter.h"

#include <vector>

#include "Core/Base/FileStream.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/File/Archive.h"
#include "Core/File/FileManager.h"
#include "Core/File/ReplaceFile.h"

namespace file {
namespace {

QSResultEnum Fail(const wchar_t* what, const std::wstring& path) {
  QS_LOG(L"%s(0): %s\n") << path << std::wstring(what);
  return QS_FAIL;
}

// Copies the whole pack into `out`: the directory, then each file, exactly its recorded size.
QSResultEnum WriteContents(base::FileStream& out, const ArchiveIndex& index, const std::wstring& folder) {
  if (index.Write(out) != QS_OK) return QS_FAIL;
  for (const auto& [name, entry] : index.GetEntries()) {
    base::FileStream source;
    if (source.Open(folder + name, kAccessRead, kOpenExisting) != QS_OK) return Fail(L"cannot open", folder + name);
    // A file that changed size since it was measured would shift every later offset.
    if (source.GetHandle().GetSize() != entry.size) return Fail(L"changed while packing", folder + name);
    if (out.CopyFrom(source, entry.size) != QS_OK) return Fail(L"cannot copy", folder + name);
  }
  return QS_OK;
}

}  // namespace

QSResultEnum WritePack(const std::wstring& prefix, const std::wstring& packFile) {
  FileManager& files = *FileManager::Instance();
  const std::wstring folder = base::NormalizeDirectory(prefix);

  // The loose files themselves: an existing pack would hide them from the usual listing.
  std::vector<std::wstring> names;
  files.EnumerateFiles(folder, folder, L"", true, names, true);

  ArchiveIndex index;
  for (const std::wstring& name : names) {
    base::FileStream source;
    if (source.Open(folder + name, kAccessRead, kOpenExisting) != QS_OK) return Fail(L"cannot open", folder + name);
    const std::uint64_t size = source.GetHandle().GetSize();
    if (size > UINT32_MAX) return Fail(L"too large for a pack", folder + name);
    index.GetEntries()[name] = ArchiveEntry{static_cast<std::uint32_t>(size), 0, 0, 0};
  }
  std::uint64_t position = index.GetByteSize();
  for (auto& [name, entry] : index.GetEntries()) {
    if (position + entry.size > UINT32_MAX) return Fail(L"the pack would pass 4 GiB", packFile);
    entry.offset = static_cast<std::uint32_t>(position);
    position += entry.size;
  }

  const QSResultEnum result =
      ReplaceFile(packFile, L"the pack", [&](base::FileStream& out) { return WriteContents(out, index, folder); });
  // Lookups from now on open the new pack; streams and files handed out from the old one
  // keep reading the old one.
  if (result == QS_OK) files.ReleaseArchive(packFile);
  return result;
}

}  // namespace file
