#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/File/ImageContainer.h"
#include "Core/File/PsdFileLayer.h"

namespace psd {
struct Context;
}

namespace file {

// A Photoshop document read whole: each layer outside the group markers becomes an entry
// named by its enclosing groups and its name ("ui/ok"), with the layer's decoded 32-bit
// pixels. The bottom layer (the background) is never an entry. Layers named with "|box"
// or "|center" mark places, not images: "|center" keeps only the centre point.
class PsdFile : public ImageContainer {
 public:
  // Reads the loose file `path` (the reader opens it itself, so a path inside a pack is
  // not read). A document that fails to load gives an empty container, with a log line.
  PsdFile(std::wstring path, FileContainer& container);
  ~PsdFile() override;

  // A memory stream with a copy of the layer's pixels (width × height 0xAARRGGBB values,
  // rows top to bottom); null when no entry has that name or the layer has no pixels.
  std::unique_ptr<base::Stream> OpenStream(const std::wstring& name) override;

  // Full path the name itself; `index` receives the position of the empty extension.
  std::unique_ptr<ImageFileInfo> GetImageInfo(const std::wstring& name, ExtensionList extensions = {},
                                              int* index = nullptr) override;
  const base::ImageInfo* FindImage(const std::wstring& name) override;
  // The list can hold an entry more than once (repeated names), so it may be longer than
  // GetImageCount, which counts distinct entries.
  const base::ImageInfo* GetImage(int index) override;
  int GetImageCount() override;
  // A document has no folders nor files beside it: empty lists and false.
  QSResultEnum FindFiles(const std::wstring& folder, bool recursive, std::vector<std::wstring>& list,
                         bool relativeNames) override;
  QSResultEnum FindFolders(const std::wstring& folder, std::vector<std::wstring>& list, bool relativeNames) override;
  bool HasImage(const std::wstring& name) override;
  bool HasImageFile(const std::wstring& name) override;
  bool IsFolder(const std::wstring& name) override;

 private:
  void TakeLayers();

  std::unique_ptr<psd::Context> mContext;  // owns the records the layers point at
  std::map<std::wstring, PsdFileLayer, base::Utf16Less> mLayers;
  std::vector<const PsdFileLayer*> mList;  // in the order taken, top of the document first
};

}  // namespace file
