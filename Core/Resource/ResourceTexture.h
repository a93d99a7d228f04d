#pragma once

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Core/Resource/Resource.h"
#include "Core/Resource/ResourcePtr.h"

namespace file {
class FileInfo;
class ImageContainer;
}  // namespace file
namespace render {
class ImageData;
class Render;
class Texture;
}  // namespace render

namespace resource {

// A texture by name: a file found with the texture extensions, or an entry of a layered
// image. An atlas entry loads no pixels of its own; it holds the atlas texture, named by
// its entry, and shows a rectangle of it. The ImageInfo part describes the entry (for a
// file: its decoded size).
class ResourceTexture : public Resource, public base::ImageInfo {
 public:
  // Longest chain of atlas references followed; a longer one (or a loop) loads nothing.
  static constexpr int kMaxAtlasDepth = 8;

  ResourceTexture();
  ~ResourceTexture() override;

  QSResultEnum Destroy() override;
  QSResultEnum DoLoad() override;
  // Deletes the device texture.
  QSResultEnum DoUnLoad() override;

  void SetRender(render::Render* render) { mRender = render; }
  // The next load reads `layerName` of `container`, which must live until then; the load
  // forgets it. Null forgets a source set before.
  void SetSource(file::ImageContainer* container, const std::wstring& layerName);
  // Takes the description of the source's layer (its size and place) without reading its
  // pixels; the source stays set for the load. An atlas entry loads at once.
  QSResultEnum Describe();
  // Not loaded, with a source to load from.
  bool IsWaiting() const { return !IsLoaded() && mSource != nullptr; }
  // The whole file of a waiting texture and its extension ("", false for a layer whose
  // pixels are not in a file of their own, or when it cannot be read).
  bool ReadSourceFile(std::vector<std::uint8_t>& bytes, std::wstring& extension);
  // Pixels decoded elsewhere (from ReadSourceFile's bytes), which the next load uses instead
  // of decoding the file itself.
  void SetDecoded(std::unique_ptr<render::ImageData> data);

  // Null when not loaded and for an atlas entry.
  render::Texture* GetDeviceTexture() const { return mTexture.get(); }
  // The atlas this entry shows a rectangle of; null outside an atlas.
  ResourceTexture* GetAtlasTexture() const { return mAtlas.As<ResourceTexture>(); }
  // The last texture of the atlas chain that starts here (this one outside an atlas); null
  // when the chain loops or runs deeper than kMaxAtlasDepth.
  const ResourceTexture* GetAtlasEnd() const;

 private:
  QSResultEnum LoadAtlas();
  // The file of the texture, from `source` (whose layer's description it takes) or from
  // the file manager, with the extension that picks its decoder.
  QSResultEnum Locate(file::ImageContainer* source, std::unique_ptr<file::FileInfo>& file, std::wstring& extension);

  ResourcePtr mAtlas;
  render::Render* mRender = nullptr;
  std::unique_ptr<render::Texture> mTexture;
  file::ImageContainer* mSource = nullptr;
  std::wstring mLayerName;
  std::unique_ptr<render::ImageData> mDecoded;
  bool mLoading = false;  // DoLoad is running: an atlas chain that reaches it loops
  int mDepth = 0;         // atlas references followed to reach this load
};

}  // namespace resource
