/*
 * Turns a named texture into a device texture, either from a file found under the texture
 * extensions or from a layer of an image container. Locate is the shared first step of Describe,
 * ReadSourceFile and DoLoad; for a layer it also copies the layer's description into the ImageInfo
 * base. A layer described as an atlas entry loads no pixels: LoadAtlas gets and loads its atlas
 * instead. SetRender must come before loading.
 */
#include "Core/Resource/ResourceTexture.h"

#include <span>
#include <utility>

#include "Core/Base/LogStatement.h"
#include "Core/Base/Stream.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/File/ImageFileInfo.h"
#include "Core/Render/ImageData.h"
#include "Core/Render/ImageLoader.h"
#include "Core/Render/Render.h"
#include "Core/Render/Texture.h"
#include "Core/Render/TextureExtensions.h"
#include "Core/Resource/ResourceManager.h"

namespace resource {

ResourceTexture::ResourceTexture() = default;

ResourceTexture::~ResourceTexture() = default;

QSResultEnum ResourceTexture::Destroy() { return ResourceManager::Release<ResourceTexture>(this); }

void ResourceTexture::SetSource(file::ImageContainer* container, const std::wstring& layerName) {
  mSource = container;
  mLayerName = layerName;
}

const ResourceTexture* ResourceTexture::GetAtlasEnd() const {
  const ResourceTexture* texture = this;
  // At most kMaxAtlasDepth links are followed to an end: with 8, a chain of 8 links returns its
  // ninth texture, while a ninth link or a loop gives null.
  for (int depth = 0; depth <= kMaxAtlasDepth; ++depth) {
    const ResourceTexture* next = texture->GetAtlasTexture();
    if (!next) return texture;
    texture = next;
  }
  return nullptr;
}

QSResultEnum ResourceTexture::LoadAtlas() {
  // Each nested LoadAtlas sets the target's mDepth one higher, so an entry reached through
  // kMaxAtlasDepth references cannot follow another.
  if (mDepth >= kMaxAtlasDepth) {
    QS_LOG(L"texture %s: atlas chain deeper than %d\n") << GetName() << kMaxAtlasDepth;
    return QS_FAIL;
  }
  ResourcePtr handle = ResourceManager::Get<ResourceTexture>(atlasName);
  auto* texture = handle.As<ResourceTexture>();
  if (!texture) {
    QS_LOG(L"texture %s: no atlas %s\n") << GetName() << atlasName;
    return QS_FAIL;
  }
  // mLoading is true only while DoLoad runs, so finding it here means the chain came back to a
  // texture that is still loading.
  if (texture->mLoading) {
    QS_LOG(L"texture %s: atlas chain through %s loops\n") << GetName() << atlasName;
    return QS_FAIL;
  }
  texture->SetRender(mRender);
  if (!texture->IsLoaded()) {
    // Reset afterwards so that a later, separate load of that atlas counts its depth from zero.
    texture->mDepth = mDepth + 1;
    const QSResultEnum result = texture->Load();
    texture->mDepth = 0;
    if (result != QS_OK) return result;
  }
  mAtlas = std::move(handle);
  return QS_OK;
}

QSResultEnum ResourceTexture::Locate(file::ImageContainer* source, std::unique_ptr<file::FileInfo>& file,
                                     std::wstring& extension) {
  const file::ExtensionList probe(std::span<const std::wstring_view>{render::kTextureExtensions});
  // Open reports in index which texture extension matched; TextureExtensionOf maps that index back
  // to the extension that picks the decoder.
  int index = 0;
  std::wstring requested = GetName();
  if (source) {
    std::unique_ptr<file::ImageFileInfo> entry = source->GetImageInfo(mLayerName, probe, &index);
    if (!entry) {
      QS_LOG(L"texture %s: no layer %s\n") << GetName() << mLayerName;
      return QS_FAIL;
    }
    // Copies the layer's description into the ImageInfo base, which is how Describe learns size
    // and place without reading pixels.
    static_cast<base::ImageInfo&>(*this) = *entry;
    file = std::move(entry);
    requested = mLayerName;
  } else {
    file = file::FileManager::Instance()->Open(GetName(), probe, &index);
    if (!file) {
      QS_LOG(L"texture %s: no file under any texture extension\n") << GetName();
      return QS_FAIL;
    }
  }
  extension = render::TextureExtensionOf(requested, index);
  return QS_OK;
}

QSResultEnum ResourceTexture::Describe() {
  // A failed Locate forgets the source, so IsWaiting turns false and no load waits on it.
  if (!mSource) return QS_FAIL;
  std::unique_ptr<file::FileInfo> file;
  std::wstring extension;
  if (QSResultEnum result = Locate(mSource, file, extension); result != QS_OK) {
    mSource = nullptr;
    return result;
  }
  // An atlas entry has no pixels to wait for, so it loads at once.
  return atlas ? Load() : QS_OK;
}

bool ResourceTexture::ReadSourceFile(std::vector<std::uint8_t>& bytes, std::wstring& extension) {
  std::unique_ptr<file::FileInfo> file;
  // Locate comes before the atlas and raw checks because, for a layer, those fields come from the
  // description it copies.
  if (!IsWaiting() || Locate(mSource, file, extension) != QS_OK || atlas || raw) return false;
  std::unique_ptr<base::Stream> stream = file->OpenStream();
  if (!stream) return false;
  bytes.resize(stream->GetSize());
  return stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) == bytes.size();
}

