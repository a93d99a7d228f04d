// Our PNG reader: the kinds it decodes give DevIL's pixels exactly, whatever the row
// filters and however the data is split; the kinds it leaves still load through DevIL; a
// broken or oversized file is refused before it costs memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/ImageDataDevil.h"
#include "Core/Render/ImageDataPng.h"
#include "Core/Render/ImageLoader.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

namespace {

using render::ImageDataPng;
using test::Deflate;
using test::PngChunk;
using Outcome = ImageDataPng::Outcome;

// Appends the value as four bytes, most significant first, the order PNG uses for its integers;
// for example 13 gives 00 00 00 0D.
void PutBe(std::string& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(value >> shift));
}

// Builds the 13-byte IHDR body: width and height as 4 bytes each, then depth, colour type,
// compression 0, filter method 0 and the interlace flag.
std::string Header(std::uint32_t width, std::uint32_t height, int depth, int colourType, int interlace = 0) {
  std::string header;
  PutBe(header, width);
  PutBe(header, height);
  header += {static_cast<char>(depth), static_cast<char>(colourType), 0, 0, static_cast<char>(interlace)};
  return header;
}

// Paeth predictor: p = a + b - c, and whichever of a, b, c is nearest p wins, with ties going to
// a, then b. For example, a=10, b=20, c=15 gives p=15, distances 5, 5, 0, so c.
int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Rows of `rowBytes` sample bytes, each filtered with filter (row + firstFilter) % 5.
std::string Filtered(const std::vector<std::uint8_t>& samples, std::uint32_t rowBytes, std::uint32_t channels,
                     int firstFilter) {
  // Each row is written as its filter byte followed by rowBytes filtered bytes.
  std::string raw;
  const std::size_t rows = samples.size() / rowBytes;
  for (std::size_t y = 0; y < rows; ++y) {
    // The filter rotates per row, so a case starting at 3 gets filters 3, 4, 0, 1, 2, 3, …, and
    // every filter is used once the image has five rows.
    const int filter = static_cast<int>((y + static_cast<std::size_t>(firstFilter)) % 5);
    raw.push_back(static_cast<char>(filter));
    for (std::uint32_t x = 0; x < rowBytes; ++x) {
      const int value = samples[y * rowBytes + x];
      // a is the same channel one pixel to the left (channels bytes back), b the byte above, c the
      // byte above-left; each is 0 off the image edge, as PNG prescribes.
      const int a = x >= channels ? samples[y * rowBytes + x - channels] : 0;
      const int b = y > 0 ? samples[(y - 1) * rowBytes + x] : 0;
      const int c = x >= channels && y > 0 ? samples[(y - 1) * rowBytes + x - channels] : 0;
      // Filter 3 averages with integer division, and filter 0 predicts nothing.
      const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? Paeth(a, b, c) : 0;
      // The difference may be negative; the char cast keeps it modulo 256, which the decoder's
      // addition undoes.
      raw.push_back(static_cast<char>(value - predicted));
    }
  }
  return raw;
}

// A PNG of the given kind with made-up samples; its compressed data split into `parts`
// IDAT chunks, `extra` chunks put before the data.
std::string Png(std::uint32_t width, std::uint32_t height, int colourType, int firstFilter = 0, int parts = 1,
                const std::string& extra = {}) {
  // Channels per colour type: 0 grey 1, 4 grey+alpha 2, 2 RGB 3, anything else (6, RGBA) 4.
  const std::uint32_t channels = colourType == 0 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
  const std::uint32_t rowBytes = width * channels;
  std::vector<std::uint8_t> samples(std::size_t{rowBytes} * height);
  // A fixed mix of the index, so both decoders see the same varied samples on every run.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>((i * 37 + i / 7 * 11) ^ (i >> 3));
  const std::string packed = Deflate(Filtered(samples, rowBytes, channels, firstFilter));
  // The depth is always 8; `extra` chunks sit between IHDR and the first IDAT.
  std::string png = "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", Header(width, height, 8, colourType)) + extra;
  // The +1 keeps step above zero and yields at most `parts` pieces. For example, 100 bytes in 4
  // parts gives step 26 and pieces of 26, 26, 26 and 22.
  const std::size_t step = packed.size() / static_cast<std::size_t>(parts) + 1;
  for (std::size_t at = 0; at < packed.size(); at += step) png += PngChunk("IDAT", packed.substr(at, step));
  return png + PngChunk("IEND", {});
}

