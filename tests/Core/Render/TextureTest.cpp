// Texture resources by name (files, layer folders, documents, atlases), the images made of
// them, their hit tests and render targets, over the recording back end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/Image.h"
#include "Core/Render/ImageLoader.h"
#include "Core/Render/RenderTarget.h"
#include "Core/Render/Vertex.h"
#include "Core/Render/VertexFormat.h"
#include "Core/Resource/ResourceTexture.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PsdWriter.h"
#include "tests/support/RecordingRender.h"

namespace {

using test::MemoryTexture;

// In pictures '#' becomes kOpaque and '.' becomes kClear; the hit tests below report the first as
// hit and the second as not.
constexpr std::uint32_t kOpaque = 0xFF204060;
constexpr std::uint32_t kClear = 0x00000000;

// width x height pixels from a picture of '#' (opaque) and '.' (clear), rows joined by '/'.
std::vector<std::uint32_t> Pixels(const std::string& picture) {
  std::vector<std::uint32_t> pixels;
  // Each character other than '/' adds one pixel and nothing checks row lengths, so the caller
  // must give exactly width * height pixels. For example, "#./.#" gives kOpaque, kClear, kClear,
  // kOpaque for a 2 x 2 picture.
  for (char c : picture) {
    if (c != '/') pixels.push_back(c == '#' ? kOpaque : kClear);
  }
  return pixels;
}

// One layers.xml entry cut from another texture: tu1, tv1, tu2 and tv2 give the rectangle's
// corners as fractions of that texture, and atlas names it within the same folder.
struct AtlasEntry {
  std::string name;
  int width, height;
  double tu1, tv1, tu2, tv2;
  std::string atlas = "atlas.png";
};

// Every entry is placed at x = y = 0 with opacity 255; std::to_string writes doubles with six
// decimals, so 0.5 appears as "0.500000".
std::string AtlasXml(const std::vector<AtlasEntry>& entries) {
  std::string xml = "<Layers>\n";
  for (const AtlasEntry& e : entries) {
    xml += "  <Layer name=\"" + e.name + "\" x=\"0\" y=\"0\" width=\"" + std::to_string(e.width) + "\" height=\"" +
           std::to_string(e.height) + "\" opacity=\"255\" ind=\"0\" atlas=\"" + e.atlas + "\" tu1=\"" +
           std::to_string(e.tu1) + "\" tv1=\"" + std::to_string(e.tv1) + "\" tu2=\"" + std::to_string(e.tu2) +
           "\" tv2=\"" + std::to_string(e.tv2) + "\"/>\n";
  }
  return xml + "</Layers>\n";
}

// Put and files() come from LayeredImageTest. render is the recording back end, whose GetTextures
// lists the device textures alive at that moment, so tests read sharing and freeing from its size.
class TextureTest : public test::LayeredImageTest {
 protected:
  void PutPng(const std::string& path, std::uint32_t width, std::uint32_t height, const std::string& picture = "") {
    // With no picture every pixel is kOpaque; a picture must describe width * height pixels.
    std::vector<std::uint32_t> pixels = picture.empty() ? std::vector<std::uint32_t>(width * height, kOpaque)
                                                        : Pixels(picture);
    Put(path, test::PngFile(pixels, width, height));
  }

  std::unique_ptr<render::Image> Create(const std::wstring& name, file::ImageContainer* folder = nullptr,
                                        base::ImageInfo* info = nullptr) {
    std::unique_ptr<render::Image> image;
    // This holds CreateImage to its contract: any result other than QS_OK leaves the out pointer
    // null, and QS_OK sets it.
    if (render.CreateImage(name, folder, image, info) != QS_OK) {
      EXPECT_EQ(image, nullptr);
      return nullptr;
    }
    EXPECT_NE(image, nullptr);
    return image;
  }

  static MemoryTexture* TextureOf(const render::Image& image) {
    // The recording back end's device textures are MemoryTexture objects, so the static_cast lets
    // tests read kind, size, usage and pixels.
    return static_cast<MemoryTexture*>(image.GetDeviceTexture());
  }

