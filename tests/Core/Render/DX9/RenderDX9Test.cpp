// The back end on the null device, through a scripted window: device checks, loss and
// reset, the state tables as call logs, and the log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Render/ImageDataRaw.h"
#include "Core/Render/ImageLoader.h"
#include "Core/Render/BufferDoubleCache.h"
#include "Core/Render/DX9/BufferDX9.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/DX9/TextureDX9.h"
#include "Core/Render/Shaders/DX9/ShaderImplDX9.h"
#include "Core/Render/Shaders/Shader.h"
#include "Core/Render/VertexFormat.h"
#include "Core/Resource/ResourcePtr.h"
#include "Platform/Gpu/NullDevice.h"
#include "tests/support/DdsFixtures.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedWindow.h"

namespace {

namespace msg = test::msg;

using Lines = test::LogLines;

// Exposes the device operations that only replay reaches.
class TestRender : public render::RenderDX9 {
 public:
  using RenderDX9::RenderDX9;
  using RenderDX9::BeginScene;
  using RenderDX9::DoPresent;
  using RenderDX9::DrawIndexedPrimitive;
  using RenderDX9::DrawPrimitive;
  using RenderDX9::EndScene;
  using RenderDX9::SetBlendMode;
  using RenderDX9::SetIndices;
  using RenderDX9::SetShader;
  using RenderDX9::SetStreamSource;
  using RenderDX9::SetVertexFormat;
};

// Passes creations on to a null factory and remembers the behaviour flags of each.
class RecordingFactory final : public gpu::Factory {
 public:
  // Every call goes to a `NullFactory` built from `config`, so the caps a test edits are the ones
  // the device reports.
  explicit RecordingFactory(gpu::NullConfig config) : mInner(config) {}
  gpu::Result GetAdapterDisplayMode(std::uint32_t adapter, gpu::DisplayMode& out) override {
    return mInner.GetAdapterDisplayMode(adapter, out);
  }
  gpu::Result CheckDeviceFormat(std::uint32_t adapter, gpu::Format display, std::uint32_t usage,
                                gpu::Format check) override {
    return mInner.CheckDeviceFormat(adapter, display, usage, check);
  }
  // While null, creations are not recorded.
  std::vector<std::uint32_t>* behaviours = nullptr;

 protected:
  // Only creations that get past `FailNextDeviceCreations` arrive here. With one failure asked
  // for, the list holds just the retry's flags; with two, it stays empty.
  gpu::Result DoCreateDevice(SDL_Window* window, std::uint32_t behaviour, gpu::PresentParameters& params,
                             std::unique_ptr<gpu::Device>& out) override {
    if (behaviours) behaviours->push_back(behaviour);
    // Always adapter 0.
    return mInner.CreateDevice(0, window, behaviour, params, out);
  }

 private:
  gpu::NullFactory mInner;
};

class RenderDX9Test : public test::ScriptedWindowTest {
 protected:
  void SetUp() override {
    ScriptedWindowTest::SetUp();
    // Added after the base `SetUp`, so the log sees only this test's lines.
    base::MainLog::Instance()->AddTextOutput(std::make_unique<Lines>(log));
  }
  void TearDown() override {
    // The back end goes before the base tears down the window it uses.
    render.reset();
    ScriptedWindowTest::TearDown();
  }

  // The factory lambda reads `config` and `failCreations` when the device is created, so tests set
  // them before `Init`. The second lambda records each wait's milliseconds instead of sleeping.
  QSResultEnum Init(bool windowed = true) {
    render = std::make_unique<TestRender>(
        [this]() -> std::unique_ptr<gpu::Factory> {
          auto factory = std::make_unique<RecordingFactory>(config);
          factory->behaviours = &behaviours;
          factory->FailNextDeviceCreations(failCreations);
          return factory;
        },
        [this](std::uint32_t ms) { waits.push_back(ms); });
    render::RenderInitParam param;
    param.width = 800;
    param.height = 600;
    param.windowed = windowed;
    return render->InitRender(&window, param);
  }
  // The cast holds because `RecordingFactory` always creates null devices.
  gpu::NullDevice& Device() { return static_cast<gpu::NullDevice&>(*render->GetDevice()); }
  // Counts whole lines, newline included.
  int Logged(const std::wstring& text) const {
    return static_cast<int>(std::count(log.begin(), log.end(), text));
  }
  // The device's calls that start with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : Device().Calls()) {
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
  }
  // Switches the window itself to 800x600, not windowed.
  void GoFullscreen() {
    ASSERT_EQ(window.SwitchWindowMode({800, 600}, false), QS_OK);
    ASSERT_FALSE(window.IsWindowed());
  }
  // The window and the device's view of it move together.
  void SetActive(bool active) {
    // The message and the device's window state are changed together, so the back end and the
    // device agree on whether the window is active.
    Send({msg::Activate(active)});
    Device().SetWindowState({active, false, 800, 600});
  }

