// libFuzzer entry: any bytes as a PNG, through our reader (the kinds it leaves to DevIL
// stop there) into a texture in memory whose rows lie further apart than they are wide. A
// file is refused or fills the texture without a crash, a read or write outside it, or a
// picture larger than its data could hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <memory>
#include <span>

#include "Core/Render/ImageData.h"
#include "Core/Render/ImageDataPng.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/RecordingRender.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static test::RecordingRender* render = [] {
    fuzz::StartEngine();
    static test::RecordingRender instance;
    return &instance;
  }();

  // Mutations get the right CRCs, so that they reach the decoder.
  std::vector<std::uint8_t> file(data, data + size);
  fuzz::FixPngChecksums(file);
  render::ImageDataPng image;
  if (image.Decode(file) != render::ImageDataPng::Outcome::Decoded) {
    if (image.GetWidth() != 0 || image.GetHeight() != 0) fuzz::Fail("a refused PNG kept a size");
    return 0;
  }
  const std::uint64_t pixels = std::uint64_t{image.GetWidth()} * image.GetHeight();
  if (image.GetWidth() == 0 || image.GetHeight() == 0 || image.GetWidth() > render::kMaxImageSize ||
      image.GetHeight() > render::kMaxImageSize || pixels > std::uint64_t{size} * 1040 + 4096) {
    fuzz::Fail("a PNG was taken with a size its file does not hold");
  }
  test::MemoryTexture texture(render, "fuzz");
  if (texture.CreateFromImage(image) != QS_OK) fuzz::Fail("a PNG that decoded did not copy");
  if (!texture.PaddingIntact()) fuzz::Fail("a PNG copy wrote outside its rows");
  if (texture.GetMask().size() != render::ImageData::MaskBytes(texture.GetWidth(), texture.GetHeight())) {
    fuzz::Fail("a PNG mask has the wrong size");
  }
  if (pixels % 8 != 0 && (texture.GetMask().back() >> (pixels % 8)) != 0) fuzz::Fail("a PNG mask marks no pixel");
  return 0;
}
