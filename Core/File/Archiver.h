#pragma once

#include <memory>
#include <string>

#include "Core/Base/FileStream.h"
#include "Core/File/Archive.h"
#include "Core/File/FileContainer.h"

namespace file {

// The inside of one pack archive, mounted for a path prefix. The pack file stays open as
// long as the archiver or a stream it handed out lives; files it hands out keep the
// archiver alive. It is always owned through a shared_ptr (the container's pack cache).
class Archiver : public FileContainer, public std::enable_shared_from_this<Archiver> {
 public:
  // Opens the pack file (relative to the current directory) and reads its directory. A
  // missing or damaged pack leaves the index empty or partial, with a log line.
  Archiver(std::wstring prefix, std::wstring packFile, Container& parent);

  // A window onto the entry's bytes, sharing the pack file; null when the name is not an
  // entry.
  std::unique_ptr<base::Stream> OpenStream(const std::wstring& name) override;
  // The parent container's root path and the prefix.
  std::wstring GetRootPath() override { return mRootPath; }
  std::shared_ptr<Container> KeepAlive() override { return weak_from_this().lock(); }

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
  std::wstring mPrefix;
  // Taken from the parent when made: the archiver may outlive it.
  std::wstring mRootPath;
  std::shared_ptr<base::FileStream> mStream = std::make_shared<base::FileStream>();
  ArchiveIndex mIndex;
};

}  // namespace file