  gpu::NullConfig config;
  std::uint32_t failCreations = 0;
  std::vector<std::uint32_t> behaviours;
  std::vector<std::uint32_t> waits;
  std::vector<std::wstring> log;
  std::unique_ptr<TestRender> render;
};

// A first creation that succeeds uses hardware vertex processing. Both the texture sizes and the
// caps come from the null caps.
TEST_F(RenderDX9Test, InitRenderCreatesTheDeviceChecksCapsAndLogsTheTextureSize) {
  ASSERT_EQ(Init(), QS_OK);
  EXPECT_EQ(behaviours, (std::vector<std::uint32_t>{gpu::create::kHardwareVertexProcessing |
                                                    gpu::create::kMultithreaded}));
  EXPECT_EQ(Logged(L"Max texture Width: 4096\n"), 1);
  EXPECT_EQ(Logged(L"Max texture Height: 4096\n"), 1);
  const auto& params = render->GetDevice()->GetPresentParameters();
  EXPECT_EQ(params.backBufferWidth, 800u);
  EXPECT_EQ(params.backBufferHeight, 600u);
  EXPECT_TRUE(params.enableAutoDepthStencil);
  EXPECT_EQ(params.autoDepthStencilFormat, gpu::Format::D24S8);
  // Vertical sync is asked for; the null device does not wait for it.
  EXPECT_EQ(params.presentationInterval, gpu::PresentInterval::One);
  EXPECT_FALSE(render->PresentsInSync());
  // `InitRender` presents once.
  EXPECT_EQ(Device().Presents(), 1u);
  // Default states: anisotropic filtering where offered, clamped addressing, no depth.
  const gpu::Device& d = *render->GetDevice();
  EXPECT_EQ(d.GetSamplerState(0, gpu::SamplerState::MinFilter), static_cast<std::uint32_t>(gpu::TextureFilter::Anisotropic));
  EXPECT_EQ(d.GetSamplerState(0, gpu::SamplerState::MipFilter), static_cast<std::uint32_t>(gpu::TextureFilter::Linear));
  EXPECT_EQ(d.GetSamplerState(0, gpu::SamplerState::AddressU), static_cast<std::uint32_t>(gpu::TextureAddress::Clamp));
  EXPECT_EQ(d.GetSamplerState(0, gpu::SamplerState::AddressV), static_cast<std::uint32_t>(gpu::TextureAddress::Clamp));
  EXPECT_EQ(d.GetRenderState(gpu::RenderState::CullMode), static_cast<std::uint32_t>(gpu::Cull::CounterClockwise));
  EXPECT_EQ(d.GetRenderState(gpu::RenderState::SeparateAlphaBlendEnable), 1u);
  EXPECT_EQ(d.GetRenderState(gpu::RenderState::SrcBlendAlpha), static_cast<std::uint32_t>(gpu::Blend::One));
  EXPECT_EQ(d.GetRenderState(gpu::RenderState::DestBlendAlpha), static_cast<std::uint32_t>(gpu::Blend::One));
  EXPECT_EQ(d.GetRenderState(gpu::RenderState::ZEnable), 0u);
  // 0xFFFFFF is the null caps' value, passed through as it is.
  EXPECT_EQ(render->GetCapabilities().maxVertexIndex, 0xFFFFFFu);
  EXPECT_TRUE(render->GetCapabilities().dxt5);
  // Without anisotropy the filters are linear.
  render.reset();
  config.caps.anisotropicMinFilter = config.caps.anisotropicMagFilter = false;
  ASSERT_EQ(Init(), QS_OK);
  EXPECT_EQ(render->GetDevice()->GetSamplerState(0, gpu::SamplerState::MagFilter),
            static_cast<std::uint32_t>(gpu::TextureFilter::Linear));
}

TEST_F(RenderDX9Test, InitRenderFailsWithoutSixteenBitIndicesOrScissorTest) {
  struct Case {
    std::uint32_t maxVertexIndex;
    bool scissor;
    QSResultEnum expected;
  };
  // 0xFFFE fails and 0xFFFF passes: indices need the full 16-bit range. The scissor test is
  // required too.
  for (const Case& c : {Case{0xFFFE, true, QS_FAIL}, Case{0xFFFF, true, QS_OK}, Case{0xFFFFFF, false, QS_FAIL}}) {
    SCOPED_TRACE(c.maxVertexIndex);
    // Each case starts from a new back end, so its own caps are used.
    render.reset();
    config.caps.maxVertexIndex = c.maxVertexIndex;
    config.caps.scissorTest = c.scissor;
    EXPECT_EQ(Init(), c.expected);
  }
}

