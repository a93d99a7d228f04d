#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/ImageInfo.h"
#include "Core/File/ImageContainer.h"

namespace file {

// A folder of exported layer images indexed by "layers.xml":
//   <Layers>
//     <Layer name="button/big_ok/normal" x="10" y="20" width="64" height="32" opacity="255"
//            ind="3" [atlas="atlas.png" tu1=".." tv1=".." tu2=".." tv2=".."]/>
//   </Layers>
// Entries are files of the folder (name plus an image extension) or rectangles of a shared
// atlas texture, whose v axis points up. Without a readable, well-formed index the folder
// is empty.
class PsdFolder : public ImageContainer {
 public:
  PsdFolder(std::wstring path, FileContainer& container);
  ~PsdFolder() override;

  // The file container's stream of path + "/" + name.
  std::unique_ptr<base::Stream> OpenStream(const std::wstring& name) override;

  // Without extensions, and for atlas entries, the name itself; otherwise the first
  // extension that finds the entry's file (null when none does).
  std::unique_ptr<ImageFileInfo> GetImageInfo(const std::wstring& name, ExtensionList extensions = {},
                                              int* index = nullptr) override;
  const base::ImageInfo* FindImage(const std::wstring& name) override;
  // In file order; a repeated name refers to its first entry again.
  const base::ImageInfo* GetImage(int index) override;
  int GetImageCount() override;
  // Entry names in file order under `folder` (lower-cased). Relative names drop the folder.
  QSResultEnum FindFiles(const std::wstring& folder, bool recursive, std::vector<std::wstring>& list,
                         bool relativeNames) override;
  // The first-level sub-folders of `folder` (lower-cased), each once, ascending. The names
  // are always relative to the folder: the window layouts read the bare group names of
  // "button" without asking for relative names.
  QSResultEnum FindFolders(const std::wstring& folder, std::vector<std::wstring>& list, bool relativeNames) override;
  // Looks the lower-cased name up; entries keep the case of the index, so an entry with
  // capitals is never found.
  bool HasImage(const std::wstring& name) override;
  // A file of that name with a texture extension lies in the folder.
  bool HasImageFile(const std::wstring& name) override;
  // The folder (lower-cased) holds sub-folders, as FindFolders lists them.
  bool IsFolder(const std::wstring& name) override;

 private:
  void ReadIndex();
  std::wstring FilePath(const std::wstring& name) const { return GetPath() + L"/" + name; }

  std::map<std::wstring, base::ImageInfo, base::Utf16Less> mImages;
  std::vector<const base::ImageInfo*> mList;  // file order
};

}  // namespace file
