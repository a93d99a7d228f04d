// The sample sprite sets loaded through a renderer-backed image source on the recording
// back end: pixels decoded into textures, with the sizes and rectangles the headless
// source reads from the layer descriptions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/Image.h"
#include "Platform/System/Directory.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/draw/sprites/TDRenderImageSource.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/RecordingRender.h"

namespace {

// What a game application installs: images made by its renderer.
class RenderedImageSource : public TDImageSource {
 public:
  explicit RenderedImageSource(render::Render& render) : mRender(render) {}
  std::unique_ptr<render::Image> createImage(const std::wstring& name, file::ImageContainer* folder) override {
    std::unique_ptr<render::Image> image;
    if (mRender.CreateImage(name, folder, image) != QS_OK) return nullptr;
    return image;
  }

 private:
  render::Render& mRender;
};

struct Frame {
  std::wstring set, name;
  std::string_view group;
  int x, y, width, height;
  std::uint32_t imageWidth, imageHeight;
  bool operator==(const Frame&) const = default;
};

constexpr const wchar_t* kSpriteSetFolders[] = {
    L"td/units/t1units", L"td/units/t2units", L"td/units/t3units", L"td/towers/artillery",
    L"td/towers/dart",   L"td/towers/cannon", L"td/towers/support", L"td/data/ui_parts",
};

class TDRenderedImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
  }
  void TearDown() override {
    setImageSource(nullptr);
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  // Every frame of every sample set, loaded afresh through the current image source.
  static std::vector<Frame> LoadFrames(std::vector<render::Image*>* images = nullptr) {
    TDResources& resources = *TDResources::Instance();
    resources.clearSpriteSets();
    for (const wchar_t* folder : kSpriteSetFolders) resources.loadSpriteSets(folder);
    std::vector<Frame> frames;
    for (const auto& set : resources.spriteSets()) {
      for (std::string_view group : TDSpriteSet::kGroupNames) {
        for (const auto& frame : set->frames(group)) {
          const render::Image* image = frame->image;
          frames.push_back({set->name(), frame->name, group, frame->rect.x, frame->rect.y, frame->rect.width,
                            frame->rect.height, image ? image->GetWidth() : 0u, image ? image->GetHeight() : 0u});
          if (images) images->push_back(frame->image);
        }
      }
    }
    return frames;
  }

  // The picture's texture and hit answers, as text.
  static std::string Picture(const render::Image* image) {
    if (!image) return "none";
    const render::Texture* texture = image->GetDeviceTexture();
    std::string text = std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight()) + " on " +
                       (texture ? std::to_string(texture->GetWidth()) + "x" + std::to_string(texture->GetHeight())
                                : std::string("nothing"));
    const auto& pixels = static_cast<const test::MemoryTexture*>(texture);
    for (std::uint32_t y = 0; texture && y < image->GetHeight(); y += 3)
      for (std::uint32_t x = 0; x < image->GetWidth(); x += 3) {
        text += image->HitTest(static_cast<float>(x), static_cast<float>(y)) ? '#' : '.';
        text += std::to_string(pixels->Pixel(x, y));
      }
    return text;
  }

  test::FakeSystem system;
  test::RecordingRender render;

 private:
  std::string mPrevious;
};

TEST_F(TDRenderedImagesTest, SampleSpriteSetsLoadThroughTheRendererWithTheirHeadlessSizes) {
  const std::vector<Frame> headless = LoadFrames();
  ASSERT_GT(headless.size(), 1000u);

  RenderedImageSource source(render);
  setImageSource(&source);
  std::vector<render::Image*> images;
  const std::vector<Frame> rendered = LoadFrames(&images);
  EXPECT_TRUE(rendered == headless) << rendered.size() << " frames rendered, " << headless.size() << " headless";

  // Every picture is on a texture of its own size, and answers hit tests from its pixels.
  std::size_t hit = 0;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const render::Image* image = images[i];
    if (!image || image->GetWidth() == 0) continue;
    SCOPED_TRACE(testing::Message() << "frame " << i);
    ASSERT_NE(image->GetDeviceTexture(), nullptr);
    EXPECT_EQ(image->GetDeviceTexture()->GetWidth(), image->GetWidth());
    EXPECT_EQ(image->GetDeviceTexture()->GetHeight(), image->GetHeight());
    hit += image->HitTest(image->GetWidth() / 2.0f, image->GetHeight() / 2.0f) ? 1 : 0;
  }
  EXPECT_GT(hit, images.size() / 2);
  EXPECT_EQ(system.debugOutput.find("texture "), std::string::npos) << system.debugOutput.substr(0, 2000);
}

// What the level controller does: the sets made under a hold know their frames' sizes at
// once and get their pixels, decoded on helper threads, when the level starts; every picture
// then is what the one-by-one load makes of it.
TEST_F(TDRenderedImagesTest, HeldSetsGetTheSamePicturesWhenTheirImagesLoad) {
  RenderedImageSource oneByOne(render);
  setImageSource(&oneByOne);
  std::vector<render::Image*> images;
  const std::vector<Frame> loaded = LoadFrames(&images);
  std::vector<std::string> expected;
  for (const render::Image* image : images) expected.push_back(Picture(image));
  ASSERT_GT(loaded.size(), 1000u);

  TDRenderImageSource batched(render);
  setImageSource(&batched);
  TDResources& resources = *TDResources::Instance();
  std::vector<render::Image*> held;
  std::vector<Frame> described;
  {
    const TDResources::ImageHold hold(resources);
    described = LoadFrames(&held);
  }
  EXPECT_TRUE(described == loaded);
  ASSERT_EQ(held.size(), images.size());
  std::size_t waiting = 0;
  for (const render::Image* image : held) waiting += image && !image->GetDeviceTexture() ? 1 : 0;
  EXPECT_EQ(waiting, held.size());

  resources.loadImages();
  for (std::size_t i = 0; i < held.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    EXPECT_EQ(Picture(held[i]), expected[i]);
  }
  EXPECT_EQ(system.debugOutput.find("texture "), std::string::npos) << system.debugOutput.substr(0, 2000);

  // Sets made after the hold load at once; a second load has nothing to do.
  resources.loadImages();
  TDSpriteSet* late = resources.getSpriteSetByName(L"td/enemy_spot");
  ASSERT_NE(late, nullptr);
  std::vector<render::Image*> lateImages;
  late->collectImages(lateImages);
  ASSERT_FALSE(lateImages.empty());
  for (const render::Image* image : lateImages) EXPECT_NE(image->GetDeviceTexture(), nullptr);
}

}  // namespace