TEST_F(RenderDX9Test, AFailedHardwareCreationIsRetriedWithSoftwareVertexProcessing) {
  failCreations = 1;
  ASSERT_EQ(Init(), QS_OK);
  EXPECT_EQ(behaviours, (std::vector<std::uint32_t>{gpu::create::kSoftwareVertexProcessing |
                                                    gpu::create::kMultithreaded}));
  render.reset();
  behaviours.clear();
  failCreations = 2;
  // With two failures, both the hardware creation and the software retry fail; neither reaches
  // `DoCreateDevice`, so nothing is recorded.
  EXPECT_EQ(Init(), QS_FAIL);
  EXPECT_TRUE(behaviours.empty());
}

TEST_F(RenderDX9Test, MinimisedWindowedGameSkipsFramesWithoutLossOrWait) {
  ASSERT_EQ(Init(), QS_OK);
  EXPECT_TRUE(render->CheckDevice());
  // A minimised windowed game skips frames, but the device is neither lost nor reset.
  Send({msg::Size(true)});
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(render->CheckDevice());
  EXPECT_EQ(Logged(L"RenderDX9::LostDevice()\n"), 0);
  EXPECT_TRUE(waits.empty());
  // The default pool stays alive while minimised, because no loss was handled.
  EXPECT_GT(render->GetDevice()->DefaultPoolObjects(), 0u);
  Send({msg::Size(false)});
  EXPECT_TRUE(render->CheckDevice());
}

TEST_F(RenderDX9Test, InactiveFullscreenLosesOnceWaitsPerFrameAndResetsWhenBack) {
  GoFullscreen();
  ASSERT_EQ(Init(false), QS_OK);
  EXPECT_TRUE(render->CheckDevice());

  // Going inactive in fullscreen loses the device. The frame that handles the loss frees the
  // default pool and does not wait.
  SetActive(false);
  EXPECT_FALSE(render->CheckDevice());
  EXPECT_EQ(Logged(L"RenderDX9::LostDevice()\n"), 1);
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(render->GetDevice()->DefaultPoolObjects(), 0u);
  EXPECT_FALSE(render->CheckDevice());
  EXPECT_FALSE(render->CheckDevice());
  EXPECT_EQ(Logged(L"RenderDX9::LostDevice()\n"), 1);
  // Each later frame that is still lost waits 100 ms.
  EXPECT_EQ(waits, (std::vector<std::uint32_t>{100, 100}));

  SetActive(true);
  // Coming back resets the device and runs `InitDeviceState` once, without another loss, and
  // clears the handled-loss flag. Only the next frame draws, and nothing more is waited.
  EXPECT_FALSE(render->CheckDevice()) << "the frame of the reset still skips";
  EXPECT_EQ(Logged(L"RenderDX9::ResetDevice()\n"), 1);
  EXPECT_EQ(Logged(L"\tD3D_OK\n"), 1);
  EXPECT_EQ(Logged(L"RenderDX9::InitDeviceState()\n"), 1);
  EXPECT_EQ(Logged(L"RenderDX9::LostDevice()\n"), 1);
  EXPECT_FALSE(render->IsDeviceLostHandled());
  EXPECT_TRUE(render->CheckDevice());
  EXPECT_EQ(waits.size(), 2u);
}

TEST_F(RenderDX9Test, DeviceLostFromTheDeviceWaitsAndAnUnknownResultIsLoggedOnce) {
  ASSERT_EQ(Init(), QS_OK);
  // A loss reported by the device itself waits on every frame, the first included, unlike the
  // inactive fullscreen case.
  render->GetDevice()->ForceResult(gpu::HookedCall::TestCooperativeLevel, gpu::Result::DeviceLost);
  EXPECT_FALSE(render->CheckDevice());
  EXPECT_FALSE(render->CheckDevice());
  EXPECT_EQ(Logged(L"RenderDX9::LostDevice()\n"), 1);
  EXPECT_EQ(waits, (std::vector<std::uint32_t>{100, 100}));

  // An unknown result skips the frame with no wait. It is logged once over three frames, so the
  // log grows by one line.
  render->GetDevice()->ForceResult(gpu::HookedCall::TestCooperativeLevel, gpu::Result::DriverInternalError);
  const std::size_t before = log.size();
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(render->CheckDevice());
  EXPECT_EQ(log.size(), before + 1);
  EXPECT_EQ(waits.size(), 2u);
}

// `DeviceNotReset` arrives with no loss handled before it; `LostDevice` is still logged before
// `ResetDevice`.
TEST_F(RenderDX9Test, NotResetWithoutAHandledLossLetsGoOfTheDefaultPoolBeforeTheReset) {
  ASSERT_EQ(Init(), QS_OK);
  ASSERT_GT(render->GetDevice()->DefaultPoolObjects(), 0u);
  render->GetDevice()->ForceResult(gpu::HookedCall::TestCooperativeLevel, gpu::Result::DeviceNotReset);
  EXPECT_FALSE(render->CheckDevice());
  render->GetDevice()->ForceResult(gpu::HookedCall::TestCooperativeLevel, std::nullopt);
  const auto lost = std::find(log.begin(), log.end(), L"RenderDX9::LostDevice()\n");
  const auto reset = std::find(log.begin(), log.end(), L"RenderDX9::ResetDevice()\n");
  ASSERT_NE(lost, log.end());
  ASSERT_NE(reset, log.end());
  EXPECT_LT(lost, reset);
  // The loss before the reset released the default pool, so the reset succeeds on the first try.
  EXPECT_EQ(Logged(L"\tD3D_OK\n"), 1) << "the reset met no live default-pool object";
  EXPECT_TRUE(render->CheckDevice());
}

