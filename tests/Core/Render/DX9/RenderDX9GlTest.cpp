// The back end on the GL device under SDL's offscreen driver: the built-in pairs against
// their formulas, the software retry, and a forced loss and reset mid-run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/MainLog.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/DX9/TextureDX9.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/ImageLoader.h"
#include "Core/Render/Shaders/DX9/ShaderImplDX9.h"
#include "Core/Render/Vertex.h"
#include "Core/Render/VertexFormat.h"
#include "Platform/Gpu/GlDevice.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"
#include "tests/support/DdsFixtures.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedWindow.h"

namespace {

using Lines = test::LogLines;

// Back buffer size for the window and the device.
constexpr std::uint32_t kWidth = 128;
constexpr std::uint32_t kHeight = 96;
// Side of the offscreen target that `DrawPair` draws into.
constexpr std::uint32_t kTarget = 32;

std::uint32_t Byte(std::uint32_t argb, int shift) { return (argb >> shift) & 255u; }

// Clamps each channel to 0..1, rounds it to a byte and packs the result as ARGB.
std::uint32_t Pack(double a, double r, double g, double b) {
  auto c = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

class RenderDX9GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Log lines are collected so the retry test can find the factory's failure message.
    base::MainLog::Instance()->AddTextOutput(std::make_unique<Lines>(log));
    ASSERT_EQ(window.Create({0, 0}, {static_cast<int>(kWidth), static_cast<int>(kHeight)}, true, L"Game",
                            {nullptr, false}),
              QS_OK);
  }
  // The back end goes before the window it was created on.
  void TearDown() override {
    render.reset();
    window.GetHandle()->Destroy();
    base::SingletoneRegistry::DestroyAll();
  }

  // The factory is built inside the lambda, with `failCreations` captured by value, so the
  // failures count toward the device creations that `InitRender` makes. A null factory from
  // `CreateGlFactory` is passed on as null.
  QSResultEnum Init(std::uint32_t failCreations = 0) {
    render = std::make_unique<render::RenderDX9>([failCreations]() {
      std::unique_ptr<gpu::Factory> factory = gpu::CreateGlFactory();
      if (factory) factory->FailNextDeviceCreations(failCreations);
      return factory;
    });
    render::RenderInitParam param;
    param.width = kWidth;
    param.height = kHeight;
    return render->InitRender(&window, param);
  }
  gpu::Device& Device() { return *render->GetDevice(); }

