#include "Core/Render/ImageLoader.h"

#include <IL/il.h>

#include <array>
#include <cstdlib>
#include <new>
#include <string_view>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Base/Stream.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"
#include "Core/Render/ImageDataDDS.h"
#include "Core/Render/ImageDataDevil.h"
#include "Core/Render/ImageDataJpeg.h"
#include "Core/Render/ImageDataPng.h"
#include "Core/Render/ImageDataRaw.h"
#include "Core/Render/TextureExtensions.h"

namespace render {

namespace {

// DevIL's storage, zeroed: pixels a decoder leaves unwritten come out as transparent black
// instead of what the heap held. (The gate refuses the colour-index files that leave pixels
// unwritten, where zero would be palette entry 0.) Sizes round up to 16 bytes, as DevIL's own
// allocator does.
void* ILAPIENTRY ZeroedAlloc(const ILsizei size) {
  if (size > ~ILsizei{15}) return nullptr;  // the rounding would wrap to a tiny block
  return std::calloc(1, (size + 15) & ~ILsizei{15});
}
void ILAPIENTRY FreeZeroed(const void* block) { std::free(const_cast<void*>(block)); }

}  // namespace

ImageLoader::~ImageLoader() {
  DropPrefetched();
  if (mDevilStarted) ilShutDown();
}

void ImageLoader::UseDevil() {
  if (mDevilStarted) return;
  // Before the start, so that every block DevIL holds comes from the same allocator.
  ilSetMemory(ZeroedAlloc, FreeZeroed);
  ilInit();
  mDevilStarted = true;
}

std::unique_ptr<ImageData> ImageLoader::LoadPng(base::Stream& stream, const std::wstring& extension) {
  std::vector<std::uint8_t> bytes(stream.GetSize());
  if (stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()) {
    QS_LOG(L"image file ends before its size\n");
    return nullptr;
  }
  auto png = std::make_unique<ImageDataPng>();
  switch (png->Decode(bytes)) {
    case ImageDataPng::Outcome::Decoded: return png;
    case ImageDataPng::Outcome::Refused:
      QS_LOG(L"the %s file is not decoded: %s\n") << extension << png->Reason();
      return nullptr;
    case ImageDataPng::Outcome::NotMine: break;
  }
  // DevIL copies the pixels out of the bytes while it decodes.
  base::MemoryStream memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  auto devil = std::make_unique<ImageDataDevil>();
  if (devil->Load(memory, extension) != QS_OK) return nullptr;
  return devil;
}

std::unique_ptr<ImageData> ImageLoader::Load(base::Stream& stream, const std::wstring& extension,
                                             const base::ImageInfo* info) {
  // A picture too big for the memory left is a failed load like any other, not the end of
  // the program.
  try {
    return Decode(stream, extension, info);
  } catch (const std::bad_alloc&) {
    QS_LOG(L"the %s file is not decoded: out of memory\n") << extension;
    return nullptr;
  }
}

std::unique_ptr<ImageData> ImageLoader::Decode(base::Stream& stream, const std::wstring& extension,
                                               const base::ImageInfo* info) {
  std::unique_ptr<ImageData> data;
  if (info && info->raw) {
    data = std::make_unique<ImageDataRaw>(*info);
  } else {
    static constexpr std::array<std::wstring_view, 3> kDevil = {L".bmp", L".gif", L".tga"};
    const std::wstring_view chosen = std::wstring_view(extension).substr(0, 4);
    if (chosen == L".png") return LoadPng(stream, extension);
    for (std::wstring_view known : kDevil) {
      if (chosen == known) data = std::make_unique<ImageDataDevil>();
    }
    if (chosen == L".jpg") data = std::make_unique<ImageDataJpeg>();
    if (chosen == L".dds") data = std::make_unique<ImageDataDDS>();
  }
  if (!data || data->Load(stream, extension) != QS_OK) return nullptr;
  return data;
}

void ImageLoader::Prefetch(std::span<const std::wstring> names) {
  DropPrefetched();
  const file::ExtensionList probe(std::span<const std::wstring_view>{kTextureExtensions});
  for (const std::wstring& name : names) {
    int index = -1;
    std::unique_ptr<file::FileInfo> file = file::FileManager::Instance()->Open(name, probe, &index);
    if (!file || std::wstring_view(TextureExtensionOf(name, index)).substr(0, 4) != L".png") continue;
    std::unique_ptr<base::Stream> stream = file->OpenStream();
    if (!stream) continue;
    Prefetched item{file->GetFullPath(), std::vector<std::uint8_t>(stream->GetSize()), nullptr};
    if (stream->Read(item.bytes.data(), static_cast<std::uint32_t>(item.bytes.size())) != item.bytes.size()) continue;
    mPrefetched.push_back(std::move(item));
  }
  if (mPrefetched.empty()) return;
  // The files are read here: the thread only decodes bytes it alone holds. A picture that
  // runs out of memory here is left to its load, which tries again and says why it fails.
  mPrefetching = std::async(std::launch::async, [this] {
    for (Prefetched& item : mPrefetched) {
      try {
        auto png = std::make_unique<ImageDataPng>();
        if (png->Decode(item.bytes) == ImageDataPng::Outcome::Decoded) item.image = std::move(png);
      } catch (const std::bad_alloc&) {
      }
      item.bytes = {};
    }
  });
}

std::unique_ptr<ImageData> ImageLoader::TakePrefetched(const std::wstring& fullPath) {
  if (mPrefetched.empty()) return nullptr;
  if (mPrefetching.valid()) mPrefetching.get();
  for (Prefetched& item : mPrefetched) {
    if (item.fullPath == fullPath) return std::move(item.image);
  }
  return nullptr;
}

void ImageLoader::DropPrefetched() {
  if (mPrefetching.valid()) mPrefetching.get();
  mPrefetched.clear();
}

}  // namespace render