void ResourceTexture::SetDecoded(std::unique_ptr<render::ImageData> data) { mDecoded = std::move(data); }

QSResultEnum ResourceTexture::DoLoad() {
  // The source is good for this load only: the container may not outlive it.
  file::ImageContainer* source = std::exchange(mSource, nullptr);
  // Pixels from SetDecoded serve one load only; taking them first drops them even when this load
  // fails.
  std::unique_ptr<render::ImageData> data = std::move(mDecoded);
  if (!mRender) {
    QS_LOG(L"texture %s: no renderer to load it for\n") << GetName();
    return QS_FAIL;
  }
  // Done clears mLoading on every return below, each failure included.
  mLoading = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{mLoading};

  std::unique_ptr<file::FileInfo> file;
  std::wstring extension;
  if (QSResultEnum result = Locate(source, file, extension); result != QS_OK) return result;
  if (source && atlas) return LoadAtlas();

  // Raw layer pixels are read from the stream as they are copied: it lives to the end.
  std::unique_ptr<base::Stream> stream;
  // Only a plain file can have been prefetched, looked up by its full path; a layer always decodes
  // from its stream.
  if (!data && !source) data = render::ImageLoader::Instance()->TakePrefetched(file->GetFullPath());
  if (!data) {
    stream = file->OpenStream();
    if (!stream) {
      QS_LOG(L"texture %s: cannot open %s\n") << GetName() << file->GetFullPath();
      return QS_FAIL;
    }
    data = render::ImageLoader::Instance()->Load(*stream, extension, source ? this : nullptr);
  }
  if (!data) {
    QS_LOG(L"texture %s: %s not decoded\n") << GetName() << file->GetFullPath();
    return QS_FAIL;
  }
  // A layer's size came from its description in Locate; a file's size is known only after
  // decoding.
  if (!source) {
    rect.width = static_cast<std::int32_t>(data->GetWidth());
    rect.height = static_cast<std::int32_t>(data->GetHeight());
  }
  std::unique_ptr<render::Texture> texture;
  QSResultEnum result = mRender->CreateTexture(texture);
  // A QS_OK without a texture counts as failure, so CreateFromImage is never called on null.
  if (result == QS_OK && !texture) result = QS_FAIL;
  if (result == QS_OK) result = texture->CreateFromImage(*data);
  if (result != QS_OK) {
    QS_LOG(L"texture %s: no device texture for %s\n") << GetName() << file->GetFullPath();
    return result;
  }
  mTexture = std::move(texture);
  return QS_OK;
}

QSResultEnum ResourceTexture::DoUnLoad() {
  mTexture.reset();
  return QS_OK;
}

}  // namespace resource