  // Draws a quad over the whole of a kTarget-square target with one of the built-in pairs
  // (tint < 0: the geometry pair), opaque, and returns the centre pixel.
  std::uint32_t DrawPair(render::ShaderImplDX9& pair, gpu::Texture* texture, std::uint32_t colour, float tint,
                         bool geometry) {
    gpu::Device& d = Device();
    math::Matrix4 projection;
    render->BuildProjection(static_cast<float>(kTarget), static_cast<float>(kTarget), projection);
    std::unique_ptr<render::ShaderScalarVariableImpl> proj;
    // `Proj` is set from the projection of a `kTarget`-square target, so vertex positions are
    // target pixels.
    EXPECT_EQ(pair.CreateScalarVariable("Proj", render::kVertexConstants, proj), QS_OK);
    EXPECT_EQ(proj->SetMatrix(projection), QS_OK);
    EXPECT_EQ(d.SetVertexShader(pair.GetVertexShader()), gpu::Result::Ok);
    EXPECT_EQ(d.SetPixelShader(pair.GetPixelShader()), gpu::Result::Ok);
    EXPECT_EQ(d.SetRenderState(gpu::RenderState::AlphaBlendEnable, 0u), gpu::Result::Ok);
    const float lo = -0.5f, hi = kTarget - 0.5f;
    void* bits = nullptr;
    if (geometry) {
      const render::SVertexGeom quad[6] = {{lo, lo, 0, colour}, {hi, lo, 0, colour}, {hi, hi, 0, colour},
                                           {lo, lo, 0, colour}, {hi, hi, 0, colour}, {lo, hi, 0, colour}};
      // The discard lock replaces all six vertices; the buffer holds exactly one quad.
      EXPECT_EQ(mGeom->Lock(gpu::lock::kDiscard, &bits), gpu::Result::Ok);
      std::memcpy(bits, quad, sizeof quad);
      EXPECT_EQ(mGeom->Unlock(), gpu::Result::Ok);
      EXPECT_EQ(d.SetFVF(render::GetVertexFormat(render::SVertexGeom::kFormatIndex)->formatBits), gpu::Result::Ok);
      EXPECT_EQ(d.SetStreamSource(0, mGeom.Get(), 0, sizeof(render::SVertexGeom)), gpu::Result::Ok);
    } else {
      // The tint travels as bytes in the specular colour: t = 0.5 gives 128 in green and 127 in
      // blue, so the two weights always sum to 255.
      const std::uint32_t t = static_cast<std::uint32_t>(std::lround(tint * 255.0f));
      const std::uint32_t spec = 0xFF000000u | t << 8 | (255u - t);
      auto v = [&](float x, float y, float u, float w) { return render::SVertex2D{x, y, 0, 1, colour, spec, u, w}; };
      // The texture coordinates run 0..1 across the quad, corner to corner.
      const render::SVertex2D quad[6] = {v(lo, lo, 0, 0), v(hi, lo, 1, 0), v(hi, hi, 1, 1),
                                         v(lo, lo, 0, 0), v(hi, hi, 1, 1), v(lo, hi, 0, 1)};
      EXPECT_EQ(mSprites->Lock(gpu::lock::kDiscard, &bits), gpu::Result::Ok);
      std::memcpy(bits, quad, sizeof quad);
      EXPECT_EQ(mSprites->Unlock(), gpu::Result::Ok);
      EXPECT_EQ(d.SetFVF(render::GetVertexFormat(render::SVertex2D::kFormatIndex)->formatBits), gpu::Result::Ok);
      EXPECT_EQ(d.SetStreamSource(0, mSprites.Get(), 0, sizeof(render::SVertex2D)), gpu::Result::Ok);
      std::unique_ptr<render::ShaderTextureVariableImpl> sampler;
      // The sampler index comes from the pair's `TextureSampler` variable, so the texture is bound
      // to the stage the shader reads.
      EXPECT_EQ(pair.CreateTextureVariable("TextureSampler", sampler), QS_OK);
      EXPECT_EQ(d.SetTexture(static_cast<render::ShaderTextureVariableImplDX9&>(*sampler).GetSampler(), texture),
                gpu::Result::Ok);
    }
    EXPECT_EQ(d.BeginScene(), gpu::Result::Ok);
    // Six vertices make two triangles.
    EXPECT_EQ(d.DrawPrimitive(gpu::PrimitiveType::TriangleList, 0, 2), gpu::Result::Ok);
    EXPECT_EQ(d.EndScene(), gpu::Result::Ok);
    std::uint32_t pixel = 0;
    // The rectangle {16,16,17,17} is one pixel, the target's centre.
    EXPECT_EQ(d.ReadSurface(mTargetSurface.Get(), {16, 16, 17, 17}, &pixel), gpu::Result::Ok);
    return pixel;
  }

