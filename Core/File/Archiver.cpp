/*
 * Serves a pack file as a container. The constructor opens the pack, reads its directory through a
 * read-ahead buffer and drops entries whose bytes lie outside the file. Opening a name then gives
 * a window stream onto the pack stream. Listing, existence and folder queries are answered from
 * the sorted directory alone.
 */
#include "Core/File/Archiver.h"

#include <set>

#include "Core/Base/FrameStream.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/ReadAheadStream.h"

namespace file {

Archiver::Archiver(std::wstring prefix, std::wstring packFile, Container& parent)
    : FileContainer(true), mPrefix(std::move(prefix)), mRootPath(parent.GetRootPath() + mPrefix) {
  if (mStream->Open(packFile, kAccessRead, kOpenExisting) != QS_OK) {
    QS_LOG(L"%s(0): cannot open the pack\n") << packFile;
    // With the pack unopened, the index stays empty and every later lookup finds nothing.
    return;
  }
  // The directory is thousands of small fields: read through blocks, not a call per field.
  base::ReadAheadStream directory(*mStream);
  if (mIndex.Read(directory) != QS_OK) {
    QS_LOG(L"%s(0): damaged pack directory, %d entries usable\n") << packFile << mIndex.GetEntries().size();
  }
  // Entries whose bytes lie outside the file are unusable: drop them rather than hand out
  // windows onto data that is not there.
  const std::uint64_t fileSize = mStream->GetHandle().GetSize();
  auto& entries = mIndex.GetEntries();
  for (auto it = entries.begin(); it != entries.end();) {
    // Summed in 64 bits so offset + size cannot wrap: offset 0xFFFFFFF0 with size 0x20 is caught
    // instead of wrapping to 0x10.
    if (std::uint64_t{it->second.offset} + it->second.size > fileSize) {
      QS_LOG(L"%s(0): entry %s lies outside the pack\n") << packFile << it->first;
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
}

std::unique_ptr<base::Stream> Archiver::OpenStream(const std::wstring& name) {
  const ArchiveEntry* entry = mIndex.Find(name);
  if (!entry) return nullptr;
  // The window covers the entry's offset and size, which the constructor checked against the file.
  return std::make_unique<base::FrameStream>(std::shared_ptr<base::Stream>(mStream), entry->offset, entry->size);
}

QSResultEnum Archiver::EnumerateFiles(const std::wstring& root, const std::wstring& base, const std::wstring&,
                                      bool recursive, std::vector<std::wstring>& list, bool relativeNames) {
  const auto& entries = mIndex.GetEntries();
  // In the directory's lexicographic order, the names starting with base follow lower_bound(base)
  // in one run, so the scan stops at the first name without that prefix.
  for (auto it = entries.lower_bound(base); it != entries.end() && it->first.starts_with(base); ++it) {
    std::wstring rest = it->first.substr(base.size());
    // A non-recursive listing keeps only names with no further '/' after base.
    if (!recursive && rest.find(L'/') != std::wstring::npos) continue;
    list.push_back(relativeNames ? std::move(rest) : root + rest);
  }
  return QS_OK;
}

QSResultEnum Archiver::EnumerateFolders(const std::wstring& root, const std::wstring& base, const std::wstring&,
                                        std::vector<std::wstring>& list, bool relativeNames) {
  std::set<std::wstring, base::Utf16Less> folders;
  const auto& entries = mIndex.GetEntries();
  for (auto it = entries.lower_bound(base); it != entries.end() && it->first.starts_with(base); ++it) {
    const std::size_t slash = it->first.find(L'/', base.size());
    // The text between base and the next '/' is a folder name; the set removes the repeats that
    // come from its many files.
    if (slash != std::wstring::npos) folders.insert(it->first.substr(base.size(), slash - base.size()));
  }
  for (const std::wstring& folder : folders) list.push_back(relativeNames ? folder : root + folder);
  return QS_OK;
}

bool Archiver::NativeExists(const std::wstring& name, ExtensionList extensions, int* index) {
  if (extensions.empty()) return mIndex.Find(name) != nullptr;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    if (mIndex.Find(name + std::wstring(extensions[i]))) {
      if (index) *index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool Archiver::NativeIsDirectory(const std::wstring& name) {
  const std::wstring folder = name + L"/";
  const auto& entries = mIndex.GetEntries();
  auto it = entries.lower_bound(folder);
  // A folder exists only through its files: true when some entry name begins with name followed by
  // '/'.
  return it != entries.end() && it->first.starts_with(folder);
}

}  // namespace file