TEST_F(RenderDX9Test, LossAndResetGiveBackEveryBufferAndTextureAndRecordEveryVariableAgain) {
  ASSERT_EQ(Init(), QS_OK);
  std::unique_ptr<render::Texture> target, dynamic;
  ASSERT_EQ(render->CreateTexture(target), QS_OK);
  ASSERT_EQ(render->CreateTexture(dynamic), QS_OK);
  ASSERT_EQ(target->CreateRenderTarget(16, 8), QS_OK);
  ASSERT_EQ(dynamic->CreateDynamic(8, 8), QS_OK);
  auto* rt = static_cast<render::TextureDX9*>(target.get());
  gpu::Surface* oldSurface = rt->GetSurface();
  ASSERT_NE(oldSurface, nullptr);

  // Pixels painted once into the target.
  std::vector<std::uint32_t> painted(16 * 8);
  // The pixels are opaque, and each value is different, so a missing or shifted pixel shows in the
  // comparison.
  for (std::size_t i = 0; i < painted.size(); ++i) painted[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
  ASSERT_EQ(render->GetDevice()->WriteSurface(oldSurface, {0, 0, 16, 8}, painted.data()), gpu::Result::Ok);

  // A buffer caught locked by the loss.
  render::Buffer* locked = render->GetBuffers().front();
  ASSERT_EQ(locked->Lock(), QS_OK);

  ASSERT_EQ(render->LostDevice(), QS_OK);
  ASSERT_EQ(render->LostDevice(), QS_OK) << "a second loss is harmless";
  EXPECT_EQ(render->GetDevice()->DefaultPoolObjects(), 0u);
  EXPECT_TRUE(locked->IsUnlocked());
  // Vertex buffers have a format index of at least 0, index buffers do not. Every buffer the back
  // end holds is dynamic, which is why the loss releases them all.
  for (render::Buffer* buffer : render->GetBuffers()) {
    const bool dynamic = buffer->GetFormatIndex() >= 0 ? static_cast<render::VertexBufferImplDX9*>(buffer)->IsDynamic()
                                                       : static_cast<render::IndexBufferImplDX9*>(buffer)->IsDynamic();
    EXPECT_TRUE(dynamic);
  }

  // The reset gives every buffer a device buffer again, unlocked.
  ASSERT_EQ(render->ResetDevice(), QS_OK);
  EXPECT_EQ(Logged(L"\tD3D_OK\n"), 1);
  for (render::Buffer* buffer : render->GetBuffers()) {
    const void* device = buffer->GetFormatIndex() >= 0
                             ? static_cast<const void*>(static_cast<render::VertexBufferImplDX9*>(buffer)->GetDeviceBuffer())
                             : static_cast<const void*>(static_cast<render::IndexBufferImplDX9*>(buffer)->GetDeviceBuffer());
    EXPECT_NE(device, nullptr);
    EXPECT_TRUE(buffer->IsUnlocked());
  }
  EXPECT_EQ(locked->Lock(), QS_OK) << "the buffer lost while locked locks again";
  EXPECT_EQ(locked->Unlock(), QS_OK);
  // Every shader reports its variables as changed, so their values are set again after the reset.
  for (render::ShaderImpl* shader : render->GetShaderImpls()) EXPECT_TRUE(shader->VariablesChanged());

  ASSERT_NE(rt->GetDeviceTexture(), nullptr);
  ASSERT_NE(static_cast<render::TextureDX9*>(dynamic.get())->GetDeviceTexture(), nullptr);
  gpu::Surface* surface = rt->GetSurface();
  ASSERT_NE(surface, nullptr);
  // The target's surface is looked up again: it belongs to the recreated texture, not to the one
  // from before the loss.
  EXPECT_EQ(surface->GetContainer(), rt->GetDeviceTexture()) << "the surface is the new texture's";
  EXPECT_EQ(target->GetWidth(), 16u);
  std::vector<std::uint32_t> back(16 * 8);
  ASSERT_EQ(render->GetDevice()->ReadSurface(surface, {0, 0, 16, 8}, back.data()), gpu::Result::Ok);
  // The pixels written before the loss read back the same after `ResetDevice`.
  EXPECT_EQ(back, painted) << "the render target's pixels survive the reset";

  EXPECT_EQ(target->OnRestore(), QS_OK) << "a second restore is harmless";
  EXPECT_EQ(dynamic->OnRestore(), QS_OK);

  // A second cycle: everything again exactly once.
  ASSERT_EQ(render->LostDevice(), QS_OK);
  ASSERT_EQ(render->ResetDevice(), QS_OK);
  // The count reaches two: one `D3D_OK` per reset.
  EXPECT_EQ(Logged(L"\tD3D_OK\n"), 2);
}

TEST_F(RenderDX9Test, ResetAndPresentFailuresAreLoggedAndFail) {
  ASSERT_EQ(Init(), QS_OK);
  struct Case {
    gpu::Result result;
    std::vector<std::wstring> lines;
  };
  const std::vector<Case> reset = {
      {gpu::Result::DeviceLost, {L"\tD3DERR_DEVICELOST\n"}},
      {gpu::Result::DriverInternalError, {L"\tD3DERR_DRIVERINTERNALERROR\n"}},
      {gpu::Result::OutOfVideoMemory, {L"\tD3DERR_OUTOFVIDEOMEMORY \n"}},
  };
  for (const Case& c : reset) {
    // Each case starts from a handled loss; its return value is not checked.
    render->LostDevice();
    render->GetDevice()->ForceResult(gpu::HookedCall::Reset, c.result);
    // Clearing the log leaves only the reset's lines to compare: the call and the result's name.
    log.clear();
    EXPECT_EQ(render->ResetDevice(), QS_FAIL);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"RenderDX9::ResetDevice()\n", c.lines[0]}));
  }
  // With the forced result cleared, the pending reset succeeds.
  render->GetDevice()->ForceResult(gpu::HookedCall::Reset, std::nullopt);
  EXPECT_EQ(render->ResetDevice(), QS_OK);

  const std::vector<Case> present = {
      {gpu::Result::DeviceLost, {L"\tD3DERR_DEVICELOST\n"}},
      {gpu::Result::DriverInternalError, {L"\tD3DERR_DRIVERINTERNALERROR\n"}},
      {gpu::Result::InvalidCall, {L"\tD3DERR_INVALIDCALL\n"}},
      {gpu::Result::OutOfVideoMemory, {L"\tD3DERR_OUTOFVIDEOMEMORY\n"}},
      {gpu::Result::OutOfMemory, {L"\tE_OUTOFMEMORY\n"}},
  };
  for (const Case& c : present) {
    // A failed present returns `QS_FAIL` and logs a fixed line followed by the result's name.
    render->GetDevice()->ForceResult(gpu::HookedCall::Present, c.result);
    log.clear();
    EXPECT_EQ(render->DoPresent(), QS_FAIL);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"mDevice->Present failed\n", c.lines[0]}));
  }
  render->GetDevice()->ForceResult(gpu::HookedCall::Present, std::nullopt);
  EXPECT_EQ(render->DoPresent(), QS_OK);
}