  // A 32x32 render-target texture is set as target 0, so every `DrawPair` lands there. Two dynamic
  // buffers of six vertices each, one per vertex layout, must exist before `DrawPair` is called.
  void MakeDrawObjects() {
    gpu::Device& d = Device();
    ASSERT_EQ(d.CreateTexture(kTarget, kTarget, 1, gpu::usage::kRenderTarget, gpu::Format::A8R8G8B8,
                              gpu::Pool::Default, mTarget),
              gpu::Result::Ok);
    ASSERT_EQ(mTarget->GetSurfaceLevel(0, mTargetSurface), gpu::Result::Ok);
    ASSERT_EQ(d.SetRenderTarget(0, mTargetSurface.Get()), gpu::Result::Ok);
    ASSERT_EQ(d.CreateVertexBuffer(6 * sizeof(render::SVertex2D), gpu::usage::kDynamic | gpu::usage::kWriteOnly,
                                   render::GetVertexFormat(0)->formatBits, gpu::Pool::Default, mSprites),
              gpu::Result::Ok);
    ASSERT_EQ(d.CreateVertexBuffer(6 * sizeof(render::SVertexGeom), gpu::usage::kDynamic | gpu::usage::kWriteOnly,
                                   render::GetVertexFormat(1)->formatBits, gpu::Pool::Default, mGeom),
              gpu::Result::Ok);
  }

  // Draws the DDS fixtures and checks the screen (the test below).
  void ShowDdsFixtures();

  std::vector<std::wstring> log;
  test::FakeSystem fakeSystem;
  test::RecordingInputListener listener;
  // `window` takes `&input`, and members are built in declaration order, so `input` must stay
  // declared above it.
  input::InputWin32 input{&listener, nullptr};
  test::CountingWindow window{&input};
  std::unique_ptr<render::RenderDX9> render;
  gpu::Ref<gpu::Texture> mTarget;
  gpu::Ref<gpu::Surface> mTargetSurface;
  gpu::Ref<gpu::VertexBuffer> mSprites;
  gpu::Ref<gpu::VertexBuffer> mGeom;
};

TEST_F(RenderDX9GlTest, BuiltInPairsFollowTheirFormulas) {
  ASSERT_EQ(Init(), QS_OK);
  MakeDrawObjects();
  // One texel colour everywhere, so filtering cannot blur it.
  const std::uint32_t texel = 0x80C04020u;
  gpu::Ref<gpu::Texture> texture;
  ASSERT_EQ(Device().CreateTexture(4, 4, 1, gpu::usage::kNone, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture),
            gpu::Result::Ok);
  gpu::LockedRect locked;
  ASSERT_EQ(texture->LockRect(0, locked, 0), gpu::Result::Ok);
  for (int y = 0; y < 4; ++y) {
    // Rows are `pitch` bytes apart, which can be more than the 16 bytes of four texels.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch);
    for (int x = 0; x < 4; ++x) row[x] = texel;
  }
  ASSERT_EQ(texture->UnlockRect(0), gpu::Result::Ok);
  // Alpha 0xC0, red 0x30, green 0x70, blue 0xF0.
  const std::uint32_t colour = 0xC03070F0u;

  std::unique_ptr<render::ShaderImpl> geom, mult, tint;
  ASSERT_EQ(render->CreateShaderGeom(geom), QS_OK);
  ASSERT_EQ(render->CreateShaderTexturedMult(mult), QS_OK);
  ASSERT_EQ(render->CreateShaderTexturedTint(tint), QS_OK);

  auto channel = [](std::uint32_t argb, int shift) { return Byte(argb, shift) / 255.0; };
  // The geometry pair outputs the vertex colour unchanged, within one step per channel.
  EXPECT_LE(gputest::ChannelDistance(
                DrawPair(static_cast<render::ShaderImplDX9&>(*geom), nullptr, colour, 0, true), colour),
            1);

  // Each channel is the product of texel and colour. Alpha: 128 * 192/255 is about 96.4, so 96.
  const std::uint32_t multiplied = Pack(channel(texel, 24) * channel(colour, 24), channel(texel, 16) * channel(colour, 16),
                                        channel(texel, 8) * channel(colour, 8), channel(texel, 0) * channel(colour, 0));
  const std::uint32_t gotMult = DrawPair(static_cast<render::ShaderImplDX9&>(*mult), texture.Get(), colour, 0, false);
  EXPECT_LE(gputest::ChannelDistance(gotMult, multiplied), 1)
      << gputest::Hex(gotMult) << " vs " << gputest::Hex(multiplied);

  // At t = 0 the colour channels are the texel's, at t = 1 the vertex colour's; alpha is the
  // product in every case.
  for (float t : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(t);
    // The weights the vertex carries, as bytes.
    const double w = std::lround(t * 255.0f) / 255.0, rest = (255 - std::lround(t * 255.0f)) / 255.0;
    auto mix = [&](int shift) { return channel(texel, shift) * rest + channel(colour, shift) * w; };
    const std::uint32_t expected = Pack(channel(texel, 24) * channel(colour, 24), mix(16), mix(8), mix(0));
    const std::uint32_t got = DrawPair(static_cast<render::ShaderImplDX9&>(*tint), texture.Get(), colour, t, false);
    EXPECT_LE(gputest::ChannelDistance(got, expected), 1) << gputest::Hex(got) << " vs " << gputest::Hex(expected);
  }
  // The texture is released while the device still exists; `TearDown` resets `render` afterwards.
  texture = nullptr;
}

