// Image decoding into a texture: the DDS reader and its masks, DevIL's formats, raw layer
// pixels and the loader's choice by extension. Textures are the recording back end's, whose
// rows lie further apart than they are wide.
#include <gtest/gtest.h>

#include <IL/il.h>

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
#include "tests/support/FakeSystem.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

namespace {

using render::ImageData;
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
      {"24-bit RGB",
       [&] {
         std::string f = test::DdsFile(2, 1, "", std::string(8, '\x7F'));
         test::PutU32(f, test::kDdsBitCountAt, 24);
         test::PutU32(f, test::kDdsMasksAt + 12, 0);
         return f;
       },
       false},
      {"X8R8G8B8 (no alpha mask)",
       [&] {
         std::string f = test::DdsFile(2, 1, "", std::string(8, '\x7F'));
         test::PutU32(f, test::kDdsMasksAt + 12, 0);
         return f;
       },
       false},
      {"B8G8R8A8 masks",
       [&] {
         std::string f = test::DdsFile(2, 1, "", std::string(8, '\x7F'));
         test::PutU32(f, test::kDdsMasksAt, 0x000000FF);
         test::PutU32(f, test::kDdsMasksAt + 8, 0x00FF0000);
         return f;
       },
       false},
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
      EXPECT_TRUE(Logged("DDS image refused")) << system.debugOutput;
    }
  }
}

TEST_F(ImageDataTest, DdsCopiesLevelZeroRowByRowAtThePitchAndSkipsFurtherLevels) {
  // 8 x 8 DXT1: two rows of two blocks, then the 4 x 4 and 2 x 2 levels.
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

TEST_F(ImageDataTest, DevilRefusesWhatItCannotDecodeAndFreesItsImages) {
  const std::string png = test::PngFile({0xFFFFFFFF}, 1, 1);
  // Upper-case extensions are not recognised; a file that is not what its name says fails
  // with DevIL's error in the log.
  EXPECT_EQ(Load(png, L".PNG"), nullptr);
  EXPECT_EQ(Load(test::PngFile({0xFFFFFFFF}, 1, 1), L".JPG"), nullptr);
  system.debugOutput.clear();
  EXPECT_EQ(Load("not an image at all", L".bmp"), nullptr);
  EXPECT_TRUE(Logged("DevIL")) << system.debugOutput;
  // PNGs are ours to read, and refused with our reason.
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
