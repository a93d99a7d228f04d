// The picture gate in front of the decoders: each format's structure read and refused with a
// reason before a decoder sees it; the hostile shapes that once crashed, hung or exhausted
// DevIL; and the pictures that pass, decoded (JPEG by libjpeg).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/ImageGate.h"
#include "Core/Render/ImageLoader.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

namespace {

using test::Deflate;
using test::MemoryTexture;
using test::PngChunk;

render::ImageGateVerdict Check(const std::string& bytes, const wchar_t* extension) {
  return render::CheckImageFile({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, extension);
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

void PutLe16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes.at(at) = static_cast<char>(value);
  bytes.at(at + 1) = static_cast<char>(value >> 8);
}

void PutBe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>(value >> (8 * (size - 1 - i)));
}

std::string BigEndian32(std::uint32_t value) {
  std::string bytes(4, '\0');
  PutBe(bytes, 0, value, 4);
  return bytes;
}

// --- PNG made chunk by chunk, checksums right ---

std::string PngHeader(std::uint32_t width, std::uint32_t height, int depth = 8, int colour = 6, int interlace = 0) {
  return BigEndian32(width) + BigEndian32(height) + Bytes({depth, colour, 0, 0, interlace});
}

std::string Png(const std::vector<std::string>& chunks) {
  std::string png = "\x89PNG\r\n\x1A\n";
  for (const std::string& chunk : chunks) png += chunk;
  return png;
}

// A width × height RGBA picture whose raw rows (filter byte first) are given.
std::string RgbaPng(std::uint32_t width, std::uint32_t height, const std::string& raw, int interlace = 0) {
  return Png({PngChunk("IHDR", PngHeader(width, height, 8, 6, interlace)), PngChunk("IDAT", Deflate(raw)),
              PngChunk("IEND", "")});
}

// Unfiltered raw rows of opaque pixels of one value each.
std::string RawRows(std::uint32_t rows, std::uint32_t columns) {
  std::string raw;
  for (std::uint32_t y = 0; y < rows; ++y) raw += '\0' + std::string(std::size_t{columns} * 4, '\xFF');
  return raw;
}

class ImageGateTest : public ::testing::Test {
 protected:
  void SetUp() override { base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>()); }
  void TearDown() override { base::SingletoneRegistry::DestroyAll(); }

  std::unique_ptr<MemoryTexture> Load(const std::string& bytes, const wchar_t* extension) {
    base::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::unique_ptr<render::ImageData> data = render::ImageLoader::Instance()->Load(stream, extension);
    if (!data) return nullptr;
    auto texture = render.MakeTexture("T", 0, 0);
    if (texture->CreateFromImage(*data) != QS_OK) return nullptr;
    return texture;
  }

  bool Logged(const std::string& text) const { return system.debugOutput.find(text) != std::string::npos; }

  // The gate refuses the file with a reason containing `reason`, and so does the loader, with
  // a reason in the log and before DevIL is started.
  void ExpectRefused(const std::string& file, const wchar_t* extension, const std::string& reason) {
    const render::ImageGateVerdict verdict = Check(file, extension);
    EXPECT_FALSE(verdict.accepted);
    const std::string said(verdict.reason.begin(), verdict.reason.end());
    EXPECT_NE(said.find(reason), std::string::npos) << "reason: " << said;
    // A fresh loader, to see whether DevIL is started.
    base::SingletoneRegistry::DestroyAll();
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    system.debugOutput.clear();
    EXPECT_EQ(Load(file, extension), nullptr);
    // PNGs of the kinds our own reader decodes are refused by it, with its own reason.
    const bool ours = std::wstring_view(extension) == L".png" && Logged("the .png file is not decoded: ");
    EXPECT_TRUE(ours || Logged("image file refused: " + said)) << system.debugOutput;
    EXPECT_FALSE(render::ImageLoader::Instance()->IsDevilStarted()) << "DevIL saw the file";
  }

  test::FakeSystem system;
  test::RecordingRender render;
};

struct Case {
  const char* label;
  std::function<std::string()> file;
  const char* reason;  // part of the reason; null when the gate takes the file
};