TEST_F(RenderDX9Test, BlendModesSetTheirTableWithAlphaArg2Last) {
  ASSERT_EQ(Init(), QS_OK);
  // Stage states print as numbers: ColorOp 0, ColorArg1 1, ColorArg2 2, AlphaOp 3,
  // AlphaArg1 4, AlphaArg2 5; ops SelectArg1 1, Modulate 3; args Diffuse 0, Texture 2.
  const std::vector<std::string> opaque = {
      "SetRenderState AlphaBlendEnable 0", "SetTextureStageState 0 0 1", "SetTextureStageState 0 1 2",
      "SetTextureStageState 0 3 1",        "SetTextureStageState 0 4 2", "SetTextureStageState 0 5 0"};
  // Modes 1 and 2 differ only in `DestBlend`. Both modulate texture by diffuse for colour and for
  // alpha, and `AlphaArg2` is always the last call.
  auto blended = [](const std::string& dest) {
    return std::vector<std::string>{"SetRenderState AlphaBlendEnable 1", "SetRenderState SrcBlend 2",
                                    "SetRenderState DestBlend " + dest, "SetTextureStageState 0 0 3",
                                    "SetTextureStageState 0 1 2",       "SetTextureStageState 0 2 0",
                                    "SetTextureStageState 0 3 3",       "SetTextureStageState 0 4 2",
                                    "SetTextureStageState 0 5 0"};
  };
  struct Case {
    int mode;
    std::vector<std::string> calls;
  };
  // Modes 3 and -1 make no device call, yet still return `QS_OK`.
  for (const Case& c : {Case{0, opaque}, Case{1, blended("3")}, Case{2, blended("1")}, Case{3, {}}, Case{-1, {}}}) {
    SCOPED_TRACE(c.mode);
    // The call log is cleared per mode, so it holds only that mode's calls.
    Device().ClearCalls();
    EXPECT_EQ(render->SetBlendMode(c.mode), QS_OK);
    EXPECT_EQ(Device().Calls(), c.calls);
  }
}

