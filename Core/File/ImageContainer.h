#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Result.h"
#include "Core/File/Container.h"

namespace base {
class ImageInfo;
}

namespace file {

class FileContainer;
class ImageFileInfo;

// A layered image (a document or an exported layer folder) read as named images: each
// entry has a rectangle, an opacity and pixels. Name lookups are exact and case-sensitive.
class ImageContainer : public Container {
 public:
  // `path` is the image's path in `container`, which must outlive this one unless it offers
  // a share in itself (Container::KeepAlive), which this one then holds.
  ImageContainer(std::wstring path, FileContainer& container);
  ~ImageContainer() override;

  // GetImageInfo as a FileInfo.
  std::unique_ptr<FileInfo> Open(const std::wstring& name, ExtensionList extensions = {},
                                 int* index = nullptr) override;
  // The file container's root path, this image's path and a '/'.
  std::wstring GetRootPath() override;

  // A new description of the entry with the file its pixels are read from; null when no
  // entry has that name (or, where the entry is a file, when no extension finds it).
  // `index` receives the position of the extension that applies.
  virtual std::unique_ptr<ImageFileInfo> GetImageInfo(const std::wstring& name, ExtensionList extensions = {},
                                                      int* index = nullptr) = 0;
  // The entry's description, owned by the container; null when no entry has that name.
  virtual const base::ImageInfo* FindImage(const std::wstring& name) = 0;
  // The entry at a position of the entry list; null outside it.
  virtual const base::ImageInfo* GetImage(int index) = 0;
  virtual int GetImageCount() = 0;
  // Entry names under a folder.
  virtual QSResultEnum FindFiles(const std::wstring& folder, bool recursive, std::vector<std::wstring>& list,
                                 bool relativeNames) = 0;
  // Sub-folder names under a folder.
  virtual QSResultEnum FindFolders(const std::wstring& folder, std::vector<std::wstring>& list,
                                   bool relativeNames) = 0;
  // The name, lower-cased, is an entry.
  virtual bool HasImage(const std::wstring& name) = 0;
  // An image file of that name lies beside the index.
  virtual bool HasImageFile(const std::wstring& name) = 0;
  virtual bool IsFolder(const std::wstring& name) = 0;

  const std::wstring& GetPath() const { return mPath; }
  FileContainer& GetFileContainer() const { return *mContainer; }

 private:
  std::wstring mPath;
  FileContainer* mContainer;  // not owned
  std::shared_ptr<Container> mKeepAlive;
};

}  // namespace file