void RunTable(ImageGateTest& test, const std::vector<Case>& cases, const wchar_t* extension,
              const std::function<void(const std::string&, const wchar_t*, const std::string&)>& refused) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string file = c.file();
    if (c.reason) {
      refused(file, extension, c.reason);
    } else {
      const render::ImageGateVerdict verdict = Check(file, extension);
      EXPECT_TRUE(verdict.accepted) << std::string(verdict.reason.begin(), verdict.reason.end());
    }
  }
  (void)test;
}

#define RUN_TABLE(cases, extension) \
  RunTable(*this, cases, extension, [this](auto& f, auto e, auto& r) { ExpectRefused(f, e, r); })

// --- The shapes that broke DevIL ---

TEST_F(ImageGateTest, HostileShapesAreRefusedBeforeDevilSeesThem) {
  // GIF87a, screen 0 x 7, one frame at top 988 of 1792 x 0 pixels, LZW code size 26: DevIL
  // wrote past its image and called it decoded.
  std::string gif87 = "GIF87a" + Bytes({0, 0, 7, 0, 0x80, 0, 0}) + std::string(6, '\x10');
  gif87 += Bytes({0x2C, 0, 0, 0xDC, 0x03, 0x00, 0x07, 0, 0, 0, 26});
  while (gif87.size() < 98) gif87 += Bytes({8, 1, 2, 3, 4, 5, 6, 7, 8});
  gif87 += Bytes({0, 0x3B});
  ExpectRefused(gif87, L".gif", "GIF screen size 0 x 7");
  // The same frame on a screen of a real size still meets the frame's own checks.
  std::string onScreen = gif87;
  PutLe16(onScreen, 6, 2000);
  PutLe16(onScreen, 8, 1000);
  ExpectRefused(onScreen, L".gif", "GIF frame 1 has no pixels");

  // SOI, then an APP0 segment of 0xB102 bytes in a file of 20: DevIL looped for ever.
  ExpectRefused(Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0xB1, 0x02, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}), L".jpg",
                "JPEG segment at byte 4 runs past the end of the file");

  // 23 bytes of TGA claiming 36,608 x 65,535 pixels: DevIL took 3 GB and ran on.
  ExpectRefused(Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x8F, 0xFF, 0xFF, 32, 8, 1, 2, 3, 4, 5}), L".tga",
                "TGA size 36608 x 65535");

  // 9 bytes of GIF header: DevIL asked for 2.3 GB.
  ExpectRefused("GIF89a" + Bytes({0xFF, 0xFF, 0x8C}), L".gif", "not a GIF file");
  ExpectRefused("GIF89a" + Bytes({0xFF, 0xFF, 0x8C, 0x8C, 0, 0, 0, 0x3B}), L".gif", "GIF screen size 65535 x 35980");

  // Files DevIL rejected while leaking: a GIF with a colour table whose data stops inside its
  // frame, a PNG whose image data is no zlib stream.
  const std::string gif = test::GifFile({0, 1, 1, 0}, 2, 2, {0xFF0000, 0x00FF00});
  ExpectRefused(gif.substr(0, gif.size() - 4), L".gif", "image data runs past the end of the file");
  ExpectRefused(Png({PngChunk("IHDR", PngHeader(2, 2)), PngChunk("IDAT", "not zlib at all"), PngChunk("IEND", "")}),
                L".png", "not a valid zlib stream");
}

// --- Each format's table ---

