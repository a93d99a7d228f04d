#include "Core/File/FileManagerWin32.h"

#include "Core/Base/Encoding.h"
#include "Core/Base/FileStream.h"
#include "Platform/System/Directory.h"

namespace file {
namespace {

std::string Native(const std::wstring& path) { return base::ToNarrow(path, base::EncodingUtf8); }

// Lists one folder of the operating system; a folder that cannot be read lists as empty.
std::vector<platform::DirectoryEntry> List(const std::wstring& folder) {
  std::vector<platform::DirectoryEntry> entries;
  platform::ListDirectory(Native(folder), entries);
  return entries;
}

}  // namespace

std::unique_ptr<base::Stream> FileManagerWin32::OpenStream(const std::wstring& fullPath) {
  auto stream = std::make_unique<base::FileStream>();
  if (stream->Open(fullPath, kAccessRead, kOpenExisting) != QS_OK) return nullptr;
  return stream;
}

QSResultEnum FileManagerWin32::EnumerateFiles(const std::wstring& root, const std::wstring& base,
                                              const std::wstring& relativePart, bool recursive,
                                              std::vector<std::wstring>& list, bool relativeNames) {
  for (const platform::DirectoryEntry& entry : List(base + relativePart)) {
    const std::wstring name = relativePart + base::ToWide(entry.name, base::EncodingUtf8);
    if (entry.isDirectory) {
      // Linked folders are not followed: a link back up the tree would never end.
      if (recursive && !entry.isSymlink) EnumerateFiles(root, base, name + L"/", recursive, list, relativeNames);
    } else {
      list.push_back(relativeNames ? name : root + name);
    }
  }
  return QS_OK;
}

QSResultEnum FileManagerWin32::EnumerateFolders(const std::wstring& root, const std::wstring& base,
                                                const std::wstring& relativePart, std::vector<std::wstring>& list,
                                                bool relativeNames) {
  for (const platform::DirectoryEntry& entry : List(base + relativePart)) {
    if (!entry.isDirectory) continue;
    const std::wstring name = relativePart + base::ToWide(entry.name, base::EncodingUtf8);
    list.push_back(relativeNames ? name : root + name);
  }
  return QS_OK;
}

bool FileManagerWin32::NativeExists(const std::wstring& path, ExtensionList extensions, int* index) {
  if (extensions.empty()) return platform::GetPathType(Native(path)) == platform::PathType::File;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    if (platform::GetPathType(Native(path + std::wstring(extensions[i]))) == platform::PathType::File) {
      if (index) *index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool FileManagerWin32::NativeIsDirectory(const std::wstring& path) {
  return platform::GetPathType(Native(path)) == platform::PathType::Directory;
}

QSResultEnum FileManagerWin32::ChangeDirectory(const std::wstring& path) {
  return platform::ChangeDirectory(Native(path)) ? QS_OK : QS_FAIL;
}

QSResultEnum FileManagerWin32::RemoveFile(const std::wstring& path) {
  return platform::RemoveFile(Native(path)) ? QS_OK : QS_FAIL;
}

QSResultEnum FileManagerWin32::MakeDirectory(const std::wstring& path) {
  return platform::MakeDirectory(Native(path)) ? QS_OK : QS_FAIL;
}

QSResultEnum FileManagerWin32::RenameFile(const std::wstring& from, const std::wstring& to) {
  return platform::RenameFile(Native(from), Native(to)) ? QS_OK : QS_FAIL;
}

}  // namespace file
