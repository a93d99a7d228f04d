/*
 * Serves loose files through the platform layer: each wide path goes through base::NativePath
 * before a platform call, and entry names come back as UTF-8 and are widened. Listings gather
 * names relative to the listed folder, sort them by UTF-16 units and only then put the root in
 * front, so full and relative names come out in the same order. Existence tests count only regular
 * files, and directories are tested apart.
 */
#include "Core/File/FileManagerWin32.h"

#include <algorithm>

#include "Core/Base/Encoding.h"
#include "Core/Base/FileStream.h"
#include "Core/Base/Path.h"
#include "Platform/System/Directory.h"

namespace file {
namespace {

// Lists one folder of the operating system; a folder that cannot be read lists as empty.
std::vector<platform::DirectoryEntry> List(const std::wstring& folder) {
  std::vector<platform::DirectoryEntry> entries;
  platform::ListDirectory(base::NativePath(folder), entries);
  return entries;
}

// The files below base + relativePart, named relative to `base`, in no particular order.
void CollectFiles(const std::wstring& base, const std::wstring& relativePart, bool recursive,
                  std::vector<std::wstring>& names) {
  for (const platform::DirectoryEntry& entry : List(base + relativePart)) {
    // relativePart is empty or ends in '/', so the entry name is added as it is: "ui/" and "b.png"
    // give "ui/b.png".
    std::wstring name = relativePart + base::ToWide(entry.name, base::EncodingUtf8);
    if (entry.isDirectory) {
      // Linked folders are not followed: a link back up the tree would never end.
      if (recursive && !entry.isSymlink) CollectFiles(base, name + L"/", recursive, names);
    } else {
      // Only non-directories are added, so folders, even empty ones, never show up in file lists.
      names.push_back(std::move(name));
    }
  }
}

}  // namespace

std::unique_ptr<base::Stream> FileManagerWin32::OpenStream(const std::wstring& fullPath) {
  auto stream = std::make_unique<base::FileStream>();
  // Opens read-only and only an existing file; on failure the stream is dropped and null is
  // returned.
  if (stream->Open(fullPath, kAccessRead, kOpenExisting) != QS_OK) return nullptr;
  return stream;
}

QSResultEnum FileManagerWin32::EnumerateFiles(const std::wstring& root, const std::wstring& base,
                                              const std::wstring& relativePart, bool recursive,
                                              std::vector<std::wstring>& list, bool relativeNames) {
  std::vector<std::wstring> names;
  CollectFiles(base, relativePart, recursive, names);
  // Packs list full names in UTF-16 order; loose files list the same way, so that the same
  // data gives the same order from either ("ui-x.txt" before "ui/b.png").
  std::sort(names.begin(), names.end(), base::Utf16Less());
  // Appends to what the list already holds; nothing is cleared.
  list.reserve(list.size() + names.size());
  // With relativeNames false, root "td/" and name "ui/b.png" give "td/ui/b.png".
  for (std::wstring& name : names) list.push_back(relativeNames ? std::move(name) : root + name);
  return QS_OK;
}

QSResultEnum FileManagerWin32::EnumerateFolders(const std::wstring& root, const std::wstring& base,
                                                const std::wstring& relativePart, std::vector<std::wstring>& list,
                                                bool relativeNames) {
  std::vector<std::wstring> names;
  // Only direct entries of the folder are listed, and each is added without a trailing '/'.
  for (const platform::DirectoryEntry& entry : List(base + relativePart)) {
    if (entry.isDirectory) names.push_back(relativePart + base::ToWide(entry.name, base::EncodingUtf8));
  }
  std::sort(names.begin(), names.end(), base::Utf16Less());
  list.reserve(list.size() + names.size());
  for (std::wstring& name : names) list.push_back(relativeNames ? std::move(name) : root + name);
  return QS_OK;
}

bool FileManagerWin32::NativeExists(const std::wstring& path, ExtensionList extensions, int* index) {
  // With no extensions only the bare path is tested, and index is left untouched.
  if (extensions.empty()) return platform::GetPathType(base::NativePath(path)) == platform::PathType::File;
  // Extensions are tried in list order and the first that names a file wins: with {".psd", ""} and
  // "a", "a.psd" is tested before "a", and *index is 1 when only "a" exists.
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    if (platform::GetPathType(base::NativePath(path + std::wstring(extensions[i]))) == platform::PathType::File) {
      if (index) *index = static_cast<int>(i);
      return true;
    }
  }
  // When nothing matches, index keeps its old value.
  return false;
}

bool FileManagerWin32::NativeIsDirectory(const std::wstring& path) {
  return platform::GetPathType(base::NativePath(path)) == platform::PathType::Directory;
}

QSResultEnum FileManagerWin32::ChangeDirectory(const std::wstring& path) {
  // Every relative path here resolves against the current directory, so this affects all later
  // lookups.
  return platform::ChangeDirectory(base::NativePath(path)) ? QS_OK : QS_FAIL;
}

QSResultEnum FileManagerWin32::RemoveFile(const std::wstring& path) {
  return platform::RemoveFile(base::NativePath(path)) ? QS_OK : QS_FAIL;
}

QSResultEnum FileManagerWin32::MakeDirectory(const std::wstring& path) {
  return platform::MakeDirectory(base::NativePath(path)) ? QS_OK : QS_FAIL;
}

QSResultEnum FileManagerWin32::RenameFile(const std::wstring& from, const std::wstring& to) {
  return platform::RenameFile(base::NativePath(from), base::NativePath(to)) ? QS_OK : QS_FAIL;
}

}  // namespace file
