/*
 * Loads DDS test files and reference images from TD_DDS_DIR and turns the engine's decoded levels
 * into 32-bit pixel arrays for comparison. DdsFixtureLevel decodes a reference PNG with DevIL into
 * BGRA rows from the top. SurfacePixels copies ARGB rows or repacks DXT block rows and decodes
 * them. PixelsDiffering then counts the mismatches between the two arrays.
 */
#include "tests/support/DdsFixtures.h"

#include <IL/il.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Platform/Gpu/Dxt.h"

namespace test {

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty string, which callers treat as "no fixture".
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string DdsFixture(const std::string& name) { return ReadBytes(std::string(TD_DDS_DIR) + "/" + name + ".dds"); }

bool DdsFixtureLevel(const std::string& name, std::uint32_t level, std::vector<std::uint32_t>& pixels,
                     std::uint32_t& width, std::uint32_t& height) {
  const std::string bytes =
      ReadBytes(std::string(TD_DDS_DIR) + "/" + name + "_level" + std::to_string(level) + ".png");
  if (bytes.empty()) return false;
  // DevIL is started and shut down around each use, as the engine's loader does.
  ilInit();
  const ILuint image = ilGenImage();
  ilBindImage(image);
  // Forcing the upper-left origin makes row 0 the top row whatever the PNG declares.
  ilEnable(IL_ORIGIN_SET);
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
  // The && short-circuits, so conversion only runs on a loaded image.
  const bool ok = ilLoadL(IL_PNG, bytes.data(), static_cast<ILuint>(bytes.size())) == IL_TRUE &&
                  ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE) == IL_TRUE;
  if (ok) {
    width = static_cast<std::uint32_t>(ilGetInteger(IL_IMAGE_WIDTH));
    height = static_cast<std::uint32_t>(ilGetInteger(IL_IMAGE_HEIGHT));
    // The vector holds one 32-bit word per pixel, sized before DevIL copies into it.
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    // BGRA bytes are A8R8G8B8 words on a little-endian machine.
    ilCopyPixels(0, 0, 0, width, height, 1, IL_BGRA, IL_UNSIGNED_BYTE, pixels.data());
  }
  // The image is deleted and DevIL shut down even when loading failed.
  ilDeleteImage(image);
  ilShutDown();
  return ok;
}

std::vector<std::uint32_t> SurfacePixels(render::ImageData::Kind kind, const std::uint8_t* bytes, std::uint32_t pitch,
                                         std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint32_t> pixels(std::size_t{width} * height);
  if (kind == render::ImageData::KindArgb) {
    // Each row copies width * 4 bytes from a pitch-spaced source row, dropping any padding at the
    // end of the row.
    for (std::uint32_t y = 0; y < height; ++y) std::memcpy(&pixels[std::size_t{y} * width], bytes + std::size_t{y} * pitch, width * 4);
    return pixels;
  }
  // Any kind other than ARGB, DXT1 or DXT3 is decoded as DXT5.
  const gpu::Format format = kind == render::ImageData::KindDxt1   ? gpu::Format::Dxt1
                             : kind == render::ImageData::KindDxt3 ? gpu::Format::Dxt3
                                                                   : gpu::Format::Dxt5;
  // The decoder takes block rows packed one after another.
  const std::uint32_t rowBytes = (width + 3) / 4 * (kind == render::ImageData::KindDxt1 ? 8 : 16);
  // A width of 10 and a height of 6 give 3 blocks a row (24 bytes in DXT1, 48 otherwise) and 2
  // block rows.
  const std::uint32_t rows = (height + 3) / 4;
  std::vector<std::uint8_t> packed(std::size_t{rowBytes} * rows);
  for (std::uint32_t row = 0; row < rows; ++row) {
    // Copies only rowBytes from each source block row; the rest of the pitch is skipped.
    std::memcpy(&packed[std::size_t{row} * rowBytes], bytes + std::size_t{row} * pitch, rowBytes);
  }
  gpu::DecodeDxt(format, packed.data(), width, height, pixels.data());
  return pixels;
}

std::size_t PixelsDiffering(const std::vector<std::uint32_t>& actual, const std::vector<std::uint32_t>& expected) {
  // On a size mismatch the larger size is returned; 16 against 64 pixels gives 64.
  if (actual.size() != expected.size()) return std::max(actual.size(), expected.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) differing += actual[i] != expected[i];
  return differing;
}

}  // namespace test