TEST_F(ImageGateTest, PngStructure) {
  const std::string raw = RawRows(2, 3);
  const std::vector<Case> cases = {
      {"valid", [&] { return RgbaPng(3, 2, raw); }, nullptr},
      {"an unknown ancillary chunk",
       [&] {
         return Png({PngChunk("IHDR", PngHeader(3, 2)), PngChunk("teXt", "a\0b"), PngChunk("IDAT", Deflate(raw)),
                     PngChunk("IEND", "")});
       },
       nullptr},
      {"image data split over two chunks",
       [&] {
         const std::string packed = Deflate(raw);
         return Png({PngChunk("IHDR", PngHeader(3, 2)), PngChunk("IDAT", packed.substr(0, 5)),
                     PngChunk("IDAT", packed.substr(5)), PngChunk("IEND", "")});
       },
       nullptr},
      {"not a PNG", [&] { return std::string("\x89PNX\r\n\x1A\n") + RgbaPng(3, 2, raw).substr(8); }, "not a PNG file"},
      {"bad checksum",
       [&] {
         std::string f = RgbaPng(3, 2, raw);
         f[f.size() - 1] ^= 1;
         return f;
       },
       "fails its checksum"},
      {"chunk longer than the file",
       [&] {
         std::string f = RgbaPng(3, 2, raw);
         PutBe(f, 33, 0x7FFFFFF0, 4);
         return f;
       },
       "runs past the end of the file"},
      {"no IEND", [&] { return Png({PngChunk("IHDR", PngHeader(3, 2)), PngChunk("IDAT", Deflate(raw))}); },
       "ends before its IEND chunk"},
      {"width 8193", [&] { return RgbaPng(8193, 2, raw); }, "PNG size 8193 x 2"},
      {"height 0", [&] { return RgbaPng(3, 0, ""); }, "PNG size 3 x 0"},
      {"depth 3", [&] { return Png({PngChunk("IHDR", PngHeader(3, 2, 3, 6)), PngChunk("IEND", "")}); },
       "values the format does not have"},
      {"8192 x 8192 at 16 bits",
       [&] { return Png({PngChunk("IHDR", PngHeader(8192, 8192, 16, 6)), PngChunk("IDAT", "x"), PngChunk("IEND", "")}); },
       "too large"},
      {"header not first", [&] { return Png({PngChunk("IDAT", Deflate(raw)), PngChunk("IEND", "")}); },
       "does not start with its header"},
      {"no image data", [&] { return Png({PngChunk("IHDR", PngHeader(3, 2)), PngChunk("IEND", "")}); },
       "has no image data"},
      {"one row short", [&] { return RgbaPng(3, 3, raw); }, "bytes of"},
      {"one row over", [&] { return RgbaPng(3, 1, raw); }, "holds more than its size"},
      {"filter 5",
       [&] {
         std::string r = raw;
         r[13] = 5;
         return RgbaPng(3, 2, r);
       },
       "unknown filter"},
      {"image data split by a chunk",
       [&] {
         const std::string packed = Deflate(raw);
         return Png({PngChunk("IHDR", PngHeader(3, 2)), PngChunk("IDAT", packed.substr(0, 5)), PngChunk("tEXt", "a"),
                     PngChunk("IDAT", packed.substr(5)), PngChunk("IEND", "")});
       },
       "split by other chunks"},
      {"colour indices without a palette",
       [&] { return Png({PngChunk("IHDR", PngHeader(3, 2, 8, 3)), PngChunk("IDAT", Deflate(raw)), PngChunk("IEND", "")}); },
       "without a palette"},
      {"unknown critical chunk",
       [&] {
         return Png({PngChunk("IHDR", PngHeader(3, 2)), PngChunk("ABCD", ""), PngChunk("IDAT", Deflate(raw)),
                     PngChunk("IEND", "")});
       },
       "critical chunk ABCD"},
      // Interlaced 2 x 2: pass 1 one pixel, pass 6 one pixel, pass 7 a row of two.
      {"interlaced", [&] { return RgbaPng(2, 2, RawRows(2, 1) + RawRows(1, 2), 1); }, nullptr},
      {"interlaced read as one pass", [&] { return RgbaPng(2, 2, RawRows(2, 2), 1); }, "unknown filter"},
  };
  RUN_TABLE(cases, L".png");

  // Cut anywhere, a PNG is refused.
  const std::string whole = RgbaPng(3, 2, raw);
  for (std::size_t size = 0; size < whole.size(); ++size) EXPECT_FALSE(Check(whole.substr(0, size), L".png").accepted) << size;
}

