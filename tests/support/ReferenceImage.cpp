/*
 * Compares a frame with a reference PNG under TD_REFERENCE_DIR. ReadPng decodes the reference
 * through DevIL into the same A8R8G8B8 words the frame uses, and Distance scores each pixel by its
 * largest colour-channel difference. MatchesReference counts the pixels beyond the tolerance.
 * Before any comparison the frame is made opaque, so alpha never matters. PngFile encodes the
 * pictures written back out: the new reference in update mode, or the .actual and .diff pictures
 * beside a failure.
 */
#include "tests/support/ReferenceImage.h"

#include <IL/il.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/ImageFiles.h"

namespace test {

namespace {

// For example, "menu" becomes TD_REFERENCE_DIR followed by "/menu.png".
std::string ReferencePath(const std::string& name) { return std::string(TD_REFERENCE_DIR) + "/" + name + ".png"; }

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream's state after the write, which is false when the file could not be opened or
  // written.
  return static_cast<bool>(out);
}

// Largest difference among blue, green and red (bits 0, 8 and 16), leaving alpha out. For
// 0xFF102030 against 0xFF152A30 the channels differ by 0, 10 and 5, so the result is 10.
int Distance(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift : {0, 8, 16}) {
    const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    largest = std::max(largest, d);
  }
  return largest;
}

}  // namespace

bool ReadPng(const std::string& path, std::vector<std::uint32_t>& pixels, std::uint32_t& width,
             std::uint32_t& height) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // ilInit runs once per process, on the first call, through the static's initialiser.
  static const bool initialised = (ilInit(), true);
  (void)initialised;
  const ILuint image = ilGenImage();
  ilBindImage(image);
  ilEnable(IL_ORIGIN_SET);
  // Rows then come out from the top, which is the order MatchesReference compares in.
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
  bool ok = ilLoadL(IL_PNG, bytes.data(), static_cast<ILuint>(bytes.size())) == IL_TRUE &&
            ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE) == IL_TRUE;
  if (ok) {
    width = static_cast<std::uint32_t>(ilGetInteger(IL_IMAGE_WIDTH));
    height = static_cast<std::uint32_t>(ilGetInteger(IL_IMAGE_HEIGHT));
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    // BGRA bytes are A8R8G8B8 words on a little-endian machine.
    ilCopyPixels(0, 0, 0, width, height, 1, IL_BGRA, IL_UNSIGNED_BYTE, pixels.data());
  }
  // The image is deleted on success and failure alike; only the copied pixels outlive it.
  ilDeleteImage(image);
  return ok;
}

::testing::AssertionResult MatchesReference(const std::string& name, const std::vector<std::uint32_t>& pixels,
                                            std::uint32_t width, std::uint32_t height,
                                            ReferenceTolerance tolerance) {
  std::vector<std::uint32_t> opaque(pixels);
  // Alpha is forced to 255 on a copy, so it plays no part in Distance and every written picture is
  // opaque.
  for (std::uint32_t& p : opaque) p |= 0xFF000000u;
  const std::string reference = ReferencePath(name);
  // Only the exact value "1" switches to update mode, which overwrites the reference and passes
  // without comparing.
  if (const char* update = std::getenv("TD_UPDATE_REFERENCES"); update && std::string(update) == "1") {
    if (!WriteBytes(reference, PngFile(opaque, width, height)))
      return ::testing::AssertionFailure() << "cannot write " << reference;
    return ::testing::AssertionSuccess() << "wrote " << reference;
  }

  const std::string actualPath = name + ".actual.png";
  std::vector<std::uint32_t> expected;
  std::uint32_t w = 0, h = 0;
  if (!ReadPng(reference, expected, w, h)) {
    WriteBytes(actualPath, PngFile(opaque, width, height));
    return ::testing::AssertionFailure() << "no reference " << reference << "; the frame is in " << actualPath;
  }
  if (w != width || h != height) {
    WriteBytes(actualPath, PngFile(opaque, width, height));
    return ::testing::AssertionFailure() << "reference is " << w << " x " << h << ", the frame " << width << " x "
                                         << height;
  }
  std::size_t bad = 0;
  int worst = 0;
  std::vector<std::uint32_t> diff(opaque.size());
  for (std::size_t i = 0; i < opaque.size(); ++i) {
    const int d = Distance(opaque[i], expected[i]);
    worst = std::max(worst, d);
    if (d > tolerance.channel) ++bad;
    const auto level = static_cast<std::uint32_t>(std::min(255, d * 4));
    // Red shows the difference scaled by four and capped at 255, so d = 20 gives 80. Green marks
    // the pixels beyond the tolerance.
    diff[i] = 0xFF000000u | (level << 16) | (d > tolerance.channel ? 0x00FF00u : 0u);
  }
  const double fraction = static_cast<double>(bad) / static_cast<double>(opaque.size());
  // With the default tolerance, an 800 x 600 frame still passes with up to 240 pixels beyond 12
  // (480000 x 0.0005). An empty frame gives 0/0, which compares false and so fails.
  if (fraction <= tolerance.badFraction) {
    return ::testing::AssertionSuccess() << bad << " pixels beyond " << tolerance.channel << ", worst " << worst;
  }
  // Both pictures land in the working folder, named after the reference.
  WriteBytes(actualPath, PngFile(opaque, width, height));
  WriteBytes(name + ".diff.png", PngFile(diff, width, height));
  return ::testing::AssertionFailure() << bad << " of " << opaque.size() << " pixels differ by more than "
                                       << tolerance.channel << " (worst " << worst << ") from " << reference
                                       << "; see " << actualPath << " and " << name << ".diff.png";
}

}  // namespace test