class ImageDataPngTest : public ::testing::Test {
 protected:
  // Routes the log to debug output, where the refusal message checked at the end of the last test
  // is found.
  void SetUp() override { base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>()); }
  void TearDown() override { base::SingletoneRegistry::DestroyAll(); }

  // A view over the string's bytes, not a copy; the string must outlive every use of it.
  static std::span<const std::uint8_t> Bytes(const std::string& file) {
    return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
  }

  // The texture's pixels (u32 ARGB) and mask, or empty when the data does not copy.
  std::vector<std::uint32_t> Copied(render::ImageData& data, std::string* mask = nullptr) {
    // Made at 0 x 0; CreateFromImage gives it the data's size, which the loops below read back.
    auto texture = render.MakeTexture("T", 0, 0);
    // An empty vector on failure lets callers compare results directly, and lets the DevIL test
    // detect a refusal with empty().
    if (texture->CreateFromImage(data) != QS_OK) return {};
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < texture->GetHeight(); ++y)
      for (std::uint32_t x = 0; x < texture->GetWidth(); ++x) {
        pixels.push_back(texture->Pixel(x, y));
        // One mask character per pixel in row order, with no row separator.
        if (mask) *mask += texture->IsPixelOpaque(static_cast<int>(x), static_cast<int>(y)) ? '#' : '.';
      }
    return pixels;
  }

  // DevIL's decode of the same file, as the loader gave it before this reader.
  std::vector<std::uint32_t> ThroughDevil(const std::string& file, std::string* mask = nullptr) {
    base::MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()));
    render::ImageDataDevil devil;
    // DevIL's refusal also yields an empty vector, so "kinds it leaves" asserts it is non-empty.
    if (devil.Load(stream, L".png") != QS_OK) return {};
    return Copied(devil, mask);
  }

  std::vector<std::uint32_t> ThroughLoader(const std::string& file) {
    base::MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()));
    // The loader chooses the decoder from the extension; a null result becomes an empty vector.
    std::unique_ptr<render::ImageData> data = render::ImageLoader::Instance()->Load(stream, L".png");
    return data ? Copied(*data) : std::vector<std::uint32_t>{};
  }

  // The fake system collects debug output; the recording render makes the textures read back by
  // Copied.
  test::FakeSystem system;
  test::RecordingRender render;
};

TEST_F(ImageDataPngTest, DecodedKindsGiveDevilsPixelsAndMaskForEveryFilterAndSplit) {
  // Each colour type appears twice, with different first filters, IDAT splits and sizes, including
  // a one-pixel-wide image.
  const struct {
    int colourType, firstFilter, parts;
    std::uint32_t width, height;
  } cases[] = {
      {6, 0, 1, 7, 6}, {6, 3, 4, 13, 11}, {2, 1, 1, 5, 9}, {2, 4, 3, 16, 5},
      {0, 2, 1, 9, 7}, {0, 0, 5, 1, 12},  {4, 1, 2, 8, 8}, {4, 4, 1, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour type " << c.colourType << ", filters from " << c.firstFilter << ", "
                                    << c.parts << " IDAT, " << c.width << " x " << c.height);
    const std::string file = Png(c.width, c.height, c.colourType, c.firstFilter, c.parts);
    ImageDataPng png;
    // On failure, Reason() is printed to show why the file was refused.
    ASSERT_EQ(png.Decode(Bytes(file)), Outcome::Decoded) << png.Reason();
    EXPECT_EQ(png.GetWidth(), c.width);
    EXPECT_EQ(png.GetHeight(), c.height);
    std::string ours, devils;
    const std::vector<std::uint32_t> pixels = Copied(png, &ours);
    ASSERT_EQ(pixels.size(), std::size_t{c.width} * c.height);
    // Pixels and masks must equal DevIL's, and the loader must hand back this reader's result.
    EXPECT_EQ(pixels, ThroughDevil(file, &devils));
    EXPECT_EQ(ours, devils);
    EXPECT_EQ(ThroughLoader(file), pixels);
  }
}

// Each of these must be answered NotMine, not Refused, so the loader passes it to DevIL and gets
// DevIL's pixels.
TEST_F(ImageDataPngTest, KindsItLeavesStillLoadThroughDevil) {
  // A 2 x 1 palette image, a 16-bit RGBA one, an interlaced RGBA one and an RGB one with a
  // transparent colour.
  std::string palette = "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", Header(2, 1, 8, 3)) +
                        PngChunk("PLTE", std::string("\xFF\x00\x00\x00\x00\xFF", 6)) +
                        PngChunk("IDAT", Deflate(std::string("\x00\x00\x01", 3))) + PngChunk("IEND", {});
  std::string deep = "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", Header(1, 1, 16, 6)) +
                     PngChunk("IDAT", Deflate(std::string("\x00\x12\x34\x56\x78\x9A\xBC\xFF\xFF", 9))) + PngChunk("IEND", {});
  std::string interlaced = "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", Header(1, 1, 8, 6, 1)) +
                           PngChunk("IDAT", Deflate(std::string("\x00\x10\x20\x30\xFF", 5))) + PngChunk("IEND", {});
  // An RGB image whose tRNS chunk names a transparent colour.
  std::string keyed = Png(3, 2, 2, 0, 1, PngChunk("tRNS", std::string("\x00\x01\x00\x02\x00\x03", 6)));
  for (const std::string* file : {&palette, &deep, &interlaced, &keyed}) {
    ImageDataPng png;
    EXPECT_EQ(png.Decode(Bytes(*file)), Outcome::NotMine);
    const std::vector<std::uint32_t> devils = ThroughDevil(*file);
    ASSERT_FALSE(devils.empty());
    EXPECT_EQ(ThroughLoader(*file), devils);
  }
  // Palette row "\x00\x00\x01" is filter 0 with indices 0 and 1, so red then blue, both opaque.
  EXPECT_EQ(ThroughLoader(palette), (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF0000FFu}));
}

