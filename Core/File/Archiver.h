#pragma once

#include <memory>
#include <string>

#include "Core/Base/FileStream.h"
#include "Core/File/Archive.h"
#include "Core/File/FileContainer.h"

namespace file {

// The inside of one pack archive, mounted for a path prefix. The pack file stays open for
// the archiver's lifetime; streams it hands out read from it and must not outlive it.
class Archiver : public FileContainer {
 public:
  // Opens the pack file (relative to the current directory) and reads its directory. A
  // missing or damaged pack leaves the index empty or partial, with a log line.
  Archiver(std::wstring prefix, std::wstring packFile, Container& parent);

  // A window onto the entry's bytes; null when the name is not an entry.
  std::unique_ptr<base::Stream> OpenStream(const std::wstring& name) override;
  std::wstring GetRootPath() override;

  // Entries under `base` (a folder with its trailing '/', or empty for all), in entry order.
  QSResultEnum EnumerateFiles(const std::wstring& root, const std::wstring& base, const std::wstring& relativePart,
                              bool recursive, std::vector<std::wstring>& list, bool relativeNames) override;
  QSResultEnum EnumerateFolders(const std::wstring& root, const std::wstring& base, const std::wstring& relativePart,
                                std::vector<std::wstring>& list, bool relativeNames) override;
  bool NativeExists(const std::wstring& name, ExtensionList extensions, int* index) override;
  // Some entry lies under name + "/".
  bool NativeIsDirectory(const std::wstring& name) override;

  const ArchiveIndex& GetIndex() const { return mIndex; }
  const std::wstring& GetPrefix() const { return mPrefix; }

 private:
  Container& mParent;
  std::wstring mPrefix;
  base::FileStream mStream;
  ArchiveIndex mIndex;
};

}  // namespace file
