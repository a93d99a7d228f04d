#pragma once
// The operating system's files, with paths relative to the current directory. Stands on
// the platform's files and directories (UTF-8 paths).

#include "Core/File/FileContainer.h"

namespace file {

class FileManagerWin32 : public FileContainer {
 public:
  FileManagerWin32() : FileContainer(false) {}

  std::unique_ptr<base::Stream> OpenStream(const std::wstring& fullPath) override;
  std::wstring GetRootPath() override { return {}; }

  QSResultEnum EnumerateFiles(const std::wstring& root, const std::wstring& base, const std::wstring& relativePart,
                              bool recursive, std::vector<std::wstring>& list, bool relativeNames) override;
  QSResultEnum EnumerateFolders(const std::wstring& root, const std::wstring& base, const std::wstring& relativePart,
                                std::vector<std::wstring>& list, bool relativeNames) override;
  // A file (not a directory) at path + one of the extensions.
  bool NativeExists(const std::wstring& path, ExtensionList extensions, int* index) override;
  bool NativeIsDirectory(const std::wstring& path) override;

  // Each QS_OK on success, QS_FAIL on failure.
  QSResultEnum ChangeDirectory(const std::wstring& path);
  QSResultEnum RemoveFile(const std::wstring& path);
  QSResultEnum MakeDirectory(const std::wstring& path);
  // Replaces `to` atomically when it exists.
  QSResultEnum RenameFile(const std::wstring& from, const std::wstring& to);
};

}  // namespace file