TEST_F(ImageDataPngTest, BrokenAndOversizedFilesAreRefusedWithTheirReason) {
  const std::string good = Png(4, 4, 6);
  const std::string signature = "\x89PNG\r\n\x1A\n";
  std::string badCrc = good;
  // 8 signature bytes, then IHDR's length and type (8), then its 13 data bytes, reaches the first
  // CRC byte; its low bit is flipped.
  badCrc[signature.size() + 8 + 13] ^= 1;  // IHDR's CRC
  // Filter byte 5 lies past the defined 0 to 4.
  std::string badFilter = signature + PngChunk("IHDR", Header(1, 1, 8, 0)) +
                          PngChunk("IDAT", Deflate(std::string("\x05\x00", 2))) + PngChunk("IEND", {});
  // 2 x 2 grey needs 2 × (1 + 2) = 6 bytes; only 4 are given.
  std::string shortData = signature + PngChunk("IHDR", Header(2, 2, 8, 0)) +
                          PngChunk("IDAT", Deflate(std::string("\x00\x01\x02\x00", 4))) + PngChunk("IEND", {});
  std::string garbage = signature + PngChunk("IHDR", Header(2, 1, 8, 0)) + PngChunk("IDAT", "not zlib") + PngChunk("IEND", {});
  // 8192 x 8192 RGBA from 30 bytes of data: refused before its 256 MB are asked for.
  std::string huge = signature + PngChunk("IHDR", Header(8192, 8192, 8, 6)) +
                     PngChunk("IDAT", std::string(30, '\0')) + PngChunk("IEND", {});
  // One pixel past the 8192 limit.
  std::string wide = signature + PngChunk("IHDR", Header(8193, 1, 8, 6)) + PngChunk("IEND", {});
  std::string empty = signature + PngChunk("IHDR", Header(0, 5, 8, 6)) + PngChunk("IEND", {});
  // 3 is not a valid depth for colour type 6.
  std::string badDepth = signature + PngChunk("IHDR", Header(1, 1, 3, 6)) + PngChunk("IEND", {});
  std::string split = Png(4, 4, 6, 0, 2);
  // Inserts a tEXt chunk 4 bytes before the second "IDAT", at that chunk's length field, so the
  // data comes in two runs.
  split.insert(split.find("IDAT", split.find("IDAT") + 4) - 4, PngChunk("tEXt", "a\0b"));
  // An upper-case first letter marks ABCD as critical under PNG's naming rule.
  std::string unknown = Png(4, 4, 6, 0, 1, PngChunk("ABCD", "x"));
  // Drops the last 12 bytes, the empty IEND chunk (length, type, CRC).
  std::string noEnd = good.substr(0, good.size() - 12);
  std::string noData = signature + PngChunk("IHDR", Header(1, 1, 8, 6)) + PngChunk("IEND", {});
  // The signature is followed by a tEXt chunk, with IHDR pushed after it.
  std::string headerLater = signature + PngChunk("tEXt", "a") + good.substr(signature.size());

  const struct {
    const char* what;
    std::string file;
    const wchar_t* reason;
  } cases[] = {
      {"not a PNG", "GIF89a", L"no PNG signature"},
      {"a chunk longer than the file", good.substr(0, good.size() - 20), L"a chunk runs past the end of the file"},
      {"a CRC that does not match", badCrc, L"a critical chunk's CRC does not match"},
      {"an unknown filter", badFilter, L"a row of an unknown filter"},
      {"too little data", shortData, L"the image data ends early"},
      {"data that is no zlib stream", garbage, L"broken compressed data"},
      {"a size its data cannot hold", huge, L"less image data than the image needs"},
      {"wider than 8192", wide, L"more than 8192 pixels a side"},
      {"no pixels", empty, L"an image of no pixels"},
      {"a depth of no kind", badDepth, L"a header of no PNG kind"},
      {"data in two runs", split, L"image data in more than one run"},
      {"an unknown critical chunk", unknown, L"an unknown or repeated critical chunk"},
      {"no end chunk", noEnd, L"a chunk runs past the end of the file"},
      {"no data", noData, L"no image data"},
      {"a chunk before the header", headerLater, L"the file does not start with its header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImageDataPng png;
    // A refusal leaves the width 0, and the loader returns nothing instead of passing the file on.
    EXPECT_EQ(png.Decode(Bytes(c.file)), Outcome::Refused);
    EXPECT_STREQ(png.Reason(), c.reason);
    EXPECT_EQ(png.GetWidth(), 0u);
    EXPECT_TRUE(ThroughLoader(c.file).empty());
  }
  // debugOutput is never cleared inside the loop, so this finds the loader's log line for the
  // unknown-filter case.
  EXPECT_NE(system.debugOutput.find("is not decoded: a row of an unknown filter"), std::string::npos);
}

}  // namespace