TEST_F(RenderDX9Test, PrimitiveTypesMapAndUnknownOnesDrawTriangleLists) {
  ASSERT_EQ(Init(), QS_OK);
  resource::ResourcePtr handle;
  ASSERT_EQ(render->GetShaderGeom(handle), QS_OK);
  render::Buffer* vertices = render::GetVertexCache<render::SVertexGeom>(*render)->GetPrimaryBuffer();
  render::Buffer* indices = render->GetIndexCache16()->GetPrimaryBuffer();
  // Shader, vertex format, stream and indices are all set before `BeginScene`, so every draw has
  // what it needs.
  ASSERT_EQ(render->SetShader(handle.As<render::Shader>()->GetImpl()), QS_OK);
  ASSERT_EQ(render->SetVertexFormat(render::SVertexGeom::kFormatIndex), QS_OK);
  ASSERT_EQ(render->SetStreamSource(vertices), QS_OK);
  ASSERT_EQ(render->SetIndices(indices), QS_OK);
  ASSERT_EQ(render->BeginScene(), QS_OK);
  struct Case {
    int type;
    const char* name;
  };
  for (const Case& c : {Case{0, "PointList"}, Case{1, "LineList"}, Case{2, "LineStrip"}, Case{3, "TriangleList"},
                        Case{4, "TriangleStrip"}, Case{5, "TriangleFan"}, Case{6, "TriangleList"},
                        Case{42, "TriangleList"}}) {
    SCOPED_TRACE(c.type);
    Device().ClearCalls();
    EXPECT_EQ(render->DrawPrimitive(c.type, 3, 1), QS_OK);
    EXPECT_EQ(Calls("Draw"), (std::vector<std::string>{std::string("DrawPrimitive ") + c.name + " 3 1"}));
    Device().ClearCalls();
    EXPECT_EQ(render->DrawIndexedPrimitive(c.type, 2, 6, 1, 0, 4), QS_OK);
    // In the expected line, the five numbers after the type reach the device as 0 0 4 6 1: in a
    // different order, and without the 2 that was passed.
    EXPECT_EQ(Calls("Draw"), (std::vector<std::string>{std::string("DrawIndexedPrimitive ") + c.name + " 0 0 4 6 1"}));
  }
  EXPECT_EQ(render->EndScene(), QS_OK);
}

// The caches fill their buffers from the start: the device is told how much of each.
TEST_F(RenderDX9Test, CachesUnlockWithTheBytesOfTheElementsTheFrameTook) {
  ASSERT_EQ(Init(), QS_OK);
  auto* vertices = render::GetVertexCache<render::SVertexGeom>(*render);
  ASSERT_EQ(render->RecordBeginScene(), QS_OK);
  render::SVertexGeom* v = nullptr;
  std::uint16_t* i = nullptr;
  ASSERT_EQ(vertices->Alloc(3, v), QS_OK);
  // Two allocations of 3 and 2 vertices fill the buffer from its start, so the unlock reports 5 *
  // stride bytes.
  ASSERT_EQ(vertices->Alloc(2, v), QS_OK);
  ASSERT_EQ(render->GetIndexCache16()->Alloc(6, i), QS_OK);
  // Cleared just before the end of the scene, so only that unlock's calls are counted.
  Device().ClearCalls();
  ASSERT_EQ(render->RecordEndScene(), QS_OK);
  const std::uint32_t stride = vertices->GetPrimaryBuffer()->GetElementSize();
  const std::vector<std::string> unlocks = Calls("Unlock buffer");
  ASSERT_EQ(unlocks.size(), 2u);
  EXPECT_TRUE(unlocks[0].ends_with(" written " + std::to_string(5 * stride))) << unlocks[0];
  // Six 16-bit indices are 12 bytes.
  EXPECT_TRUE(unlocks[1].ends_with(" written 12")) << unlocks[1];
}

TEST_F(RenderDX9Test, ShaderCompilerMessagesOfAFailedPairAreLoggedFromTheShaderSource) {
  ASSERT_EQ(Init(), QS_OK);
  std::unique_ptr<render::ShaderImpl> shader;
  log.clear();
  // The failing vertex text names itself in its first comment line, so the logged message can be
  // traced to it.
  EXPECT_EQ(render->CreateShader("//gBadVertexText\n#version 330\nvoid other() {}\n",
                                 render::gPixelShaderGeomText, shader),
            QS_FAIL);
  // A failed pair leaves the output null.
  EXPECT_EQ(shader, nullptr);
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find(L"gBadVertexText"), std::wstring::npos) << std::string(log.back().begin(), log.back().end());

  // The built-in texts open with their names and declare what the variables look up.
  for (const char* text : {render::gVertexShaderGeomText, render::gVertexShaderTexturedMultText,
                           render::gVertexShaderTexturedTintText}) {
    EXPECT_EQ(std::string(text).rfind("//gVertexShader", 0), 0u);
  }
  ASSERT_EQ(render->CreateShaderTexturedTint(shader), QS_OK);
  auto* pair = static_cast<render::ShaderImplDX9*>(shader.get());
  EXPECT_TRUE(pair->GetVertexConstants()->GetConstantByName("Proj"));
  EXPECT_TRUE(pair->GetPixelConstants()->GetConstantByName("TextureSampler"));
  EXPECT_FALSE(pair->GetPixelConstants()->GetConstantByName("g_MeshTexture"));
  std::unique_ptr<render::ShaderTextureVariableImpl> missing;
  // A missing texture name fails, but a missing scalar name succeeds and then sets nothing.
  EXPECT_EQ(pair->CreateTextureVariable("g_MeshTexture", missing), QS_FAIL);
  std::unique_ptr<render::ShaderScalarVariableImpl> absent;
  ASSERT_EQ(pair->CreateScalarVariable("Missing", render::kVertexConstants, absent), QS_OK);
  const float v[4] = {1, 2, 3, 4};
  EXPECT_EQ(absent->SetVector4(v), QS_OK) << "a name the shader lacks sets nothing";
}

