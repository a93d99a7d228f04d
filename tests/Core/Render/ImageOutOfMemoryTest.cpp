// Pictures that run out of memory while they decode, on the helper threads of a start and on
// the caller's: the load fails with a log line, or takes the usual way and succeeds, and
// nothing is left behind. The failures come from the program-wide allocator of this suite.
#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/MemoryStream.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/Image.h"
#include "Core/Render/ImageLoader.h"
#include "Core/Resource/ResourceTexture.h"
#include "bench/AllocationCounter.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

namespace {

// Pictures of 256 x 256: their decoded pixels (256 KB) are the only allocation that big.
constexpr std::uint32_t kSide = 256;
constexpr std::size_t kPixelBytes = std::size_t{kSide} * kSide * 4;
constexpr std::size_t kFailFrom = kPixelBytes / 2;
const std::vector<std::wstring> kNames = {L"a", L"b", L"c", L"d"};

class ImageOutOfMemoryTest : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    test::LayeredImageTest::SetUp();
    std::string xml = "<Layers>\n";
    const std::string png = test::PngFile(std::vector<std::uint32_t>(kSide * kSide, 0xFF336699u), kSide, kSide);
    for (const std::wstring& name : kNames) {
      const std::string narrow(name.begin(), name.end());
      xml += "  <Layer name=\"" + narrow + "\" x=\"0\" y=\"0\" width=\"256\" height=\"256\" opacity=\"255\" ind=\"0\"/>\n";
      Put("set/" + narrow + ".png", png);
      Put(narrow + ".png", png);
    }
    Put("set/layers.xml", xml + "</Layers>\n");
  }

  // The four pictures of the folder described, then loaded together: decoded on helper threads.
  std::vector<std::unique_ptr<render::Image>> LoadTogether(file::ImageContainer& folder) {
    std::vector<std::unique_ptr<render::Image>> images;
    std::vector<render::Image*> pointers;
    for (const std::wstring& name : kNames) {
      std::unique_ptr<render::Image> image;
      EXPECT_EQ(render.DescribeImage(name, folder, image), QS_OK);
      pointers.push_back(image.get());
      images.push_back(std::move(image));
    }
    render.LoadImages(pointers);
    return images;
  }

  // Each of the four pictures by its own file name, after a prefetch of them all.
  std::vector<std::unique_ptr<render::Image>> LoadPrefetched() {
    render::ImageLoader::Instance()->Prefetch(kNames);
    std::vector<std::unique_ptr<render::Image>> images;
    for (const std::wstring& name : kNames) {
      std::unique_ptr<render::Image> image;
      render.CreateImage(name, nullptr, image);
      images.push_back(std::move(image));
    }
    return images;
  }

  static bool Loaded(const render::Image* image) {
    return image && image->GetTextureResource() && image->GetTextureResource()->IsLoaded() &&
           image->GetDeviceTexture() && image->GetDeviceTexture()->GetWidth() == kSide;
  }

  test::RecordingRender render;
};

TEST_F(ImageOutOfMemoryTest, APictureThatRunsOutOfMemoryOnAHelperThreadLoadsTheUsualWay) {
  std::unique_ptr<file::ImageContainer> folder = files().OpenImageContainer(L"set");
  ASSERT_NE(folder, nullptr);
  {
    const bench::AllocationFailure once(kFailFrom, 1);
    const std::vector<std::unique_ptr<render::Image>> images = LoadTogether(*folder);
    EXPECT_EQ(once.Failed(), 1u);
    for (const auto& image : images) EXPECT_TRUE(Loaded(image.get()));
  }
  {
    const bench::AllocationFailure once(kFailFrom, 1);
    const std::vector<std::unique_ptr<render::Image>> images = LoadPrefetched();
    EXPECT_EQ(once.Failed(), 1u);
    for (const auto& image : images) EXPECT_TRUE(Loaded(image.get()));
  }
  EXPECT_FALSE(Logged("out of memory")) << system.debugOutput;
}

TEST_F(ImageOutOfMemoryTest, APictureWithoutTheMemoryForItFailsItsLoadWithALogLine) {
  std::unique_ptr<file::ImageContainer> folder = files().OpenImageContainer(L"set");
  ASSERT_NE(folder, nullptr);
  const bench::AllocationFailure always(kFailFrom);
  const std::vector<std::function<std::vector<std::unique_ptr<render::Image>>()>> loads = {
      [&] { return LoadTogether(*folder); }, [&] { return LoadPrefetched(); }};
  for (const auto& load : loads) {
    system.debugOutput.clear();
    for (const auto& image : load()) EXPECT_FALSE(Loaded(image.get()));
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = system.debugOutput.find("the .png file is not decoded: out of memory", at)) !=
                             std::string::npos;
         ++at) {
      ++lines;
    }
    EXPECT_EQ(lines, kNames.size()) << system.debugOutput;
  }
}

// libjpeg's decoder holds the whole coefficients of a progressive picture: a failure of ours
// while it lives must not leave it behind. (The sanitized build's leak check sees it too.)
TEST_F(ImageOutOfMemoryTest, AJpegThatRunsOutOfMemoryLeavesNoDecoderBehind) {
  const std::string jpeg =
      test::JpegFile(std::vector<std::uint32_t>(kSide * kSide, 0xFF336699u), kSide, kSide, /*progressive=*/true);
  render::ImageLoader& loader = *render::ImageLoader::Instance();
  const auto load = [&] {
    base::MemoryStream stream(jpeg.data(), static_cast<std::uint32_t>(jpeg.size()));
    return loader.Load(stream, L".jpg");
  };
  ASSERT_NE(load(), nullptr);
  const bench::AllocationFailure always(kFailFrom);
  EXPECT_EQ(load(), nullptr);  // once, so that what a first failure makes is made
  const std::size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(load(), nullptr);
  const std::size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + kPixelBytes) << "each failed load left about " << (after - before) / 8 << " bytes";
  EXPECT_EQ(always.Failed(), 9u);
  EXPECT_TRUE(Logged("the .jpg file is not decoded: out of memory")) << system.debugOutput;
}

}  // namespace
