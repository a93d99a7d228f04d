// libFuzzer entry: any bytes given to the document reader end in a status, never a crash;
// in every load mode from memory, and from a file as a layered image whose entries are
// looked up and streamed.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Core/Base/Stream.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageFileInfo.h"
#include "Core/File/PsdFile.h"
#include "Core/File/Psd/PsdReader.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int kMaxEntries = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratch();
    return true;
  }();
  (void)started;
  for (int mode = psd::kLoadAll; mode <= psd::kLoadResources1058; ++mode) {
    std::unique_ptr<psd::Context> context;
    psd::LoadImageFromMemory({data, size}, context, mode);
  }

  fuzz::WriteFile(fuzz::ScratchPath("doc.psd"), data, size);
  file::PsdFile document(L"doc.psd", *file::FileManager::Instance());
  const int count = document.GetImageCount();
  for (int i = 0; i < count && i < kMaxEntries; ++i) {
    const base::ImageInfo* image = document.GetImage(i);
    if (!image) fuzz::Fail("an entry below the count is missing");
    if (document.FindImage(image->name) == nullptr) fuzz::Fail("a listed entry is not found by name");
    document.GetImageInfo(image->name);
    if (std::unique_ptr<base::Stream> stream = document.OpenStream(image->name)) {
      if (stream->GetSize() != static_cast<std::uint64_t>(image->rect.width) * image->rect.height * 4 && image->image)
        fuzz::Fail("an entry's stream is not its pixels");
    }
  }
  return 0;
}