  // Hit-test answers as a picture over the image's pixel centres.
  static std::string HitPicture(const render::Image& image) {
    std::string picture;
    // Integer coordinates are pixel centres: the rounding test shows that x from -0.5 up to below
    // 0.5 falls in pixel 0.
    for (std::uint32_t y = 0; y < image.GetHeight(); ++y) {
      if (y != 0) picture += '/';
      for (std::uint32_t x = 0; x < image.GetWidth(); ++x) {
        picture += image.HitTest(static_cast<float>(x), static_cast<float>(y)) ? '#' : '.';
      }
    }
    return picture;
  }

  test::RecordingRender render;
};

TEST_F(TextureTest, ProbingFindsDdsBeforePngAndTakesAnExtensionFromTheName) {
  PutPng("x.png", 2, 2);
  // A 4 x 4 DXT5 image is one 16-byte block, hence the 16 bytes of data. Its 4 x 4 size differs
  // from x.png's 2 x 2, so the width shows which file was read.
  Put("x.dds", test::DdsFile(4, 4, "DXT5", std::string(16, '\xFF')));
  Put("y.JPG", test::PngFile({kOpaque}, 1, 1));

  base::ImageInfo info;
  // With no extension, both x.dds and x.png exist and the DDS file is taken; info receives the
  // loaded picture's rectangle.
  std::unique_ptr<render::Image> probed = Create(L"x", nullptr, &info);
  ASSERT_NE(probed, nullptr);
  EXPECT_EQ(TextureOf(*probed)->GetKind(), render::ImageData::KindDxt5);
  EXPECT_EQ(probed->GetWidth(), 4u);
  EXPECT_EQ(info.rect.width, 4);
  EXPECT_EQ(info.rect.height, 4);

  // The name as given matches first; the loader takes ".png" from it.
  std::unique_ptr<render::Image> named = Create(L"x.png");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(TextureOf(*named)->GetKind(), render::ImageData::KindArgb);
  EXPECT_EQ(named->GetWidth(), 2u);
  EXPECT_NE(named->GetDeviceTexture(), probed->GetDeviceTexture());

  // Upper-case extensions are not probed, and not decoded when named.
  EXPECT_EQ(Create(L"y"), nullptr);
  EXPECT_EQ(Create(L"y.JPG"), nullptr);
  EXPECT_EQ(Create(L"missing"), nullptr);
  EXPECT_TRUE(Logged("texture missing: no file under any texture extension"));
}

// Prefetched pictures are read when asked for and taken by the first load of their file,
// once; the others, and what did not decode, load the usual way.
TEST_F(TextureTest, PrefetchedPicturesAreTakenOnceAndTheRestLoadTheUsualWay) {
  render::ImageLoader& loader = *render::ImageLoader::Instance();
  PutPng("a.png", 2, 1);
  PutPng("b.png", 1, 1);
  Put("c.dds", test::DdsFile(4, 4, "DXT5", std::string(16, '\xFF')));
  Put("broken.png", "no picture");
  const std::vector<std::wstring> names{L"a", L"b.png", L"c", L"broken", L"missing"};
  // Prefetch reads the listed names now; what it finds is held until a load of the same file takes
  // it.
  loader.Prefetch(names);
  // Written again after the prefetch: a load that shows the old size took the prefetched one.
  PutPng("a.png", 3, 1);
  PutPng("b.png", 5, 1);
  std::unique_ptr<render::Image> a = Create(L"a");
  std::unique_ptr<render::Image> b = Create(L"b.png");
  std::unique_ptr<render::Image> c = Create(L"c");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  // Widths 2 and 1 are the sizes at prefetch time, not the 3 and 5 written since.
  EXPECT_EQ(a->GetWidth(), 2u);
  EXPECT_EQ(b->GetWidth(), 1u);
  EXPECT_EQ(TextureOf(*c)->GetKind(), render::ImageData::KindDxt5);
  // broken.png is not a picture: its prefetch is not used, the ordinary load fails to decode too,
  // and the log says so.
  EXPECT_EQ(Create(L"broken"), nullptr);
  EXPECT_TRUE(Logged("not decoded")) << system.debugOutput;

  // Taken once: the next load of the file reads it as it is now.
  a.reset();
  a = Create(L"a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetWidth(), 3u);

  // Dropped, a prefetch is not taken.
  b.reset();
  // b.png is 5 wide when prefetched and 4 wide after the rewrite, so a width of 4 below shows that
  // DropPrefetched discarded the held copy.
  loader.Prefetch(std::vector<std::wstring>{L"b"});
  PutPng("b.png", 4, 1);
  loader.DropPrefetched();
  b = Create(L"b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetWidth(), 4u);
}

// Both images of x share one resource and one device texture, and the texture is freed when the
// last image goes, not the first.
TEST_F(TextureTest, ImagesOfOneNameShareATextureThatLivesWhileOneShowsIt) {
  PutPng("x.png", 3, 2);
  std::unique_ptr<render::Image> a = Create(L"x");
  std::unique_ptr<render::Image> b = Create(L"x");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetTextureResource(), b->GetTextureResource());
  EXPECT_EQ(a->GetDeviceTexture(), b->GetDeviceTexture());
  EXPECT_EQ(render.GetTextures().size(), 1u);

  a.reset();
  ASSERT_EQ(render.GetTextures().size(), 1u);
  EXPECT_EQ(render.GetTextures()[0], b->GetDeviceTexture());
  EXPECT_TRUE(b->GetTextureResource()->IsLoaded());

  b.reset();
  EXPECT_TRUE(render.GetTextures().empty());
}

TEST_F(TextureTest, FailedLoadsLeaveNothingBehind) {
  EXPECT_EQ(Create(L"later"), nullptr);
  // A failed load is not remembered: the file written since is found.
  PutPng("later.png", 1, 1);
  std::unique_ptr<render::Image> later = Create(L"later");
  EXPECT_NE(later, nullptr);

  PutPng("x.png", 1, 1);
  // Each device call fails in turn; either failure gives no image and the same log line.
  // Afterwards the back end holds only later's texture, so the half-made texture was freed.
  for (const char* failing : {"CreateTexture", "CreateFromImage"}) {
    SCOPED_TRACE(failing);
    render.failing = {failing};
    system.debugOutput.clear();
    EXPECT_EQ(Create(L"x"), nullptr);
    EXPECT_TRUE(Logged("texture x: no device texture")) << system.debugOutput;
    EXPECT_EQ(render.GetTextures().size(), 1u);  // only "later"'s
  }
  render.failing.clear();
  // With the failures cleared x loads, so the failed attempts left no entry that blocks the name.
  EXPECT_NE(Create(L"x"), nullptr);
}

TEST_F(TextureTest, LayerFolderEntriesAndDocumentLayers) {
  Put("set/layers.xml",
      "<Layers>\n  <Layer name=\"a\" x=\"5\" y=\"6\" width=\"2\" height=\"1\" opacity=\"255\" ind=\"0\"/>\n</Layers>\n");
  Put("set/a.png", test::PngFile({kOpaque, kClear}, 2, 1));
  std::unique_ptr<file::ImageContainer> folder = files().OpenImageContainer(L"set");
  ASSERT_NE(folder, nullptr);
  base::ImageInfo info;
  std::unique_ptr<render::Image> image = Create(L"a", folder.get(), &info);
  ASSERT_NE(image, nullptr);
  // An entry's resource name is the folder's root path followed by the entry name, so equal entry
  // names in two folders give two different names.
  EXPECT_EQ(image->GetTextureResource()->GetName(), folder->GetRootPath() + L"a");
  EXPECT_EQ(info.rect.x, 5);
  EXPECT_EQ(info.rect.y, 6);
  EXPECT_EQ(image->GetWidth(), 2u);
  EXPECT_EQ(image->GetHeight(), 1u);
  EXPECT_EQ(HitPicture(*image), "#.");
  EXPECT_EQ(Create(L"b", folder.get()), nullptr);

  // A document's layers are raw pixels.
  test::PsdDocument doc{.width = 3, .height = 2};
  const std::vector<std::uint32_t> pixels = {0xFF102030, 0x05405060, 0x80708090};
  // The bottom layer is the document's background, not an entry.
  doc.layers.push_back(test::PsdLayer::Argb("bg", 0, 0, 1, 1, std::vector<std::uint32_t>{kOpaque}));
  // This is a 3 x 1 layer at (0, 1) stored with run-length compression; the texture holds just the
  // layer, 3 pixels wide.
  doc.layers.push_back(test::PsdLayer::Argb("layer", 0, 1, 3, 1, pixels, test::kPsdRle));
  const test::PsdBytes bytes = test::WritePsd(doc);
  Put("doc.psd", std::string(bytes.begin(), bytes.end()));
  std::unique_ptr<file::ImageContainer> document = files().OpenImageContainer(L"doc.psd");
  ASSERT_NE(document, nullptr);
  std::unique_ptr<render::Image> layer = Create(L"layer", document.get());
  ASSERT_NE(layer, nullptr) << system.debugOutput;
  MemoryTexture* texture = TextureOf(*layer);
  ASSERT_EQ(texture->GetWidth(), 3u);
  for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(texture->Pixel(x, 0), pixels[x]);
  // The hit picture shows which of the three pixel values count as hit: the first and last do, the
  // middle one does not.
  EXPECT_EQ(HitPicture(*layer), "#.#");
}

TEST_F(TextureTest, AtlasEntriesShowARectangleOfOneSharedTexture) {
  // 8 x 4: the left half clear but for its top-left pixel, the right half opaque but for a
  // clear top row.
  PutPng("set/atlas.png", 8, 4, "#......./....####/....####/....####");
  // v = 0 is the atlas's bottom.
  Put("set/layers.xml", AtlasXml({{"right", 4, 4, 0.5, 0.0, 1.0, 1.0},
                                  {"left", 4, 4, 0.0, 0.0, 0.5, 1.0},
                                  {"lowerRight", 4, 2, 0.5, 0.0, 1.0, 0.5},
                                  {"doubled", 8, 8, 0.0, 0.0, 0.5, 1.0}}));
  std::unique_ptr<file::ImageContainer> folder = files().OpenImageContainer(L"set");
  ASSERT_NE(folder, nullptr);
  std::unique_ptr<render::Image> right = Create(L"right", folder.get());
  std::unique_ptr<render::Image> left = Create(L"left", folder.get());
  std::unique_ptr<render::Image> lowerRight = Create(L"lowerRight", folder.get());
  std::unique_ptr<render::Image> doubled = Create(L"doubled", folder.get());
  ASSERT_TRUE(right && left && lowerRight && doubled);
  // Four entries of one atlas make one device texture, and every entry's image shows it.
  ASSERT_EQ(render.GetTextures().size(), 1u);
  EXPECT_EQ(right->GetDeviceTexture(), render.GetTextures()[0]);
  EXPECT_EQ(left->GetDeviceTexture(), render.GetTextures()[0]);
  // The entry's own resource has no device texture; the image takes the atlas's.
  EXPECT_EQ(right->GetTextureResource()->GetDeviceTexture(), nullptr);

  // right starts at tu1 = 0.5 of an 8-pixel width, giving an offset of 0.5 * 8 = 4.
  EXPECT_EQ(right->GetAtlasOffsetX(), 4);
  EXPECT_EQ(right->GetAtlasOffsetY(), 0);
  // lowerRight spans v 0 to 0.5, the bottom half, which from the top of the 4-row atlas begins at
  // row 2.
  EXPECT_EQ(lowerRight->GetAtlasOffsetY(), 2);
  EXPECT_FLOAT_EQ(right->GetScaleX(), 1.0f);
  // Scale is the entry's size over the rectangle's size: doubled is 8 wide on a rectangle 0.5 * 8
  // = 4 pixels wide, so its scale is 2.
  EXPECT_FLOAT_EQ(doubled->GetScaleX(), 2.0f);
  EXPECT_EQ(HitPicture(*right), "..../####/####/####");
  EXPECT_EQ(HitPicture(*left), "#.../..../..../....");
  EXPECT_EQ(HitPicture(*lowerRight), "####/####");
  // Twice the size: each atlas pixel answers for 2 x 2 image pixels.
  EXPECT_EQ(HitPicture(*doubled), "##....../##....../......../......../......../......../......../........");

  // Texture coordinates of the whole image map into the rectangle; other images keep theirs.
  render::SVertex2D quad[2] = {};
  quad[1].u = 1.0f;
  quad[1].v = 1.0f;
  const render::VertexFormat& format = *render::GetVertexFormat(render::SVertex2D::kFormatIndex);
  // lowerRight covers u 0.5 to 1 and, counted from the top, v 0.5 to 1, so (0, 0) goes to (0.5,
  // 0.5) and (1, 1) goes to (1, 1).
  ASSERT_EQ(lowerRight->RemapUV(quad, 2, 0, format), QS_OK);
  EXPECT_FLOAT_EQ(quad[0].u, 0.5f);
  EXPECT_FLOAT_EQ(quad[0].v, 0.5f);
  EXPECT_FLOAT_EQ(quad[1].u, 1.0f);
  EXPECT_FLOAT_EQ(quad[1].v, 1.0f);
  // With 1 in place of 0 the call fails. The geometry format also fails, and VertexFormatTest
  // shows it has no texture coordinates.
  EXPECT_EQ(lowerRight->RemapUV(quad, 2, 1, format), QS_FAIL);
  const render::VertexFormat& geometry = *render::GetVertexFormat(render::SVertexGeom::kFormatIndex);
  EXPECT_EQ(lowerRight->RemapUV(quad, 1, 0, geometry), QS_FAIL);

  // The atlas stays while an entry shows it.
  right.reset();
  left.reset();
  lowerRight.reset();
  // doubled still holds the atlas, so the atlas texture stays until doubled goes too.
  EXPECT_EQ(render.GetTextures().size(), 1u);
  doubled.reset();
  EXPECT_TRUE(render.GetTextures().empty());
}

TEST_F(TextureTest, HitTestsRoundToThePixelAndNeverReadPastTheImage) {
  // The atlas's left entry is opaque on its right column, its right neighbour everywhere.
  PutPng("set/atlas.png", 8, 2, "...#####/...#####");
  PutPng("plain.png", 4, 2, "#..#/....");
  Put("set/layers.xml", AtlasXml({{"left", 4, 2, 0.0, 0.0, 0.5, 1.0}}));
  std::unique_ptr<file::ImageContainer> folder = files().OpenImageContainer(L"set");
  std::unique_ptr<render::Image> plain = Create(L"plain");
  std::unique_ptr<render::Image> left = Create(L"left", folder.get());
  ASSERT_TRUE(plain && left);
  struct Case {
    float x, y;
    bool plainHit, leftHit;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Coordinates round as floor(x + 0.5): -0.5 gives pixel 0, while -0.51 gives -1, which is
  // outside; 3.5 gives 4, outside a 4-wide image. left at (3.9, 0) rounds to column 4, which is
  // opaque in the atlas but outside left's rectangle, so it misses. NaN and huge values miss as
  // well.
  const std::vector<Case> cases = {
      {0.0f, 0.0f, true, false},    {-0.5f, 0.0f, true, false},  {-0.51f, 0.0f, false, false},
      {0.49f, 0.0f, true, false},   {0.5f, 0.0f, false, false},  {3.0f, 0.0f, true, true},
      {3.49f, 0.0f, true, true},    {3.5f, 0.0f, false, false},  {3.9f, 0.0f, false, false},
      {3.0f, 1.0f, false, true},    {3.0f, 1.49f, false, true},  {3.0f, 1.5f, false, false},
      {3.0f, -0.6f, false, false},  {nan, 0.0f, false, false},   {0.0f, nan, false, false},
      {1e30f, 0.0f, false, false},  {-1e30f, 0.0f, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plain->HitTest(c.x, c.y), c.plainHit) << c.x << ", " << c.y;
    EXPECT_EQ(left->HitTest(c.x, c.y), c.leftHit) << c.x << ", " << c.y;
  }

  // Images without a texture are never hit: size-only, and an atlas rectangle of no width.
  render::Image sizeOnly(4, 2);
  EXPECT_FALSE(sizeOnly.HitTest(0.0f, 0.0f));
  // tu1 and tu2 are both 0.25, a rectangle of no width, so the image gets no device texture.
  Put("flat/layers.xml", AtlasXml({{"flat", 4, 2, 0.25, 0.0, 0.25, 1.0}}));
  Put("flat/atlas.png", test::PngFile(std::vector<std::uint32_t>(16, kOpaque), 4, 4));
  std::unique_ptr<file::ImageContainer> flatFolder = files().OpenImageContainer(L"flat");
  std::unique_ptr<render::Image> flat = Create(L"flat", flatFolder.get());
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->GetDeviceTexture(), nullptr);
  EXPECT_EQ(HitPicture(*flat), "..../....");
}

TEST_F(TextureTest, AtlasChainsThatLoopFailWithALogLine) {
  // self names itself as its atlas, and a and b name each other.
  Put("set/layers.xml", AtlasXml({{"self", 2, 2, 0.0, 0.0, 1.0, 1.0, "self"},
                                  {"a", 2, 2, 0.0, 0.0, 1.0, 1.0, "b"},
                                  {"b", 2, 2, 0.0, 0.0, 1.0, 1.0, "a"}}));
  std::unique_ptr<file::ImageContainer> folder = files().OpenImageContainer(L"set");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(Create(L"self", folder.get()), nullptr);
  EXPECT_TRUE(Logged("atlas chain through set/self loops")) << system.debugOutput;
  EXPECT_EQ(Create(L"a", folder.get()), nullptr);
  EXPECT_EQ(Create(L"b", folder.get()), nullptr);
  EXPECT_TRUE(render.GetTextures().empty());
}

TEST_F(TextureTest, RenderTargetsOwnTheirTexture) {
  ASSERT_EQ(render.Init(), QS_OK);
  std::unique_ptr<render::RenderTarget> target;
  ASSERT_EQ(render.CreateRenderTarget(64, 32, target, true), QS_OK);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetWidth(), 64u);
  EXPECT_EQ(target->GetHeight(), 32u);
  ASSERT_NE(TextureOf(*target), nullptr);
  EXPECT_EQ(TextureOf(*target)->GetUsage(), MemoryTexture::Usage::RenderTarget);
  // For this 64 x 32 target the projection scales x by 2 / 64 and y by -2 / 32.
  EXPECT_FLOAT_EQ(target->GetProjection().m[0], 2.0f / 64.0f);
  EXPECT_FLOAT_EQ(target->GetProjection().m[5], -2.0f / 32.0f);
  // No mask: nothing on it is hit.
  EXPECT_FALSE(target->HitTest(1.0f, 1.0f));

  std::unique_ptr<render::RenderTarget> plain;
  ASSERT_EQ(render.CreateRenderTarget(16, 16, plain, false), QS_OK);
  // Created with false, the projection leaves x unscaled: m[0] is 1, not 2 / 16.
  EXPECT_FLOAT_EQ(plain->GetProjection().m[0], 1.0f);
  EXPECT_EQ(render.GetTextures().size(), 2u);
  target.reset();
  plain.reset();
  EXPECT_TRUE(render.GetTextures().empty());

  render.failing = {"CreateRenderTarget"};
  std::unique_ptr<render::RenderTarget> failed;
  // A failed creation leaves the out pointer null and no texture alive.
  EXPECT_EQ(render.CreateRenderTarget(16, 16, failed, true), QS_FAIL);
  EXPECT_EQ(failed, nullptr);
  EXPECT_TRUE(render.GetTextures().empty());
}

}  // namespace
