/*
 * Base of the layered images: Open passes the lookup to the subclass's GetImageInfo, and the root
 * path is built from the file container's, so the entries read as a folder under the image's path.
 */
#include "Core/File/ImageContainer.h"

#include <utility>

#include "Core/File/FileContainer.h"
#include "Core/File/ImageFileInfo.h"

namespace file {

ImageContainer::ImageContainer(std::wstring path, FileContainer& container)
    : mPath(std::move(path)), mContainer(&container), mKeepAlive(container.KeepAlive()) {}

ImageContainer::~ImageContainer() = default;

std::unique_ptr<FileInfo> ImageContainer::Open(const std::wstring& name, ExtensionList extensions, int* index) {
  return GetImageInfo(name, extensions, index);
}

// For example, root "" and path "art/a.psd" give "art/a.psd/".
std::wstring ImageContainer::GetRootPath() { return mContainer->GetRootPath() + mPath + L"/"; }

}  // namespace file