TEST_F(RenderDX9Test, SwitchingScreenModeResetsWithTheNewSizeAndProjection) {
  ASSERT_EQ(Init(), QS_OK);
  const math::Matrix4* projection = &render->GetProjection();
  // The mode switch is prepared first, which releases the default pool.
  ASSERT_EQ(render->PrepareSwitchScreenMode(), QS_OK);
  EXPECT_EQ(render->GetDevice()->DefaultPoolObjects(), 0u);
  GoFullscreen();
  render::RenderInitParam param;
  param.width = 1024;
  param.height = 768;
  param.windowed = false;
  // The switch resets the device with the new size: the back-buffer format is X8R8G8B8 and the
  // swap effect Flip.
  ASSERT_EQ(render->SwitchScreenMode(param), QS_OK);
  const auto& present = render->GetDevice()->GetPresentParameters();
  EXPECT_EQ(present.backBufferWidth, 1024u);
  EXPECT_FALSE(present.windowed);
  EXPECT_EQ(present.backBufferFormat, gpu::Format::X8R8G8B8);
  EXPECT_EQ(present.swapEffect, gpu::SwapEffect::Flip);
  EXPECT_EQ(render->GetDevice()->GetViewport().width, 1024u);
  // Where image draws find which pixels their texels fall on.
  EXPECT_EQ(render->GetBackBufferWidth(), 1024u);
  EXPECT_EQ(render->GetBackBufferHeight(), 768u);
  // The shaders read the projection where it lies: it changes in place.
  EXPECT_EQ(&render->GetProjection(), projection);
  // 2/1024, about 0.00195: the projection's x scale for the new width.
  EXPECT_FLOAT_EQ(render->GetProjection().m[0], 2.0f / 1024.0f);
  // The default-pool objects exist again after the switch.
  EXPECT_GT(render->GetDevice()->DefaultPoolObjects(), 0u);
  EXPECT_TRUE(render->CheckDevice());
}

TEST_F(RenderDX9Test, TexturesTakeTheirPoolAndOnlyDynamicOnesLock) {
  ASSERT_EQ(Init(), QS_OK);
  // An image's texture: managed, its pixels copied in and its mask built.
  const std::vector<std::uint32_t> pixels = {0xFF102030u, 0x00000000u, 0x80FFFFFFu, 0xFF000000u,
                                             0x00FFFFFFu, 0xFFFFFFFFu, 0x01000000u, 0xFF123456u};
  // Describes a 4x2 image; `pixels` holds its two rows of four.
  base::ImageInfo info(L"raw", {0, 0, 4, 2}, 255, 0, true, true);
  render::ImageDataRaw data(info);
  base::MemoryStream stream(pixels.data(), static_cast<std::uint32_t>(pixels.size() * 4));
  ASSERT_EQ(data.Load(stream, L""), QS_OK);
  std::unique_ptr<render::Texture> image, target, dynamic;
  ASSERT_EQ(render->CreateTexture(image), QS_OK);
  ASSERT_EQ(render->CreateTexture(target), QS_OK);
  ASSERT_EQ(render->CreateTexture(dynamic), QS_OK);
  Device().ClearCalls();
  ASSERT_EQ(image->CreateFromImage(data), QS_OK);
  ASSERT_EQ(target->CreateRenderTarget(16, 8), QS_OK);
  ASSERT_EQ(dynamic->CreateDynamic(8, 4), QS_OK);
  // Image, render target and dynamic texture differ only in usage and pool. The image's pool 1 is
  // the managed one, as the comment above says.
  EXPECT_EQ(Calls("CreateTexture"),
            (std::vector<std::string>{"CreateTexture 4x2 levels 1 usage 0 A8R8G8B8 pool 1",
                                      "CreateTexture 16x8 levels 1 usage 1 A8R8G8B8 pool 0",
                                      "CreateTexture 8x4 levels 1 usage 2 A8R8G8B8 pool 0"}));
  const gpu::Texture* device = static_cast<render::TextureDX9*>(image.get())->GetDeviceTexture();
  ASSERT_NE(device, nullptr);
  // The second row begins `Pitch` bytes in; its index 3 is `pixels[7]`.
  const auto* row1 = reinterpret_cast<const std::uint32_t*>(device->Contents() + device->Pitch());
  EXPECT_EQ(row1[3], 0xFF123456u);
  // Pixel (0,0) has alpha 0xFF and is opaque; (1,0) has alpha 0 and is not.
  EXPECT_TRUE(image->IsPixelOpaque(0, 0));
  EXPECT_FALSE(image->IsPixelOpaque(1, 0));
  EXPECT_EQ(image->GetWidth(), 4u);

  std::uint32_t size = 0, pitch = 0;
  void* bits = nullptr;
  // Only the dynamic texture locks; the image and the render target refuse both lock and unlock.
  EXPECT_EQ(image->Lock(size, pitch, bits), QS_FAIL);
  EXPECT_EQ(target->Lock(size, pitch, bits), QS_FAIL);
  EXPECT_EQ(image->Unlock(), QS_FAIL);
  ASSERT_EQ(dynamic->Lock(size, pitch, bits), QS_OK);
  EXPECT_NE(bits, nullptr);
  // Eight pixels of 4 bytes need at least 32 bytes a row. The expected size is pitch * 4 / 4, that
  // is, the pitch itself.
  EXPECT_GE(pitch, 32u);
  EXPECT_EQ(size, pitch * 4 / 4);
  EXPECT_EQ(dynamic->Unlock(), QS_OK);
  // A managed texture needs nothing across a reset and keeps its pixels.
  ASSERT_EQ(render->LostDevice(), QS_OK);
  // The loss leaves a managed texture in place, and the same object keeps its pixels after the
  // reset.
  EXPECT_EQ(static_cast<render::TextureDX9*>(image.get())->GetDeviceTexture(), device);
  ASSERT_EQ(render->ResetDevice(), QS_OK);
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(device->Contents() + device->Pitch())[3], 0xFF123456u);
}

