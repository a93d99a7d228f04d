#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Result.h"
#include "Core/File/Container.h"

namespace file {

class Archiver;
class ImageContainer;

// A container with folders and the mount rule: a path that begins with a mounted prefix
// (the file manager's mount table) whose pack file this container holds is looked up in
// that pack and nowhere else, even when the pack lacks the file or is damaged.
class FileContainer : public Container {
 public:
  explicit FileContainer(bool isArchive = false);
  ~FileContainer() override;

  std::unique_ptr<FileInfo> Open(const std::wstring& path, ExtensionList extensions = {},
                                 int* index = nullptr) override;

  // Files under `folder` ('/'-normalised), sorted; names relative to the folder or with
  // the folder's path in front. A missing folder gives an empty list and QS_OK.
  QSResultEnum FindFiles(const std::wstring& folder, bool recursive, std::vector<std::wstring>& list,
                         bool relativeNames);
  // Direct sub-folders of `folder`, sorted, without a trailing '/'.
  QSResultEnum FindFolders(const std::wstring& folder, std::vector<std::wstring>& list, bool relativeNames);
  bool Exists(const std::wstring& path, ExtensionList extensions = {}, int* index = nullptr);
  bool IsDirectory(const std::wstring& path);

  // The pack that holds `path` and the path inside it; null when no mount applies. Mounts
  // apply to loose files only: inside a pack, an entry is never taken for a pack.
  Archiver* FindArchive(const std::wstring& path, std::wstring& rest);
  // Drops the cached archiver of a pack file, so that the next lookup reads the file anew.
  // What the archiver handed out stays usable and keeps the old file open.
  void ReleaseArchive(const std::wstring& packFile);
  // The layered image at `path` (a document or an exported layer folder); null when there
  // is none.
  std::unique_ptr<ImageContainer> OpenImageContainer(const std::wstring& path);

  bool IsArchive() const { return mIsArchive; }

  // This container's own listing and tests, without the mount rule. `root` is put in front
  // of names when they are not relative; `base` is the folder listed and `relativePart` the
  // path below it reached so far.
  virtual QSResultEnum EnumerateFiles(const std::wstring& root, const std::wstring& base,
                                      const std::wstring& relativePart, bool recursive,
                                      std::vector<std::wstring>& list, bool relativeNames) = 0;
  virtual QSResultEnum EnumerateFolders(const std::wstring& root, const std::wstring& base,
                                        const std::wstring& relativePart, std::vector<std::wstring>& list,
                                        bool relativeNames) = 0;
  virtual bool NativeExists(const std::wstring& path, ExtensionList extensions, int* index) = 0;
  virtual bool NativeIsDirectory(const std::wstring& path) = 0;

 private:
  bool mIsArchive;
  std::map<std::wstring, std::shared_ptr<Archiver>> mPackCache;
};

}  // namespace file
