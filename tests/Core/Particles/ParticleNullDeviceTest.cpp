// Particles drawn through the back end on the null device: what the device is asked for a
// frame of an intense list and an alpha-blended one, and the blend state a later image draw
// finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/File/FileManager.h"
#include "Core/Particles/ParticleEmitter.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Platform/Gpu/NullDevice.h"
#include "Platform/System/Directory.h"
#include "tests/Core/Particles/RecordingLibrary.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScriptedWindow.h"
#include "tests/support/TempDir.h"

namespace {

using render::ParticleEmitter;
using render::ParticleSystem;
using Strings = std::vector<std::string>;

ptc::ParticleVertices Square(float x, float y, float size) {
  ptc::ParticleVertices p;
  p.corners[0] = {x, y, 0.0f, 0.0f};
  p.corners[1] = {x + size, y, 1.0f, 0.0f};
  p.corners[2] = {x + size, y + size, 1.0f, 1.0f};
  p.corners[3] = {x, y + size, 0.0f, 1.0f};
  p.color = 0xFFFFFFFFu;
  return p;
}

// Runs the DX9 back end over a NullDevice that logs device calls. A temporary directory is made
// current, so relative paths such as fx/a.png resolve inside it.
class ParticleNullDeviceTest : public test::ScriptedWindowTest {
 protected:
  void SetUp() override {
    ScriptedWindowTest::SetUp();
    // Saves the working directory; TearDown restores it as its last step.
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    render = std::make_unique<render::RenderDX9>([] { return std::make_unique<gpu::NullFactory>(); },
                                                 [](std::uint32_t) {});
    render::RenderInitParam param;
    param.width = 800;
    param.height = 600;
    ASSERT_EQ(render->InitRender(&window, param), QS_OK);

    const std::vector<std::uint32_t> pixels(16 * 16, 0xFF808080u);
    std::filesystem::create_directories(dir / "fx");
    test::WriteFile(dir / "fx/effects.ptc", "particles");
    test::WriteFile(dir / "fx/a.png", test::PngFile(pixels, 16, 16));
    test::WriteFile(dir / "fx/b.png", test::PngFile(pixels, 16, 16));
    script.folders[""] = {{"spark", true}};
    script.atlases = {"a.png", "b.png"};
    ParticleSystem& system = *ParticleSystem::Instance();
    system.SetBaseFolder("fx/");
    system.Load("effects", render.get());
    // Atlas 0 needs a real device texture, or its list would be skipped instead of reaching the
    // device.
    ASSERT_NE(system.GetAtlas(0), nullptr);
    ASSERT_NE(system.GetAtlas(0)->GetDeviceTexture(), nullptr);
    spark = system.CreateEmitter("spark");
    ASSERT_NE(spark, nullptr);
    spark->SetState(ParticleEmitter::StatePlaying);
  }
  void TearDown() override {
    spark.reset();
    // The atlases are released while the renderer they were loaded through still exists.
    ParticleSystem::Instance()->ReleaseAtlases();
    render.reset();
    ScriptedWindowTest::TearDown();
    platform::ChangeDirectory(mPrevious);
  }

  // The cast holds because the renderer was built over a NullFactory.
  gpu::NullDevice& Device() { return static_cast<gpu::NullDevice&>(*render->GetDevice()); }
  // The device calls that start with one of the prefixes, in order.
  Strings Calls(std::initializer_list<std::string> prefixes) {
    Strings found;
    for (const std::string& call : Device().Calls()) {
      for (const std::string& prefix : prefixes) {
        if (call.compare(0, prefix.size(), prefix) == 0) {
          found.push_back(call);
          // Stops at the first matching prefix, so each call is listed once.
          break;
        }
      }
    }
    return found;
  }

  test::TempDir dir;
  test::ParticleScript script;
  ParticleSystem::ScopedLibrary scope{[this] { return std::make_unique<test::RecordingLibrary>(script); }};
  std::unique_ptr<render::RenderDX9> render;
  std::unique_ptr<ParticleEmitter> spark;

 private:
  std::string mPrevious;
};

TEST_F(ParticleNullDeviceTest, AnIntenseListIsAddedAndTheNextImageIsAlphaBlendedAgain) {
  // The first list, on atlas 1, has one quad; the second, on atlas 0, has two quads and the other
  // blend.
  script.lists = {{1, 0, {Square(30, 30, 4)}}, {0, 1, {Square(10, 10, 4), Square(20, 20, 4)}}};
  auto image = std::make_unique<render::Image>();
  ASSERT_EQ(render->CreateImage(L"fx/a.png", nullptr, image), QS_OK);
  ASSERT_TRUE(render->CheckDeviceReady());
  ASSERT_EQ(render->RecordBeginScene(), QS_OK);
  std::uint32_t drawn = 0;
  {
    render::Graphics g(render.get());
    {
      auto param = g.DrawParticles(spark.get());
      param->drawnCount = &drawn;
    }
    g.DrawImage(image.get());
  }
  ASSERT_EQ(render->RecordEndScene(), QS_OK);
  // Calls made while recording are dropped, leaving only those of the replay.
  Device().ClearCalls();
  ASSERT_EQ(render->Replay(), QS_OK);
  EXPECT_EQ(drawn, 3u);
  // DestBlend 1 (one) adds, 3 (inverse source alpha) blends.
  EXPECT_EQ(Calls({"SetRenderState DestBlend", "DrawIndexedPrimitive"}),
            (Strings{"SetRenderState DestBlend 3", "DrawIndexedPrimitive TriangleList 0 0 4 0 2",
                     "SetRenderState DestBlend 1", "DrawIndexedPrimitive TriangleList 0 4 8 6 4",
                     "SetRenderState DestBlend 3", "DrawIndexedPrimitive TriangleList 0 12 4 0 2"}));
  // Two particle lists plus one image.
  EXPECT_EQ(Device().Draws(), 3u);
}

}  // namespace
