// Image decoding into a texture: the DDS reader and its masks, DevIL's formats, raw layer
// pixels and the loader's choice by extension. Textures are the recording back end's, whose
// rows lie further apart than they are wide.
#include <gtest/gtest.h>

#include <IL/il.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/ImageDataDDS.h"
#include "Core/Render/ImageDataDevil.h"
#include "Core/Render/ImageDataRaw.h"
#include "Core/Render/ImageLoader.h"
#include "tests/support/DdsFixtures.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

namespace {

using render::ImageData;
using namespace std::string_literals;
using test::MemoryTexture;

class ImageDataTest : public ::testing::Test {
 protected:
  void SetUp() override { base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>()); }
  void TearDown() override { base::SingletoneRegistry::DestroyAll(); }

  // The bytes through the loader into a new texture; null when the loader or the texture
  // refuses them.
  std::unique_ptr<MemoryTexture> Load(const std::string& bytes, const std::wstring& extension,
                                      const base::ImageInfo* info = nullptr) {
    base::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::unique_ptr<ImageData> data = render::ImageLoader::Instance()->Load(stream, extension, info);
    if (!data) return nullptr;
    auto texture = render.MakeTexture("T", 0, 0);
    if (texture->CreateFromImage(*data) != QS_OK) return nullptr;
    return texture;
  }

  // The mask as a picture: '#' for a hit pixel, '.' for the rest, rows joined by '/'.
  static std::string MaskPicture(const render::Texture& texture) {
    std::string picture;
    for (std::uint32_t y = 0; y < texture.GetHeight(); ++y) {
      if (y != 0) picture += '/';
      for (std::uint32_t x = 0; x < texture.GetWidth(); ++x) {
        picture += texture.IsPixelOpaque(static_cast<int>(x), static_cast<int>(y)) ? '#' : '.';
      }
    }
    return picture;
  }

  bool Logged(const std::string& text) const { return system.debugOutput.find(text) != std::string::npos; }

  test::FakeSystem system;
  test::RecordingRender render;
};

// --- DDS ---

// A DXT5 block: both alphas, the sixteen 3-bit indices (pixel n = row × 4 + column), and a
// colour block of black.
std::string Dxt5Block(std::uint8_t alpha0, std::uint8_t alpha1, const std::vector<int>& indices) {
  std::uint64_t bits = 0;
  for (std::size_t n = 0; n < 16; ++n) bits |= static_cast<std::uint64_t>(indices[n] & 7) << (3 * n);
  std::string block = {static_cast<char>(alpha0), static_cast<char>(alpha1)};
  for (int k = 0; k < 6; ++k) block.push_back(static_cast<char>(bits >> (8 * k)));
  return block + std::string(8, '\0');
}

// A DXT1 block: both 5:6:5 colours and the sixteen 2-bit indices.
std::string Dxt1Block(std::uint16_t colour0, std::uint16_t colour1, const std::vector<int>& indices) {
  std::string block = {static_cast<char>(colour0), static_cast<char>(colour0 >> 8), static_cast<char>(colour1),
                       static_cast<char>(colour1 >> 8)};
  for (int row = 0; row < 4; ++row) {
    int byte = 0;
    for (int column = 0; column < 4; ++column) byte |= (indices[static_cast<std::size_t>(row * 4 + column)] & 3) << (2 * column);
    block.push_back(static_cast<char>(byte));
  }
  return block;
}

// A DXT3 block: sixteen 4-bit alphas, then a DXT1 colour block.
std::string Dxt3Block(const std::vector<int>& nibbles) {
  std::string block;
  for (std::size_t n = 0; n < 16; n += 2) block.push_back(static_cast<char>((nibbles[n] & 15) | (nibbles[n + 1] & 15) << 4));
  return block + Dxt1Block(0xFFFF, 0, std::vector<int>(16, 0));
}

