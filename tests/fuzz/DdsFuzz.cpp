// libFuzzer entry: any bytes as a DDS file, through the image loader into a texture in
// memory whose rows lie further apart than they are wide, every level. A file is refused or
// fills the texture without a crash, a read or write outside it, or a texture larger than
// the file (blocks as they are; decoded, at most the 8 times of DXT1's 4 bits to 32).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Core/Base/MemoryStream.h"
#include "Core/Render/ImageData.h"
#include "Core/Render/ImageLoader.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/RecordingRender.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static test::RecordingRender* render = [] {
    fuzz::StartEngine();
    static test::RecordingRender instance;
    return &instance;
  }();

  base::MemoryStream stream(data, static_cast<std::uint32_t>(size));
  std::unique_ptr<render::ImageData> image = render::ImageLoader::Instance()->Load(stream, L".dds");
  if (!image) return 0;
  std::uint64_t surface = 0;
  for (std::uint32_t level = 0; level < image->GetMipLevels(); ++level) {
    surface += std::uint64_t{image->GetRowBytes(level)} * image->GetSurfaceRows(level);
  }
  const std::uint64_t most = image->GetKind() == render::ImageData::KindArgb ? 8 * std::uint64_t{size} : size;
  if (image->GetWidth() == 0 || image->GetHeight() == 0 || image->GetWidth() > render::kMaxImageSize ||
      image->GetHeight() > render::kMaxImageSize || image->GetMipLevels() == 0 || image->GetMipLevels() > 14 ||
      surface > most) {
    fuzz::Fail("a DDS image was taken with a size its file does not hold");
  }
  test::MemoryTexture texture(render, "fuzz");
  if (texture.CreateFromImage(*image) != QS_OK) fuzz::Fail("a DDS image that loaded did not copy");
  if (texture.FurtherLevels() + 1 != image->GetMipLevels()) fuzz::Fail("a DDS level that loaded did not copy");
  if (!texture.PaddingIntact()) fuzz::Fail("a DDS copy wrote outside its rows");
  if (texture.GetMask().size() != render::ImageData::MaskBytes(texture.GetWidth(), texture.GetHeight())) {
    fuzz::Fail("a DDS mask has the wrong size");
  }
  // The last byte's bits past the last pixel stay clear.
  const std::uint64_t pixels = std::uint64_t{texture.GetWidth()} * texture.GetHeight();
  if (pixels % 8 != 0 && (texture.GetMask().back() >> (pixels % 8)) != 0) fuzz::Fail("a DDS mask marks no pixel");
  texture.IsPixelOpaque(static_cast<int>(texture.GetWidth()) - 1, static_cast<int>(texture.GetHeight()) - 1);
  return 0;
}