TEST_F(ImageGateTest, GifStructure) {
  const std::string valid = test::GifFile({0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2}, 4, 3, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  constexpr std::size_t kFrame = 13 + 12;  // after the header and the colour table of four
  auto changed = [&](std::size_t at, std::uint32_t value) {
    std::string f = valid;
    PutLe16(f, at, value);
    return f;
  };
  const std::vector<Case> cases = {
      {"valid", [&] { return valid; }, nullptr},
      {"an extension before the frame",
       [&] { return valid.substr(0, kFrame) + Bytes({0x21, 0xF9, 4, 0, 0, 0, 0, 0}) + valid.substr(kFrame); }, nullptr},
      {"GIF90a", [&] { return "GIF90a" + valid.substr(6); }, "not a GIF file"},
      {"screen 8193 wide", [&] { return changed(6, 8193); }, "GIF screen size 8193 x 3"},
      {"frame past the right edge", [&] { return changed(kFrame + 1, 1); }, "GIF frame 1 lies outside the 4 x 3 screen"},
      {"frame past the bottom", [&] { return changed(kFrame + 3, 1); }, "lies outside"},
      {"frame of width 0", [&] { return changed(kFrame + 5, 0); }, "GIF frame 1 has no pixels"},
      {"frame of height 0", [&] { return changed(kFrame + 7, 0); }, "has no pixels"},
      {"LZW code size 1",
       [&] {
         std::string f = valid;
         f[kFrame + 10] = 1;
         return f;
       },
       "LZW code size 1"},
      {"LZW code size 12",
       [&] {
         std::string f = valid;
         f[kFrame + 10] = 12;
         return f;
       },
       "LZW code size 12"},
      {"local colour table past the end",
       [&] {
         std::string f = valid.substr(0, kFrame + 10);
         f[kFrame + 9] = static_cast<char>(0x87);
         return f + std::string(100, '\0');
       },
       "colour table runs past the end"},
      {"no trailer", [&] { return valid.substr(0, valid.size() - 1); }, "ends before its trailer"},
      {"unknown block", [&] { return valid.substr(0, valid.size() - 1) + "\x42"; }, "GIF block 0x42"},
      {"no frame", [&] { return valid.substr(0, kFrame) + ";"; }, "has no frame"},
      {"a second frame outside the screen",
       [&] {
         const std::string frame = valid.substr(kFrame, valid.size() - 1 - kFrame);
         std::string second = frame;
         PutLe16(second, 3, 2);  // top 2 of a 3-row frame
         return valid.substr(0, kFrame) + frame + second + ";";
       },
       "GIF frame 2 lies outside"},
      {"frames that together make too large a picture",
       [&] {
         std::string f = changed(6, 8192);
         PutLe16(f, 8, 8192);
         const std::string frame = valid.substr(kFrame, valid.size() - 1 - kFrame);
         return f.substr(0, kFrame) + frame + frame + ";";
       },
       "GIF of 2 frames is too large"},
  };
  RUN_TABLE(cases, L".gif");
  for (std::size_t size = 0; size < valid.size(); ++size) EXPECT_FALSE(Check(valid.substr(0, size), L".gif").accepted) << size;
}

TEST_F(ImageGateTest, JpegStructure) {
  const std::vector<std::uint32_t> pixels(64, 0xFF2080C0);
  const std::string valid = test::JpegFile(pixels, 8, 8);
  // The frame header's place; the encoder writes SOI, APP0 (JFIF), the tables, then SOF0.
  const std::size_t frame = valid.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  auto changed = [&](std::size_t at, std::uint32_t value, int size) {
    std::string f = valid;
    PutBe(f, at, value, size);
    return f;
  };
  const std::size_t scan = valid.find("\xFF\xDA");
  const std::vector<Case> cases = {
      {"valid", [&] { return valid; }, nullptr},
      {"progressive", [&] { return test::JpegFile(pixels, 8, 8, true); }, nullptr},
      {"fill bytes and a restart marker before a segment",
       [&] { return valid.substr(0, frame) + Bytes({0xFF, 0xFF, 0xFF, 0xD0}) + valid.substr(frame); }, nullptr},
      {"no SOI", [&] { return valid.substr(2); }, "not a JPEG file"},
      {"height 0 (given later by a DNL marker)", [&] { return changed(frame + 5, 0, 2); }, "JPEG size 8 x 0"},
      {"width 8193", [&] { return changed(frame + 7, 8193, 2); }, "JPEG size 8193 x 8"},
      {"12-bit samples", [&] { return changed(frame + 4, 12, 1); }, "JPEG of 12 bits a sample"},
      {"lossless", [&] { return changed(frame + 1, 0xC3, 1); }, "process of marker 0xc3"},
      {"sampling factor 0", [&] { return changed(frame + 11, 0x00, 1); }, "sampling or tables"},
      {"frame header length wrong", [&] { return changed(frame + 2, 20, 2); }, "frame header of the wrong length"},
      {"segment past the end", [&] { return changed(frame + 2, 0xFFFF, 2); }, "runs past the end of the file"},
      {"segment length 1", [&] { return changed(2 + 2, 1, 2); }, "runs past the end of the file"},
      {"no frame header before the scan", [&] { return valid.substr(0, frame) + valid.substr(scan); },
       "scan before its frame header"},
      {"two frame headers",
       [&] { return valid.substr(0, scan) + valid.substr(frame, valid[frame + 3] + 2) + valid.substr(scan); },
       "second frame header"},
      {"end of image before the scan", [&] { return valid.substr(0, frame) + Bytes({0xFF, 0xD9}); },
       "marker 0xd9 before the image data"},
      {"not a marker", [&] { return valid.substr(0, frame) + "x" + valid.substr(frame); }, "marker expected"},
  };
  RUN_TABLE(cases, L".jpg");
  std::string fourComponents = valid.substr(0, frame) + valid.substr(frame, 2) +
                               Bytes({0, 20, 8, 0, 8, 0, 8, 4, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 4, 0x11, 0}) +
                               valid.substr(scan);
  EXPECT_NE(std::wstring(Check(fourComponents, L".jpg").reason).find(L"JPEG of 4 components"), std::wstring::npos);
}

TEST_F(ImageGateTest, TgaStructure) {
  const std::vector<std::uint32_t> pixels(6, 0xFF112233);
  const std::string valid = test::TgaFile(pixels, 3, 2);
  auto header = [&](std::initializer_list<std::pair<std::size_t, int>> bytes) {
    std::string f = valid;
    for (const auto& [at, value] : bytes) f.at(at) = static_cast<char>(value);
    return f;
  };
  // Run-length, 32 bits: one packet of six repeats.
  const std::string runs = header({{2, 10}}).substr(0, 18) + Bytes({0x85, 0x33, 0x22, 0x11, 0xFF});
  const std::vector<Case> cases = {
      {"valid", [&] { return valid; }, nullptr},
      {"run-length", [&] { return runs; }, nullptr},
      {"grey", [&] { return header({{2, 3}, {16, 8}}).substr(0, 18 + 6); }, nullptr},
      {"width 0", [&] { return header({{12, 0}, {13, 0}}); }, "TGA size 0 x 2"},
      {"type 32 (Huffman)", [&] { return header({{2, 32}}); }, "TGA image type 32 is not read"},
      {"type 0 (no image)", [&] { return header({{2, 0}}); }, "TGA image type 0 is not read"},
      {"colour map type 2", [&] { return header({{1, 2}}); }, "is not read"},
      {"true colour of 12 bits", [&] { return header({{16, 12}}); }, "of 12 bits a pixel"},
      {"colour-mapped without a map", [&] { return header({{2, 1}, {16, 8}}); }, "of 8 bits a pixel"},
      {"colour map of 0 entries", [&] { return header({{1, 1}, {7, 24}}); }, "colour map of 0 entries"},
      {"colour map past the end", [&] { return header({{1, 1}, {5, 0xFF}, {6, 0x7F}, {7, 32}}); },
       "colour map run past the end"},
      {"identification past the end", [&] { return header({{0, 255}}); }, "identification and colour map run past"},
      {"pixels past the end", [&] { return valid.substr(0, valid.size() - 1); }, "pixels run past the end"},
      {"run-length data too short", [&] { return header({{2, 10}, {12, 0x00}, {13, 0x10}}).substr(0, 18 + 5); },
       "too short for 8192 pixels"},
      {"colour-mapped", [&] { return test::MappedTgaFile(3, 2, {0xFF000000, 0xFFFFFFFF}, Bytes({0, 1, 0, 1, 0, 1})); },
       nullptr},
      // DevIL fills only the first entry of such a map, and the pixels show the heap.
      {"colour map of 16-bit entries",
       [&] { return test::MappedTgaFile(3, 2, {0xFF000000, 0xFFFFFFFF}, Bytes({0, 1, 0, 1, 0, 1}), false, 0, 16); },
       "TGA colour map of 16 bits an entry is not read"},
      {"colour map of 15-bit entries",
       [&] { return test::MappedTgaFile(3, 2, {0xFF000000, 0xFFFFFFFF}, Bytes({0, 1, 0, 1, 0, 1}), true, 0, 15); },
       "TGA colour map of 15 bits an entry is not read"},
  };
  RUN_TABLE(cases, L".tga");
}

TEST_F(ImageGateTest, BmpStructure) {
  const std::vector<std::uint32_t> pixels(6, 0xFF112233);
  const std::string valid = test::BmpFile(pixels, 3, 2);
  auto changed = [&](std::size_t at, std::uint32_t value, int size) {
    std::string f = valid;
    for (int i = 0; i < size; ++i) f.at(at + static_cast<std::size_t>(i)) = static_cast<char>(value >> (8 * i));
    return f;
  };
  const std::vector<Case> cases = {
      {"valid", [&] { return valid; }, nullptr},
      {"top-down", [&] { return test::BmpFile(pixels, 3, 2, false); }, nullptr},
      {"not BM", [&] { return "MB" + valid.substr(2); }, "not a BMP file"},
      {"header of 20 bytes", [&] { return changed(14, 20, 4); }, "BMP header of 20 bytes"},
      {"header past the end", [&] { return valid.substr(0, 30); }, "ends inside its header"},
      {"width 8193", [&] { return changed(18, 8193, 4); }, "BMP size 8193 x 2"},
      {"height -2^31", [&] { return changed(22, 0x80000000u, 4); }, "BMP size 3 x 2147483648"},
      {"two planes", [&] { return changed(26, 2, 2); }, "with 2 planes"},
      {"7 bits a pixel", [&] { return changed(28, 7, 2); }, "BMP of 7 bits a pixel"},
      {"compression 4 (JPEG)", [&] { return changed(30, 4, 4); }, "BMP compression 4"},
      {"run-length with 32 bits", [&] { return changed(30, 1, 4); }, "BMP compression 1 with 32 bits"},
      {"pixels start past the end", [&] { return changed(10, 0xFFFFFF00u, 4); }, "start past the end"},
      // Found by fuzzing: DevIL read on from the header past the end of the file.
      {"pixels at offset 0", [&] { return changed(10, 0, 4); }, "start inside its header"},
      {"colour masks and pixels at the masks",
       [&] {
         std::string f = changed(30, 3, 4);
         return f;
       },
       "start inside its header"},
      {"pixels past the end", [&] { return valid.substr(0, valid.size() - 1); }, "pixels run past the end"},
      {"palette past the end",
       [&] {
         std::string f = changed(28, 8, 2);
         return f.substr(0, 54 + 16);
       },
       "palette runs past the end"},
      {"palette of more colours than the bits give",
       [&] {
         std::string f = changed(28, 1, 2);
         PutLe16(f, 46, 3);
         return f;
       },
       "palette of 3 colours"},
  };
  RUN_TABLE(cases, L".bmp");

  // Run-length pixels: DevIL leaves the pixels the ops skip as whatever its storage held, and
  // zeroed storage would show palette entry 0 there, so every pixel must be written.
  const std::vector<std::uint32_t> two = {0xFF000000, 0xFFFFFFFF};
  auto rle8 = [&](const std::string& ops, std::uint32_t width = 4, std::uint32_t height = 2) {
    return [=] { return test::IndexedBmpFile(width, height, two, ops, 1); };
  };
  // DevIL reads sixteen colours for 4 bits whatever the header says.
  const std::vector<std::uint32_t> sixteen(16, 0xFF808080);
  auto rle4 = [&](const std::string& ops) { return [=] { return test::IndexedBmpFile(4, 2, sixteen, ops, 2); }; };
  const std::string endOfLine = Bytes({0, 0}), endOfBitmap = Bytes({0, 1});
  const std::vector<Case> runs = {
      // A run of four, end of line; three pixels given one by one (and a byte to keep words whole)
      // and a run of one.
      {"run-length 8", rle8(Bytes({4, 1}) + endOfLine + Bytes({0, 3, 1, 0, 1, 0, 1, 0}) + endOfLine + endOfBitmap),
       nullptr},
      {"run-length 8, one run over both rows", rle8(Bytes({8, 1}) + endOfBitmap), nullptr},
      {"run-length 8, a delta that does not move", rle8(Bytes({4, 1, 0, 2, 0, 0, 4, 0}) + endOfBitmap), nullptr},
      {"run-length 4", rle4(Bytes({4, 0x10}) + endOfLine + Bytes({0, 4, 0x01, 0x10}) + endOfLine + endOfBitmap), nullptr},
      // 64 x 64 pixels, then only the end of the bitmap (and bytes enough that the size passes).
      {"run-length 8 of nothing but its end", rle8(endOfBitmap + std::string(62, '\0'), 64, 64),
       "BMP run-length data leaves pixels 0 to 4095 unwritten"},
      {"run-length 8, a delta over pixels", rle8(Bytes({2, 1, 0, 2, 2, 0, 4, 0}) + endOfBitmap),
       "BMP run-length data leaves pixels 2 to 3 unwritten"},
      {"run-length 8, a delta down a row", rle8(Bytes({4, 1, 0, 2, 0, 1}) + endOfBitmap),
       "BMP run-length data leaves pixels 4 to 7 unwritten"},
      {"run-length 8, end of line early", rle8(Bytes({2, 1}) + endOfLine + Bytes({4, 0}) + endOfBitmap),
       "BMP run-length data leaves pixels 2 to 3 unwritten"},
      {"run-length 8, end of the bitmap early", rle8(Bytes({4, 1}) + endOfLine + Bytes({3, 0}) + endOfBitmap),
       "BMP run-length data leaves pixels 7 to 7 unwritten"},
      {"run-length 8, data ends early", rle8(Bytes({4, 1}) + endOfLine + Bytes({3, 0})),
       "BMP run-length data ends after 7 of 8 pixels"},
      {"run-length 8, pixels given one by one past the data", rle8(Bytes({4, 1, 0, 4, 1, 0})),
       "BMP run-length data ends after 4 of 8 pixels"},
      {"run-length 4, a delta over pixels", rle4(Bytes({2, 0x11, 0, 2, 2, 0, 4, 0}) + endOfBitmap),
       "BMP run-length data leaves pixels 2 to 3 unwritten"},
  };
  RUN_TABLE(runs, L".bmp");
}

TEST_F(ImageGateTest, OnlyTheFiveExtensionsHaveAFormat) {
  const std::string png = RgbaPng(3, 2, RawRows(2, 3));
  EXPECT_TRUE(Check(png, L".pngx").accepted);
  for (const wchar_t* extension : {L".dds", L".PNG", L"", L".jpeg"}) {
    const render::ImageGateVerdict verdict = Check(png, extension);
    EXPECT_FALSE(verdict.accepted);
    EXPECT_NE(verdict.reason.find(L"no picture format"), std::wstring::npos);
  }
}

// --- What passes is decoded ---

TEST_F(ImageGateTest, GifPassesTheGateAndIsThenRefused) {
  // Found by fuzzing: a 4 x 3 frame well inside a 1024 x 2096 screen whose LZW data has one bit
  // changed made DevIL's GIF decoder read outside its tables. No header says so.
  const std::string damaged = "GIF89a" + Bytes({0x00, 0x04, 0x30, 0x08, 0x81, 0, 0, 0xFF, 0x16, 0, 0, 0xFF, 0, 0, 0,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 0xEC, 0, 0, 0, 4, 0, 3, 0, 0, 2, 7, 0x40,
                                                0x34, 0x23, 0x01, 0x11, 0x00, 0x2F, 0, 0x3B});
  const std::string whole = test::GifFile({0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2}, 4, 3, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  for (const std::string* gif : {&damaged, &whole}) {
    EXPECT_TRUE(Check(*gif, L".gif").accepted);
    system.debugOutput.clear();
    EXPECT_EQ(Load(*gif, L".gif"), nullptr);
    EXPECT_TRUE(Logged("image file refused: GIF pictures are not decoded")) << system.debugOutput;
    EXPECT_FALSE(render::ImageLoader::Instance()->IsDevilStarted());
  }
}

TEST_F(ImageGateTest, PicturesThatPassAreDecoded) {
  // Interlaced PNG through DevIL: each pass's pixels land in their place.
  std::string raw;
  for (std::uint32_t value : {0x11u, 0x22u}) raw += Bytes({0, int(value), 0, 0, 255});  // passes 1 and 6
  raw += Bytes({0, 0x33, 0, 0, 255, 0x44, 0, 0, 255});                             // pass 7: row 1
  const std::unique_ptr<MemoryTexture> png = Load(RgbaPng(2, 2, raw, 1), L".png");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->Pixel(0, 0), 0xFF110000u);
  EXPECT_EQ(png->Pixel(1, 0), 0xFF220000u);
  EXPECT_EQ(png->Pixel(0, 1), 0xFF330000u);
  EXPECT_EQ(png->Pixel(1, 1), 0xFF440000u);

  // Run-length TGA through DevIL.
  std::string tga = test::TgaFile(std::vector<std::uint32_t>(6, 0), 3, 2).substr(0, 18);
  tga[2] = 10;
  const std::unique_ptr<MemoryTexture> runs = Load(tga + Bytes({0x85, 0x33, 0x22, 0x11, 0x80}), L".tga");
  ASSERT_NE(runs, nullptr);
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(runs->Pixel(i % 3, i / 3), 0x80112233u) << i;

  // JPEG through libjpeg, baseline and progressive: near the colour, opaque, every pixel hit.
  const std::vector<std::uint32_t> pixels(16 * 8, 0xFF2080C0);
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::unique_ptr<MemoryTexture> jpeg = Load(test::JpegFile(pixels, 16, 8, progressive), L".jpg");
    ASSERT_NE(jpeg, nullptr);
    ASSERT_EQ(jpeg->GetWidth(), 16u);
    ASSERT_EQ(jpeg->GetHeight(), 8u);
    EXPECT_TRUE(jpeg->PaddingIntact());
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 16; ++x) {
        const std::uint32_t p = jpeg->Pixel(x, y);
        EXPECT_EQ(p >> 24, 0xFFu);
        for (int shift : {16, 8, 0}) EXPECT_NEAR(int((p >> shift) & 0xFF), int((0xFF2080C0u >> shift) & 0xFF), 3);
        EXPECT_TRUE(jpeg->IsPixelOpaque(static_cast<int>(x), static_cast<int>(y)));
      }
    }
    EXPECT_FALSE(jpeg->IsPixelOpaque(16, 0));
  }
}