TEST_F(ImageDataTest, DdsHeaderTable) {
  const std::string block = Dxt5Block(255, 0, std::vector<int>(16, 0));
  const std::string valid = test::DdsFile(8, 4, "DXT5", block + block);
  struct Case {
    const char* label;
    std::function<std::string()> file;
    bool loads;
    const char* reason = "DDS image refused";  // logged when refused
  };
  // Two 32-bit pixels with other masks or another bit count.
  const auto uncompressed = [](std::uint32_t bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                               std::uint32_t alpha) {
    std::string f = test::DdsFile(2, 1, "", std::string(8, '\x7F'));
    test::PutU32(f, test::kDdsBitCountAt, bits);
    for (std::uint32_t i = 0; i < 4; ++i) test::PutU32(f, test::kDdsMasksAt + 4 * i, std::array{red, green, blue, alpha}[i]);
    return f;
  };
  const std::vector<Case> cases = {
      {"valid DXT5", [&] { return valid; }, true},
      {"bad magic", [&] { return "XDS " + valid.substr(4); }, false},
      {"no header", [&] { return valid.substr(0, 4); }, false},
      {"short header", [&] { return valid.substr(0, 100); }, false},
      {"header size 100",
       [&] {
         std::string f = valid;
         test::PutU32(f, test::kDdsHeaderSizeAt, 100);
         return f;
       },
       false},
      {"pixel format size 24",
       [&] {
         std::string f = valid;
         test::PutU32(f, test::kDdsPixelFormatSizeAt, 24);
         return f;
       },
       false},
      {"unknown code DXT2", [&] { return test::DdsFile(8, 4, "DXT2", block + block); }, false},
      {"unknown code ATI2", [&] { return test::DdsFile(8, 4, "ATI2", block + block); }, false},
      {"zero width", [&] { return test::DdsFile(0, 4, "DXT5", block + block); }, false},
      {"zero height", [&] { return test::DdsFile(8, 0, "DXT5", block + block); }, false},
      {"huge width", [&] { return test::DdsFile(100000, 4, "DXT5", block + block); }, false},
      {"huge height", [&] { return test::DdsFile(4, 0x40000000, "DXT5", block); }, false},
      {"payload one byte short", [&] { return valid.substr(0, valid.size() - 1); }, false},
      {"no payload", [&] { return valid.substr(0, test::kDdsPayloadAt); }, false},
      {"A8R8G8B8", [&] { return test::DdsFile(2, 1, "", std::string(8, '\x7F')); }, true},
      {"24-bit RGB", [&] { return uncompressed(24, 0xFF0000, 0xFF00, 0xFF, 0); }, false,
       "DDS image refused: 24-bit pixels; only 32-bit ones are read"},
      {"16-bit A1R5G5B5", [&] { return uncompressed(16, 0x7C00, 0x3E0, 0x1F, 0x8000); }, false,
       "DDS image refused: 16-bit pixels"},
      {"X8R8G8B8 (no alpha mask)", [&] { return uncompressed(32, 0xFF0000, 0xFF00, 0xFF, 0); }, true},
      {"A8B8G8R8 masks", [&] { return uncompressed(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000); }, true},
      {"B8G8R8A8 masks", [&] { return uncompressed(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF); }, true},
      {"A2R10G10B10 masks", [&] { return uncompressed(32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000); }, false,
       "channels are not whole bytes"},
      {"red and blue on one byte", [&] { return uncompressed(32, 0xFF, 0xFF00, 0xFF, 0xFF000000); }, false,
       "channels are not whole bytes"},
      {"no blue", [&] { return uncompressed(32, 0xFF0000, 0xFF00, 0, 0xFF000000); }, false,
       "channels are not whole bytes"},
      {"neither four-character code nor RGB",
       [&] {
         std::string f = test::DdsFile(2, 1, "", std::string(8, '\x7F'));
         test::PutU32(f, test::kDdsFlagsAt, 0x1);
         return f;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    system.debugOutput.clear();
    const std::unique_ptr<MemoryTexture> texture = Load(c.file(), L".dds");
    EXPECT_EQ(texture != nullptr, c.loads);
    if (!c.loads) {
      EXPECT_TRUE(Logged(c.reason)) << system.debugOutput;
    }
  }
}

TEST_F(ImageDataTest, UncompressedLayoutsOfWholeByteChannelsBecomeArgb) {
  // Stored bytes of one pixel, lowest address first: 0x11, 0x22, 0x33, 0x44.
  const std::string pixel = "\x11\x22\x33\x44";
  struct Case {
    const char* label;
    std::array<std::uint32_t, 4> masks;  // red, green, blue, alpha
    std::uint32_t argb;
  };
  const Case cases[] = {
      {"A8R8G8B8 as it is", {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x44332211u},
      {"X8R8G8B8 opaque", {0xFF0000, 0xFF00, 0xFF, 0}, 0xFF332211u},
      {"A8B8G8R8", {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 0x44112233u},
      {"X8B8G8R8 opaque", {0xFF, 0xFF00, 0xFF0000, 0}, 0xFF112233u},
      {"B8G8R8A8", {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, 0x11223344u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // 3 x 2 with a transparent pixel (alpha byte 0 wherever alpha lies) in the middle of row 1.
    std::string payload;
    for (int n = 0; n < 6; ++n) payload += n == 4 ? std::string(4, '\0') : pixel;
    std::string file = test::DdsFile(3, 2, "", payload);
    for (std::size_t i = 0; i < 4; ++i) test::PutU32(file, test::kDdsMasksAt + 4 * i, c.masks[i]);
    const std::unique_ptr<MemoryTexture> texture = Load(file, L".dds");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetKind(), ImageData::KindArgb);
    EXPECT_EQ(texture->Pixel(0, 0), c.argb);
    EXPECT_EQ(texture->Pixel(2, 1), c.argb);
    EXPECT_EQ(MaskPicture(*texture), c.masks[3] == 0 ? "###/###" : "###/#.#");
    EXPECT_TRUE(texture->PaddingIntact());
  }
}

TEST_F(ImageDataTest, DdsCopiesEveryLevelRowByRowAtItsPitch) {
  // 8 x 8 DXT1: two rows of two blocks, then the 4 x 4 and 2 x 2 levels of one block each.
  std::string level0;
  for (int b = 0; b < 4; ++b) level0 += Dxt1Block(static_cast<std::uint16_t>(0x1000 * (b + 1)), 0, std::vector<int>(16, b));
  const std::string further = std::string(8, '\x11') + std::string(8, '\x22');
  std::string file = test::DdsFile(8, 8, "DXT1", level0 + further);
  test::PutU32(file, test::kDdsMipCountAt, 3);
  const std::unique_ptr<MemoryTexture> texture = Load(file, L".dds");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetKind(), ImageData::KindDxt1);
  EXPECT_EQ(texture->GetWidth(), 8u);
  EXPECT_EQ(texture->GetHeight(), 8u);
  ASSERT_EQ(texture->Pitch(), 16u + MemoryTexture::kPitchPadding);
  ASSERT_EQ(texture->Bytes().size(), 2 * texture->Pitch());
  for (std::size_t row = 0; row < 2; ++row) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(texture->Bytes().data()) + row * texture->Pitch(), 16),
              level0.substr(row * 16, 16))
        << "block row " << row;
  }
  ASSERT_EQ(texture->FurtherLevels(), 2u);
  for (std::uint32_t level = 1; level <= 2; ++level) {
    ASSERT_EQ(texture->LevelPitch(level), 8u + MemoryTexture::kPitchPadding);
    ASSERT_EQ(texture->LevelBytes(level).size(), texture->LevelPitch(level));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(texture->LevelBytes(level).data()), 8),
              further.substr((level - 1) * 8, 8));
  }
  EXPECT_TRUE(texture->PaddingIntact());

  // Uncompressed: the pixels as they are, the mask from alpha > 10.
  const std::vector<std::uint32_t> pixels = {0x0A112233, 0x0B445566, 0xFF778899, 0x00000000};
  const std::unique_ptr<MemoryTexture> argb = Load(test::DdsFile(2, 2, "", test::ArgbBytes(pixels)), L".dds");
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb->GetKind(), ImageData::KindArgb);
  EXPECT_EQ(argb->Pixel(0, 0), pixels[0]);
  EXPECT_EQ(argb->Pixel(1, 0), pixels[1]);
  EXPECT_EQ(argb->Pixel(0, 1), pixels[2]);
  EXPECT_TRUE(argb->PaddingIntact());
  EXPECT_EQ(MaskPicture(*argb), ".#/#.");
}

