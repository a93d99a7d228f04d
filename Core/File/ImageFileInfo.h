#pragma once

#include <string>
#include <utility>

#include "Core/Base/ImageInfo.h"
#include "Core/File/FileInfo.h"

namespace file {

// One entry of a layered image, as Container::Open hands it out: the file to read the
// pixels from and a copy of the entry's description.
class ImageFileInfo : public FileInfo, public base::ImageInfo {
 public:
  ImageFileInfo(std::wstring name, std::wstring fullPath, Container& container, bool inArchive,
                const base::ImageInfo& image)
      : FileInfo(std::move(name), std::move(fullPath), container, inArchive), base::ImageInfo(image) {}
};

}  // namespace file