TEST_F(ImageGateTest, JpegDamageBeyondTheHeadersIsRefusedByTheDecoder) {
  const std::vector<std::uint32_t> pixels(16 * 16, 0xFF2080C0);
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::string valid = test::JpegFile(pixels, 16, 16, progressive);
    const std::size_t scan = valid.find("\xFF\xDA");
    // Cut inside the image data (the gate has nothing to say): libjpeg would fill the rest
    // with grey; we refuse.
    for (std::size_t size = scan + 20; size < valid.size(); ++size) {
      system.debugOutput.clear();
      EXPECT_TRUE(Check(valid.substr(0, size), L".jpg").accepted) << size;
      EXPECT_EQ(Load(valid.substr(0, size), L".jpg"), nullptr) << size;
      EXPECT_TRUE(Logged("image file refused: JPEG not decoded")) << system.debugOutput;
    }
  }
}

// A multi-scan JPEG keeps every coefficient while it decodes: whatever the gate takes must fit
// libjpeg's memory, progressive 4:4:4 being the most a pixel holds. The smallest such picture
// past 128 MB of coefficients is enough to show it (the largest takes too long to make here).
TEST_F(ImageGateTest, ProgressiveJpegsOfFullColourResolutionFitTheDecodersMemory) {
  const std::string jpeg = test::SolidJpegFile(0xFF2080C0, 4800, 4800, /*progressive=*/true, /*fullChroma=*/true);
  ASSERT_TRUE(Check(jpeg, L".jpg").accepted);
  base::MemoryStream stream(jpeg.data(), static_cast<std::uint32_t>(jpeg.size()));
  const std::unique_ptr<render::ImageData> data = render::ImageLoader::Instance()->Load(stream, L".jpg");
  ASSERT_NE(data, nullptr) << system.debugOutput;
  EXPECT_EQ(data->GetWidth(), 4800u);
  EXPECT_EQ(data->GetHeight(), 4800u);
}

}  // namespace
