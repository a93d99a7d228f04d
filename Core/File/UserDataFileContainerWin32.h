#pragma once
// The per-user folder that holds everything the program writes (log, profiles). Paths are
// relative to its root and reach the operating system through the file manager.

#include <memory>
#include <string>
#include <vector>

#include "Core/File/FileContainer.h"

namespace file {

class UserDataFileContainerWin32 : public FileContainer {
 public:
  UserDataFileContainerWin32() : FileContainer(false) {}

  // Stores the root ('/'-normalised, one trailing '/') and creates it with every missing
  // parent. Always QS_OK: a folder that cannot be created is logged, and what is later
  // opened or written under it fails on its own.
  QSResultEnum SetRoot(const std::wstring& folder);

  // A read stream over root + path; null when it cannot be opened.
  std::unique_ptr<base::Stream> OpenStream(const std::wstring& fullPath) override;
  std::wstring GetRootPath() override { return mRoot; }

  // The file manager's listing of root + base + relativePart. Names that are not relative
  // carry the root in front, so they are native paths (`root` is not used).
  QSResultEnum EnumerateFiles(const std::wstring& root, const std::wstring& base, const std::wstring& relativePart,
                              bool recursive, std::vector<std::wstring>& list, bool relativeNames) override;
  QSResultEnum EnumerateFolders(const std::wstring& root, const std::wstring& base, const std::wstring& relativePart,
                                std::vector<std::wstring>& list, bool relativeNames) override;
  // The file manager's tests of root + path.
  bool NativeExists(const std::wstring& path, ExtensionList extensions, int* index) override;
  bool NativeIsDirectory(const std::wstring& path) override;

 private:
  std::wstring mRoot;
};

}  // namespace file