// The mip count is the file's, but no more levels than the chain has or the payload holds.
TEST_F(ImageDataTest, DdsLevelsGoAsFarAsTheChainAndThePayload) {
  // 8 x 4 DXT5: levels of 2, 1, 1 and 1 blocks (8 x 4, 4 x 2, 2 x 1, 1 x 1).
  const std::string block = Dxt5Block(255, 0, std::vector<int>(16, 0));
  struct Case {
    const char* label;
    std::uint32_t declared;
    std::size_t blocks;
    std::uint32_t levels;  // 0: refused
    bool logged;
  };
  const Case cases[] = {
      {"count 0", 0, 2, 1, false},
      {"count 1", 1, 2, 1, false},
      {"whole chain", 4, 5, 4, false},
      {"part of the chain", 2, 5, 2, false},
      {"count past the chain", 9, 5, 4, true},
      {"huge count", 0xFFFFFFFFu, 5, 4, true},
      {"last level missing", 4, 4, 3, true},
      {"last level one byte short", 4, 5, 3, true},
      {"level 0 short", 4, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    system.debugOutput.clear();
    std::string payload;
    for (std::size_t b = 0; b < c.blocks; ++b) payload += block;
    if (std::string(c.label) == "last level one byte short") payload.pop_back();
    std::string file = test::DdsFile(8, 4, "DXT5", payload);
    test::PutU32(file, test::kDdsMipCountAt, c.declared);
    base::MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()));
    const std::unique_ptr<ImageData> data = render::ImageLoader::Instance()->Load(stream, L".dds");
    ASSERT_EQ(data != nullptr, c.levels != 0);
    if (data) {
      EXPECT_EQ(data->GetMipLevels(), c.levels);
      auto texture = render.MakeTexture("T", 0, 0);
      EXPECT_EQ(texture->CreateFromImage(*data), QS_OK);
      EXPECT_EQ(texture->FurtherLevels(), c.levels - 1);
      EXPECT_TRUE(texture->PaddingIntact());
    }
    EXPECT_EQ(Logged("DDS image"), c.logged) << system.debugOutput;
  }
}