TEST_F(RenderDX9GlTest, AFailedFirstCreationIsRetriedInSoftware) {
  // One failed creation is asked for; `Init` still succeeds because the back end creates the
  // device again.
  ASSERT_EQ(Init(1), QS_OK);
  EXPECT_NE(std::find(log.begin(), log.end(), L"Factory::CreateDevice: failing as the test asked\n"), log.end());
  // A true check shows that the second creation gave a working device.
  EXPECT_TRUE(render->CheckDevice());
}

TEST_F(RenderDX9GlTest, AForcedLossAndResetBringTheRenderTargetsPixelsBack) {
  ASSERT_EQ(Init(), QS_OK);
  std::unique_ptr<render::Texture> target;
  ASSERT_EQ(render->CreateTexture(target), QS_OK);
  ASSERT_EQ(target->CreateRenderTarget(kTarget, kTarget), QS_OK);
  auto* rt = static_cast<render::TextureDX9*>(target.get());
  std::vector<std::uint32_t> painted(kTarget * kTarget);
  // An opaque pattern across the whole target, so a lost or cleared surface cannot match it.
  for (std::uint32_t i = 0; i < painted.size(); ++i) painted[i] = 0xFF000000u | (i * 2654435761u >> 8);
  ASSERT_EQ(Device().WriteSurface(rt->GetSurface(), {0, 0, kTarget, kTarget}, painted.data()), gpu::Result::Ok);
  EXPECT_TRUE(render->CheckDevice());

  Device().ForceResult(gpu::HookedCall::TestCooperativeLevel, gpu::Result::DeviceNotReset);
  // The forced result makes this check reset the device and skip the frame.
  EXPECT_FALSE(render->CheckDevice());
  Device().ForceResult(gpu::HookedCall::TestCooperativeLevel, std::nullopt);
  // Exactly one `D3D_OK` line: one reset, and it succeeded.
  EXPECT_EQ(std::count(log.begin(), log.end(), L"\tD3D_OK\n"), 1);
  EXPECT_TRUE(render->CheckDevice());
  std::vector<std::uint32_t> back(kTarget * kTarget);
  ASSERT_EQ(Device().ReadSurface(rt->GetSurface(), {0, 0, kTarget, kTarget}, back.data()), gpu::Result::Ok);
  // The target's pixels come back after the reset, not just its size.
  EXPECT_EQ(back, painted);
}

// DDS files as ImageMagick writes them, on the screen: a DXT1 image of 30 x 18 pixels (no
// whole blocks) 1:1, and a DXT5 image of seven levels 1:1 and at an eighth of its size, where
// the GL device samples level 3. Each against ImageMagick's decode of that level, with the
// blocks given to GL and decoded by the device.
TEST_F(RenderDX9GlTest, DdsTexturesShowEveryPixelAndEveryLevel) {
  ASSERT_EQ(Init(), QS_OK);
  // The same fixtures are checked under both settings of `ForceCpuDxtUpload`.
  for (const bool cpuDecoded : {false, true}) {
    SCOPED_TRACE(cpuDecoded ? "decoded by the device" : "blocks to GL");
    static_cast<gpu::GlDevice&>(Device()).ForceCpuDxtUpload(cpuDecoded);
    ShowDdsFixtures();
  }
}

