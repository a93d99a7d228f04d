// libFuzzer entry: the first byte chooses the extension (.bmp, .gif, .jpg, .png, .tga), the
// rest is the file, through the picture gate and the image loader into a texture in memory.
// A file is refused or fills the texture without a crash, a hang, a leak, a read or write
// outside it, or a size other than the one the gate read. PNG chunks get their checksums
// made right first, so that changed bytes reach the decoder instead of stopping at the sum.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/MemoryStream.h"
#include "Core/Render/ImageData.h"
#include "Core/Render/ImageGate.h"
#include "Core/Render/ImageLoader.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/RecordingRender.h"

namespace {

constexpr std::array<const wchar_t*, 5> kExtensions = {L".bmp", L".gif", L".jpg", L".png", L".tga"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static test::RecordingRender* render = [] {
    fuzz::StartEngine();
    static test::RecordingRender instance;
    return &instance;
  }();
  if (size == 0) return 0;
  const std::wstring extension = kExtensions[data[0] % kExtensions.size()];
  std::vector<std::uint8_t> file(data + 1, data + size);
  if (extension == L".png") fuzz::FixPngChecksums(file);

  const render::ImageGateVerdict verdict = render::CheckImageFile(file, extension);
  if (verdict.accepted && (verdict.width == 0 || verdict.height == 0 || verdict.width > render::kMaxImageSize ||
                           verdict.height > render::kMaxImageSize)) {
    fuzz::Fail("the gate passed a picture of a size it refuses");
  }
  base::MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()));
  std::unique_ptr<render::ImageData> image = render::ImageLoader::Instance()->Load(stream, extension);
  if (!image) return 0;
  if (!verdict.accepted) fuzz::Fail("a picture the gate refused was loaded");
  if (image->GetWidth() != verdict.width || image->GetHeight() != verdict.height)
    fuzz::Fail("a picture decoded to another size than the gate read");
  test::MemoryTexture texture(render, "fuzz");
  if (texture.CreateFromImage(*image) != QS_OK) fuzz::Fail("a picture that loaded did not copy");
  if (!texture.PaddingIntact()) fuzz::Fail("a picture's copy wrote outside its rows");
  const std::uint64_t pixels = std::uint64_t{texture.GetWidth()} * texture.GetHeight();
  if (pixels % 8 != 0 && (texture.GetMask().back() >> (pixels % 8)) != 0) fuzz::Fail("a picture's mask marks no pixel");
  return 0;
}