TEST_F(ImageDataTest, DxtMasksFromHandMadeBlocks) {
  struct Case {
    const char* label;
    const char* code;
    std::string block;
    const char* mask;
  };
  // Index n for pixel n (mod the index range) makes each row show the index pattern.
  std::vector<int> ramp2(16), ramp3(16);
  for (int n = 0; n < 16; ++n) {
    ramp2[static_cast<std::size_t>(n)] = n % 4;
    ramp3[static_cast<std::size_t>(n)] = n % 8;
  }
  const std::vector<Case> cases = {
      // colour0 <= colour1: index 3 is transparent black.
      {"DXT1 three colours", "DXT1", Dxt1Block(0x0000, 0xFFFF, ramp2), "###./###./###./###."},
      {"DXT1 equal colours", "DXT1", Dxt1Block(0x1234, 0x1234, ramp2), "###./###./###./###."},
      // colour0 > colour1: four opaque colours.
      {"DXT1 four colours", "DXT1", Dxt1Block(0xFFFF, 0x0000, ramp2), "####/####/####/####"},
      // Nibble n is pixel n, low nibble first; 0 x 17 = 0 is out, 1 x 17 = 17 in.
      {"DXT3 nibbles", "DXT3", Dxt3Block({0, 1, 1, 0, 15, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1}), ".##./#.../...#/##.#"},
      // alpha0 <= alpha1 = 0, 255: a0, a1, 51, 102, 153, 204, then 0 (index 6) and 255 (index 7).
      {"DXT5 six values", "DXT5", Dxt5Block(0, 255, ramp3), ".###/##.#/.###/##.#"},
      // alpha0 > alpha1 = 20, 0: 20, 0, 17, 14, 11, 8, 5, 2.
      {"DXT5 eight values", "DXT5", Dxt5Block(20, 0, ramp3), "#.##/#.../#.##/#..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::unique_ptr<MemoryTexture> texture = Load(test::DdsFile(4, 4, c.code, c.block), L".dds");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(MaskPicture(*texture), c.mask);
  }
}

TEST_F(ImageDataTest, DxtMaskOfAFiveByFiveImageCoversThePartialBlocks) {
  // 2 x 2 blocks; the right and bottom ones cover one column or row of the image.
  std::vector<int> opaque(16, 1), clear(16, 0), diagonal(16, 0);
  for (int n = 0; n < 16; n += 5) diagonal[static_cast<std::size_t>(n)] = 1;
  const std::string payload = Dxt5Block(0, 255, diagonal) + Dxt5Block(0, 255, opaque) +  // block row 0
                              Dxt5Block(0, 255, clear) + Dxt5Block(0, 255, opaque);      // block row 1
  const std::unique_ptr<MemoryTexture> texture = Load(test::DdsFile(5, 5, "DXT5", payload), L".dds");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(MaskPicture(*texture), "#...#/.#..#/..#.#/...##/....#");
  // 25 bits in 4 bytes; nothing past the last pixel.
  ASSERT_EQ(texture->GetMask().size(), 4u);
  EXPECT_EQ(texture->GetMask()[3], 0x01);
  EXPECT_FALSE(texture->IsPixelOpaque(5, 0));
  EXPECT_FALSE(texture->IsPixelOpaque(0, 5));
  EXPECT_FALSE(texture->IsPixelOpaque(-1, 0));
  EXPECT_TRUE(texture->PaddingIntact());
}

TEST_F(ImageDataTest, DxtImagesOfPartialBlocksAreDecodedToArgbLevelByLevel) {
  // 6 x 5 DXT1 of two levels: 2 x 2 blocks, then 3 x 2 in one block. Solid red, green, a
  // block whose index 3 is transparent, and white; level 1 blue.
  const std::string red = Dxt1Block(0xF800, 0, std::vector<int>(16, 0));
  const std::string green = Dxt1Block(0x07E0, 0, std::vector<int>(16, 0));
  std::vector<int> holes(16, 0);
  holes[5] = holes[6] = 3;  // pixels (1, 1) and (2, 1)
  const std::string holed = Dxt1Block(0x0000, 0xFFFF, holes);
  const std::string white = Dxt1Block(0xFFFF, 0, std::vector<int>(16, 0));
  const std::string blue = Dxt1Block(0x001F, 0, std::vector<int>(16, 0));
  std::string file = test::DdsFile(6, 5, "DXT1", red + green + holed + white + blue);
  test::PutU32(file, test::kDdsMipCountAt, 2);
  const std::unique_ptr<MemoryTexture> texture = Load(file, L".dds");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetKind(), ImageData::KindArgb);
  ASSERT_EQ(texture->Pitch(), 6 * 4 + MemoryTexture::kPitchPadding);
  ASSERT_EQ(texture->Bytes().size(), 5u * texture->Pitch());
  std::string picture;
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 6; ++x) {
      switch (texture->Pixel(x, y)) {
        case 0xFFFF0000u: picture += 'r'; break;
        case 0xFF00FF00u: picture += 'g'; break;
        case 0xFF000000u: picture += 'k'; break;
        case 0xFFFFFFFFu: picture += 'w'; break;
        case 0x00000000u: picture += '.'; break;
        default: picture += '?';
      }
    }
    picture += '/';
  }
  EXPECT_EQ(picture, "rrrrgg/rrrrgg/rrrrgg/rrrrgg/kkkkww/");
  // Block row 1 shows its top row only; its holes lie in rows the image does not have.
  EXPECT_EQ(MaskPicture(*texture), "######/######/######/######/######");
  ASSERT_EQ(texture->FurtherLevels(), 1u);
  ASSERT_EQ(texture->LevelPitch(1), 3 * 4 + MemoryTexture::kPitchPadding);
  ASSERT_EQ(texture->LevelBytes(1).size(), 2u * texture->LevelPitch(1));
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, texture->LevelBytes(1).data() + y * texture->LevelPitch(1) + x * 4, 4);
      EXPECT_EQ(pixel, 0xFF0000FFu) << x << ", " << y;
    }
  }
  EXPECT_TRUE(texture->PaddingIntact());

  // The holes show where the image reaches them.
  const std::unique_ptr<MemoryTexture> tall = Load(test::DdsFile(6, 6, "DXT1", red + green + holed + white), L".dds");
  ASSERT_NE(tall, nullptr);
  EXPECT_EQ(tall->Pixel(1, 5), 0u);
  EXPECT_EQ(MaskPicture(*tall), "######/######/######/######/######/#..###");
}