void RenderDX9GlTest::ShowDdsFixtures() {
  const auto load = [&](const char* name) -> std::unique_ptr<render::Image> {
    const std::string file = test::DdsFixture(name);
    base::MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()));
    const std::unique_ptr<render::ImageData> data = render::ImageLoader::Instance()->Load(stream, L".dds");
    std::unique_ptr<render::Texture> texture;
    // Any failure while loading yields null, which the `ASSERT_NE` calls below catch.
    if (!data || render->CreateTexture(texture) != QS_OK || texture->CreateFromImage(*data) != QS_OK) return nullptr;
    return std::make_unique<render::Image>(std::move(texture));
  };
  std::unique_ptr<render::Image> odd = load("dxt1_30x18");
  std::unique_ptr<render::Image> levels = load("dxt5_64x64_7levels");
  ASSERT_NE(odd, nullptr);
  ASSERT_NE(levels, nullptr);

  ASSERT_TRUE(render->CheckDeviceReady());
  ASSERT_EQ(render->RecordBeginScene(), QS_OK);
  {
    render::Graphics g(render.get());
    g.Clear(render::kClearTarget, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    g.SetBlendMode(render::BlendOpaque);
    g.DrawImage(odd.get()).Translate({4, 4});
    g.DrawImage(levels.get()).Translate({40, 28});
    // The translation is given before the scale, so it lands at (112, 4) on screen. 64x64 at 1/8
    // is 8x8, the size of level 3 (64, 32, 16, 8).
    g.DrawImage(levels.get()).Translate({112 * 8, 4 * 8}).Scale(0.125f);
  }
  ASSERT_EQ(render->RecordEndScene(), QS_OK);
  ASSERT_EQ(render->RecordPresent(), QS_OK);
  ASSERT_EQ(render->Replay(), QS_OK);
  std::vector<std::uint32_t> screen(std::size_t{kWidth} * kHeight);
  gpu::Ref<gpu::Surface> back;
  ASSERT_EQ(Device().GetRenderTarget(0, back), gpu::Result::Ok);
  // The whole back buffer is read back, so pixels can be checked at the draws' offsets.
  ASSERT_EQ(Device().ReadSurface(back.Get(), {0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)},
                                 screen.data()),
            gpu::Result::Ok);

  struct Shown {
    const char* name;
    std::uint32_t level, left, top;
    std::uint32_t tolerance;  // per channel
  };
  // Sampling a level at its own size can round by one where the filters blend.
  const Shown shown[] = {{"dxt1_30x18", 0, 4, 4, 1}, {"dxt5_64x64_7levels", 0, 40, 28, 1}, {"dxt5_64x64_7levels", 3, 112, 4, 3}};
  for (const Shown& s : shown) {
    SCOPED_TRACE(std::string(s.name) + " level " + std::to_string(s.level));
    std::vector<std::uint32_t> expected;
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(test::DdsFixtureLevel(s.name, s.level, expected, width, height));
    int differing = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t want = expected[y * width + x];
        const std::uint32_t got = screen[(s.top + y) * kWidth + s.left + x];
        // Opaque drawing shows the colour whatever the alpha.
        for (int shift = 0; shift < 24; shift += 8) {
          const int d = static_cast<int>(Byte(got, shift)) - static_cast<int>(Byte(want, shift));
          if (std::abs(d) > static_cast<int>(s.tolerance)) {
            // Only the first five differing pixels are reported; the rest are only counted.
            if (++differing <= 5) ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << " not " << want;
            // One bad channel is enough, so each pixel counts once.
            break;
          }
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
