#include "Src/td/draw/sprites/TDImageSource.h"

#include <cstdint>
#include <span>

#include "Core/Base/ImageInfo.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/TextureExtensions.h"
#include "Src/td/draw/sprites/TDResources.h"

namespace {

std::uint32_t imageSize(std::int32_t size) { return size < 0 ? 0u : static_cast<std::uint32_t>(size); }

}  // namespace

std::unique_ptr<render::Image> TDHeadlessImageSource::createImage(const std::wstring& name,
                                                                  file::ImageContainer* folder) {
  if (folder) {
    const base::ImageInfo* entry = folder->FindImage(name);
    if (!entry) return nullptr;
    return std::make_unique<render::Image>(imageSize(entry->rect.width), imageSize(entry->rect.height));
  }
  // Without pixels the size of a loose texture is unknown; that it exists is what matters.
  const file::ExtensionList extensions(std::span<const std::wstring_view>{render::kTextureExtensions});
  if (!file::FileManager::Instance()->Exists(name, extensions)) return nullptr;
  return std::make_unique<render::Image>();
}

void setImageSource(TDImageSource* source) {
  // Uninstalling without resources has nothing to forget: no need to make them for it.
  if (source || TDResources::Existing()) TDResources::Instance()->setImageSource(source);
}

TDImageSource& imageSource() { return TDResources::Instance()->imageSource(); }

std::unique_ptr<render::Image> createImage(const std::wstring& name, file::ImageContainer* folder) {
  return imageSource().createImage(name, folder);
}
