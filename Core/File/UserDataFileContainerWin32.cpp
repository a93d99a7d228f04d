/*
 * Resolves every path of the per-user folder by putting the stored root in front of it, then hands
 * the result to a file stream or to the file manager. SetRoot is meant to run first; until then
 * the root is empty and paths are taken as they are.
 */
#include "Core/File/UserDataFileContainerWin32.h"

#include "Core/Base/FileStream.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/File/FileManager.h"

namespace file {

QSResultEnum UserDataFileContainerWin32::SetRoot(const std::wstring& folder) {
  // The normalised root ends in one separator, which is what lets the plain concatenations below
  // join the root and a relative path.
  mRoot = base::NormalizeDirectory(folder);
  // Start-up goes on without the folder: the log and the profiles report their own failures.
  // An empty root is the current directory, which exists.
  if (!mRoot.empty() && base::EnsureDirectory(mRoot) != QS_OK) {
    QS_LOG(L"%s(0): cannot create the user-data folder\n") << mRoot;
  }
  return QS_OK;
}

std::unique_ptr<base::Stream> UserDataFileContainerWin32::OpenStream(const std::wstring& fullPath) {
  auto stream = std::make_unique<base::FileStream>();
  // A file that is missing or cannot be opened yields null rather than an unopened stream; the
  // stream only reads and never creates.
  if (stream->Open(mRoot + fullPath, kAccessRead, kOpenExisting) != QS_OK) return nullptr;
  return stream;
}

QSResultEnum UserDataFileContainerWin32::EnumerateFiles(const std::wstring& /*root*/, const std::wstring& base,
                                                        const std::wstring& relativePart, bool recursive,
                                                        std::vector<std::wstring>& list, bool relativeNames) {
  // base and relativePart are joined as given, so any separator between them has to come from the
  // caller.
  return FileManager::Instance()->FindFiles(mRoot + base + relativePart, recursive, list, relativeNames);
}

QSResultEnum UserDataFileContainerWin32::EnumerateFolders(const std::wstring& /*root*/, const std::wstring& base,
                                                          const std::wstring& relativePart,
                                                          std::vector<std::wstring>& list, bool relativeNames) {
  return FileManager::Instance()->FindFolders(mRoot + base + relativePart, list, relativeNames);
}

bool UserDataFileContainerWin32::NativeExists(const std::wstring& path, ExtensionList extensions, int* index) {
  // extensions and index go to the file manager unchanged; only the path gets the root in front.
  return FileManager::Instance()->Exists(mRoot + path, extensions, index);
}

bool UserDataFileContainerWin32::NativeIsDirectory(const std::wstring& path) {
  return FileManager::Instance()->IsDirectory(mRoot + path);
}

}  // namespace file