// Files ImageMagick wrote from the game's pictures (tests/Core/Render/dds), against its own
// decode of each level.
TEST_F(ImageDataTest, DdsFilesMadeByImageMagickShowWhatItDecodes) {
  for (const char* name : {"dxt1_30x18", "dxt5_23x27", "dxt5_64x64_7levels", "argb_16x16_5levels"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<MemoryTexture> texture = Load(test::DdsFixture(name), L".dds");
    ASSERT_NE(texture, nullptr);
    for (std::uint32_t level = 0; level <= texture->FurtherLevels(); ++level) {
      SCOPED_TRACE(level);
      std::vector<std::uint32_t> expected;
      std::uint32_t width = 0, height = 0;
      ASSERT_TRUE(test::DdsFixtureLevel(name, level, expected, width, height));
      ASSERT_EQ(width, std::max(1u, texture->GetWidth() >> level));
      ASSERT_EQ(height, std::max(1u, texture->GetHeight() >> level));
      const std::vector<std::uint8_t>& bytes = level == 0 ? texture->Bytes() : texture->LevelBytes(level);
      const std::uint32_t pitch = level == 0 ? texture->Pitch() : texture->LevelPitch(level);
      const std::vector<std::uint32_t> pixels = test::SurfacePixels(texture->GetKind(), bytes.data(), pitch, width, height);
      EXPECT_EQ(test::PixelsDiffering(pixels, expected), 0u);
      if (level == 0) {
        std::string mask;
        for (std::uint32_t y = 0; y < height; ++y)
          for (std::uint32_t x = 0; x < width; ++x) mask += (expected[y * width + x] >> 24) > 10 ? '#' : '.';
        std::string picture = MaskPicture(*texture);
        std::erase(picture, '/');
        EXPECT_EQ(picture, mask);
      }
    }
  }
  // Odd sizes are decoded; whole blocks stay blocks.
  EXPECT_EQ(Load(test::DdsFixture("dxt1_30x18"), L".dds")->GetKind(), ImageData::KindArgb);
  EXPECT_EQ(Load(test::DdsFixture("dxt5_64x64_7levels"), L".dds")->GetKind(), ImageData::KindDxt5);
  EXPECT_EQ(Load(test::DdsFixture("dxt5_64x64_7levels"), L".dds")->FurtherLevels(), 6u);

  // Without its alpha mask the uncompressed file reads as X8R8G8B8: the same colours, opaque.
  std::string x8 = test::DdsFixture("argb_16x16_5levels");
  test::PutU32(x8, test::kDdsFlagsAt, 0x40);
  test::PutU32(x8, test::kDdsMasksAt + 12, 0);
  const std::unique_ptr<MemoryTexture> opaque = Load(x8, L".dds");
  ASSERT_NE(opaque, nullptr);
  std::vector<std::uint32_t> expected;
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(test::DdsFixtureLevel("argb_16x16_5levels", 0, expected, width, height));
  for (std::uint32_t& pixel : expected) pixel |= 0xFF000000u;
  EXPECT_EQ(test::PixelsDiffering(test::SurfacePixels(ImageData::KindArgb, opaque->Bytes().data(), opaque->Pitch(),
                                                      width, height),
                                  expected),
            0u);
  EXPECT_EQ(MaskPicture(*opaque).find('.'), std::string::npos);
}

// --- DevIL ---

TEST_F(ImageDataTest, PngPixelsBecomeArgbWithTheMaskAboveAlphaNine) {
  const std::vector<std::uint32_t> pixels = {0x09FF0000, 0x0A00FF00, 0xFF0000FF,  //
                                             0x80123456, 0x00000000, 0xFFFFFFFF};
  const std::unique_ptr<MemoryTexture> texture = Load(test::PngFile(pixels, 3, 2), L".png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetKind(), ImageData::KindArgb);
  ASSERT_EQ(texture->GetWidth(), 3u);
  ASSERT_EQ(texture->GetHeight(), 2u);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(texture->Pixel(x, y), pixels[y * 3 + x]) << x << "," << y;
  }
  EXPECT_TRUE(texture->PaddingIntact());
  EXPECT_EQ(MaskPicture(*texture), ".##/#.#");
}

TEST_F(ImageDataTest, BottomUpImagesAreUprightAndTheirMaskAnswersForTheSamePixels) {
  // An L of opaque pixels down the left side and along the bottom.
  const std::vector<std::uint32_t> pixels = {0xFF0000FF, 0x00000000, 0x00000000,  //
                                             0xFF00FF00, 0x00000000, 0x00000000,  //
                                             0xFFFF0000, 0xFF808080, 0xFFFFFFFF};
  for (bool bottomUp : {true, false}) {
    SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
    // DevIL reads BMP colours without alpha: the whole picture counts for hit tests.
    const std::unique_ptr<MemoryTexture> bmp = Load(test::BmpFile(pixels, 3, 3, bottomUp), L".bmp");
    ASSERT_NE(bmp, nullptr);
    for (std::uint32_t y = 0; y < 3; ++y) {
      for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(bmp->Pixel(x, y), pixels[y * 3 + x] | 0xFF000000) << x << "," << y;
    }
    EXPECT_EQ(MaskPicture(*bmp), "###/###/###");
    // TGA keeps the alpha.
    const std::unique_ptr<MemoryTexture> tga = Load(test::TgaFile(pixels, 3, 3, bottomUp), L".tga");
    ASSERT_NE(tga, nullptr);
    for (std::uint32_t y = 0; y < 3; ++y) {
      for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(tga->Pixel(x, y), pixels[y * 3 + x]) << x << "," << y;
    }
    EXPECT_EQ(MaskPicture(*tga), "#../#../###");
  }
}

// DevIL looks each colour index up in the palette without a bound; an index past the palette
// is a damaged file, in every format and compression that has indices.
TEST_F(ImageDataTest, ColourIndicesAreTheirPaletteColoursAndNonePastThePaletteLoads) {
  const std::vector<std::uint32_t> two = {0xFF102030, 0x80405060};
  const std::string ramp = "\0\1\1\0\0\1"s;  // 3 x 2
  // Four pixels of one index, as each file stores them.
  auto all = [](int index) { return std::string(16, static_cast<char>(index)); };
  struct Case {
    const char* label;
    const wchar_t* extension;
    std::string file;
    const char* refusal;  // null: the pixels are the ramp's colours
  };
  const std::vector<Case> cases = {
      // BMP and TGA have no alpha in their tables here (TGA's map is 24-bit); PNG's tRNS gives it.
      {"BMP", L".bmp", test::IndexedBmpFile(3, 2, two, ramp.substr(3) + '\0' + ramp.substr(0, 3) + '\0'), nullptr},
      {"run-length BMP", L".bmp", test::IndexedBmpFile(3, 2, two, "\0\3\0\0\1\0\0\0\0\3\0\1\1\0"s, 1), nullptr},
      {"TGA", L".tga", test::MappedTgaFile(3, 2, two, ramp), nullptr},
      {"run-length TGA", L".tga", test::MappedTgaFile(3, 2, two, "\x05" + ramp, true), nullptr},
      {"PNG", L".png", test::PalettePngFile(3, 2, two, ramp), nullptr},
      {"BMP of 2 colours, pixels 0xFF", L".bmp", test::IndexedBmpFile(4, 4, two, all(0xFF)),
       "colour index 255 past the last palette entry 1"},
      {"run-length BMP of 2 colours, a run of 200", L".bmp", test::IndexedBmpFile(4, 4, two, "\x10\xC8", 1),
       "colour index 200 past the last palette entry 1"},
      {"TGA, map from entry 250 of 6, index 255", L".tga",
       test::MappedTgaFile(4, 4, std::vector<std::uint32_t>(6, 0xFF102030), all(0xFF), false, 250),
       "colour index 255 past the last palette entry 5"},
      {"run-length TGA, map of 1, index 200", L".tga",
       test::MappedTgaFile(4, 4, {0xFF102030}, "\x8F\xC8", true), "colour index 200 past the last palette entry 0"},
      {"PNG, palette of 1, index 255", L".png", test::PalettePngFile(4, 4, {0xFF102030}, all(0xFF)),
       "colour index 255 past the last palette entry 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    system.debugOutput.clear();
    const std::unique_ptr<MemoryTexture> texture = Load(c.file, c.extension);
    if (c.refusal) {
      EXPECT_EQ(texture, nullptr);
      EXPECT_TRUE(Logged(std::string("image file refused: ") + c.refusal)) << system.debugOutput;
      continue;
    }
    ASSERT_NE(texture, nullptr) << system.debugOutput;
    const bool alpha = std::wstring_view(c.extension) == L".png";
    for (std::uint32_t i = 0; i < 6; ++i) {
      const std::uint32_t colour = two[static_cast<std::size_t>(ramp[i])];
      EXPECT_EQ(texture->Pixel(i % 3, i / 3), alpha ? colour : colour | 0xFF000000) << i;
    }
  }
}

// DevIL's storage starts zeroed: what a decoder leaves unwritten is transparent black, never
// what the heap held.
TEST_F(ImageDataTest, DevilImagesStartZeroed) {
  render::ImageLoader::Instance()->UseDevil();
  // While M_PERTURB is set, glibc fills each block it hands out with a byte that is not 0.
  mallopt(M_PERTURB, 0x5A);
  ILuint image = 0;
  ilGenImages(1, &image);
  ilBindImage(image);
  const bool made = ilTexImage(64, 64, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, nullptr) == IL_TRUE;
  mallopt(M_PERTURB, 0);
  ASSERT_TRUE(made);
  const ILubyte* pixels = ilGetData();
  EXPECT_EQ(std::count(pixels, pixels + 64 * 64 * 4, 0), 64 * 64 * 4);
  ilDeleteImages(1, &image);
}

TEST_F(ImageDataTest, DevilRefusesWhatItCannotDecodeAndFreesItsImages) {
  const std::string png = test::PngFile({0xFFFFFFFF}, 1, 1);
  // Upper-case extensions are not recognised; a file that is not what its name says fails
  // with the reason in the log.
  EXPECT_EQ(Load(png, L".PNG"), nullptr);
  EXPECT_EQ(Load(test::PngFile({0xFFFFFFFF}, 1, 1), L".JPG"), nullptr);
  system.debugOutput.clear();
  // Other pictures meet the gate before DevIL; PNGs are ours to read, refused with our reason.
  EXPECT_EQ(Load("not an image at all", L".bmp"), nullptr);
  EXPECT_TRUE(Logged("image file refused: not a BMP file")) << system.debugOutput;
  EXPECT_EQ(Load("not an image at all", L".png"), nullptr);
  EXPECT_TRUE(Logged("not decoded: no PNG signature")) << system.debugOutput;
  EXPECT_EQ(Load(png.substr(0, png.size() / 2), L".png"), nullptr);
  EXPECT_EQ(Load("", L".tga"), nullptr);

  // Decoded but never copied: the image goes with the data; copied: it goes at the copy.
  base::MemoryStream stream(png.data(), static_cast<std::uint32_t>(png.size()));
  ILuint kept = 0;
  {
    render::ImageDataDevil data;
    ASSERT_EQ(data.Load(stream, L".png"), QS_OK);
    kept = ilGetInteger(IL_CUR_IMAGE);
    ASSERT_NE(kept, 0u);
    EXPECT_EQ(ilIsImage(kept), IL_TRUE);
  }
  EXPECT_EQ(ilIsImage(kept), IL_FALSE);
  stream.Seek(0, base::SeekBegin);
  render::ImageDataDevil data;
  ASSERT_EQ(data.Load(stream, L".png"), QS_OK);
  kept = ilGetInteger(IL_CUR_IMAGE);
  auto texture = render.MakeTexture("T", 0, 0);
  ASSERT_EQ(texture->CreateFromImage(data), QS_OK);
  EXPECT_EQ(ilIsImage(kept), IL_FALSE);
  EXPECT_EQ(texture->Pixel(0, 0), 0xFFFFFFFFu);
}

// --- Raw pixels and the loader's choice ---

TEST_F(ImageDataTest, RawLayerPixelsAreCheckedAgainstTheStreamFirst) {
  base::ImageInfo info(L"layer", {0, 0, 2, 2}, 255, 0, true, true);
  const std::vector<std::uint32_t> pixels = {0xFF010203, 0x09040506, 0x0A070809, 0x00000000};
  // A raw layer is raw whatever the extension says.
  const std::unique_ptr<MemoryTexture> texture = Load(test::ArgbBytes(pixels), L".png", &info);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Pixel(0, 0), pixels[0]);
  EXPECT_EQ(texture->Pixel(1, 1), pixels[3]);
  EXPECT_TRUE(texture->PaddingIntact());
  EXPECT_EQ(MaskPicture(*texture), "#./#.");

  system.debugOutput.clear();
  EXPECT_EQ(Load(test::ArgbBytes(pixels).substr(1), L"", &info), nullptr);
  EXPECT_TRUE(Logged("raw image layer refused")) << system.debugOutput;
  for (math::Rect rect : {math::Rect{0, 0, 0, 2}, math::Rect{0, 0, -2, -2}, math::Rect{0, 0, 65536, 65536}}) {
    info.rect = rect;
    EXPECT_EQ(Load(test::ArgbBytes(pixels), L"", &info), nullptr) << rect.width << " x " << rect.height;
  }
}

TEST_F(ImageDataTest, LoaderChoosesByTheExtensionsFirstFourLowerCaseCharacters) {
  const std::string png = test::PngFile({0xFF000000}, 1, 1);
  const std::string dds = test::DdsFile(1, 1, "", std::string(4, '\xFF'));
  struct Case {
    const wchar_t* extension;
    const std::string* file;
    bool loads;
  };
  const std::vector<Case> cases = {
      {L".png", &png, true},  {L".pngx", &png, true}, {L".dds", &dds, true},   {L".DDS", &dds, false},
      {L".Png", &png, false}, {L".txt", &png, false}, {L"", &png, false},      {L".pn", &png, false},
      {L".dds", &png, false}, {L".png", &dds, false}, {L".jpeg", &png, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension, c.extension + std::wcslen(c.extension)));
    EXPECT_EQ(Load(*c.file, c.extension) != nullptr, c.loads);
  }
}

}  // namespace