// DDS files as ImageMagick writes them become device textures: odd sizes as A8R8G8B8, which
// the device takes at any size, and every level the file holds, filled from it.
TEST_F(RenderDX9Test, DdsFilesBecomeDeviceTexturesWithEveryLevel) {
  ASSERT_EQ(Init(), QS_OK);
  struct Case {
    const char* name;
    const char* creation;
  };
  // The two odd sizes become single-level A8R8G8B8. The 64x64 file keeps its seven levels (64 down
  // to 1) as DXT5, and the 16x16 one its five levels (16 down to 1).
  const Case cases[] = {
      {"dxt1_30x18", "CreateTexture 30x18 levels 1 usage 0 A8R8G8B8 pool 1"},
      {"dxt5_23x27", "CreateTexture 23x27 levels 1 usage 0 A8R8G8B8 pool 1"},
      {"dxt5_64x64_7levels", "CreateTexture 64x64 levels 7 usage 0 DXT5 pool 1"},
      {"argb_16x16_5levels", "CreateTexture 16x16 levels 5 usage 0 A8R8G8B8 pool 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = test::DdsFixture(c.name);
    base::MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()));
    const std::unique_ptr<render::ImageData> data = render::ImageLoader::Instance()->Load(stream, L".dds");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<render::Texture> texture;
    ASSERT_EQ(render->CreateTexture(texture), QS_OK);
    Device().ClearCalls();
    ASSERT_EQ(texture->CreateFromImage(*data), QS_OK);
    EXPECT_EQ(Calls("CreateTexture"), std::vector<std::string>{c.creation});
    const gpu::Texture* device = static_cast<render::TextureDX9*>(texture.get())->GetDeviceTexture();
    ASSERT_NE(device, nullptr);
    // One `UnlockRect` per level: every level was filled.
    EXPECT_EQ(Calls("UnlockRect").size(), device->LevelCount());
    for (std::uint32_t level = 0; level < device->LevelCount(); ++level) {
      SCOPED_TRACE(level);
      std::vector<std::uint32_t> expected;
      std::uint32_t width = 0, height = 0;
      ASSERT_TRUE(test::DdsFixtureLevel(c.name, level, expected, width, height));
      // The kind tells `SurfacePixels` how to decode the level's bytes: DXT5 blocks or ARGB
      // pixels.
      const render::ImageData::Kind kind =
          device->GetFormat() == gpu::Format::Dxt5 ? render::ImageData::KindDxt5 : render::ImageData::KindArgb;
      EXPECT_EQ(test::PixelsDiffering(
                    test::SurfacePixels(kind, device->Contents(level), device->Pitch(level), width, height), expected),
                0u);
    }
    // Hit tests answer for the picture's own pixels.
    EXPECT_EQ(texture->GetWidth(), data->GetWidth());
    EXPECT_FALSE(texture->GetMask().empty());
  }
}

}  // namespace
