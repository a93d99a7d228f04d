// The device's rules, checked on the device in memory: loss and reset, misuse, lifetime.

#include <algorithm>
#include <cstring>
#include <functional>

#include "Platform/Gpu/NullDevice.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"

namespace {

using gpu::Device;
using gpu::Format;
using gpu::NullDevice;
using gpu::Object;
using gpu::Pool;
using gpu::PrimitiveType;
using gpu::Ref;
using gpu::RenderState;
using gpu::Result;
using gpu::Surface;
using gpu::Texture;
using gputest::Vertex;

// Exercises the in-memory device through a fixture that creates it from a NullFactory, collects
// its log lines in mLog, and on request binds a minimal pipeline: two compiled shaders, the test
// FVF, a 64-vertex managed buffer and six 16-bit indices. The tests check that the cooperative
// level follows the window only in fullscreen, how loss moves through DeviceNotReset to a Reset,
// and which live objects make Reset refuse. They also check misuse that must return InvalidCall
// without drawing, forced results, present parameters, reference counts after the device is gone,
// clears, configured capabilities and per-level texture locks. Table-driven tests that need a
// clean start recreate the device for every row, so no row sees state left by an earlier one.
constexpr std::uint32_t kHardware = gpu::create::kHardwareVertexProcessing;

class NullDeviceTest : public ::testing::Test {
 public:
  // A windowed device gets no back buffer size or format, so the device fills them in (1024 x 768
  // X8R8G8B8, as the present-parameter test shows); fullscreen must name them. An ASSERT failure
  // returns only from this helper, and the calling test goes on.
  void Create(bool windowed = true) {
    gpu::PresentParameters params;
    params.windowed = windowed;
    if (!windowed) {
      params.backBufferWidth = 1024;
      params.backBufferHeight = 768;
      params.backBufferFormat = Format::X8R8G8B8;
    }
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = Format::D24S8;
    mFactory.SetLogSink([this](std::string_view line) { mLog.emplace_back(line); });
    ASSERT_EQ(mFactory.CreateDevice(0, nullptr, kHardware, params, mDevice), Result::Ok);
  }
  // Unchecked downcast. It is valid because every device in these tests comes from mFactory.
  NullDevice& Null() { return static_cast<NullDevice&>(*mDevice); }

  // Shaders, format, a 64-vertex static buffer and 6 indices (0, 1, 2, 0, 2, 3) bound.
  void BindPipeline() {
    ASSERT_EQ(gpu::CompileShader(gputest::kTestVertexText, "vertex_shader", "vs_1_1", mVertexCode), Result::Ok);
    ASSERT_EQ(gpu::CompileShader(gputest::kTestPixelText, "pixel_shader", "ps_2_0", mPixelCode), Result::Ok);
    ASSERT_EQ(mDevice->CreateVertexShader(*mVertexCode.code, mVertexShader), Result::Ok);
    ASSERT_EQ(mDevice->CreatePixelShader(*mPixelCode.code, mPixelShader), Result::Ok);
    // 64 vertices are room for every valid draw below, which reads vertices 0 to 3, and for the
    // out-of-range cases that start at 61 or 62.
    ASSERT_EQ(mDevice->CreateVertexBuffer(64 * sizeof(Vertex), gpu::usage::kWriteOnly, gputest::kVertexFvf,
                                          Pool::Managed, mVertices),
              Result::Ok);
    // 12 bytes hold exactly six Index16 entries. A draw that reads past index 5 is therefore past
    // the buffer.
    ASSERT_EQ(mDevice->CreateIndexBuffer(12, gpu::usage::kWriteOnly, Format::Index16, Pool::Managed, mIndices),
              Result::Ok);
    void* data = nullptr;
    // Lock flags 0 return a pointer to the whole buffer. The indices must be written and unlocked
    // before any indexed draw uses them.
    ASSERT_EQ(mIndices->Lock(0, &data), Result::Ok);
    const std::uint16_t list[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(data, list, sizeof list);
    ASSERT_EQ(mIndices->Unlock(), Result::Ok);
    // The shaders, FVF, stream 0 and indices are all bound, which is the state the misuse cases
    // take apart one piece at a time.
    mDevice->SetVertexShader(mVertexShader.Get());
    mDevice->SetPixelShader(mPixelShader.Get());
    mDevice->SetFVF(gputest::kVertexFvf);
    mDevice->SetStreamSource(0, mVertices.Get(), 0, sizeof(Vertex));
    mDevice->SetIndices(mIndices.Get());
  }

  // The rect is right/bottom exclusive, so {x, y, x+1, y+1} reads one pixel. EXPECT is used
  // instead of ASSERT because gtest's ASSERT cannot return from a function that returns a value.
  std::uint32_t BackPixel(int x, int y) {
    Ref<Surface> back;
    mDevice->GetBackBuffer(back);
    std::uint32_t pixel = 0;
    EXPECT_EQ(mDevice->ReadSurface(back.Get(), {x, y, x + 1, y + 1}, &pixel), Result::Ok);
    return pixel;
  }

  gpu::NullFactory mFactory;
  std::vector<std::string> mLog;
  gpu::CompiledShader mVertexCode;
  gpu::CompiledShader mPixelCode;
  // Declared before the device so that they go first.
  Ref<gpu::VertexShader> mVertexShader;
  Ref<gpu::PixelShader> mPixelShader;
  Ref<gpu::VertexBuffer> mVertices;
  Ref<gpu::IndexBuffer> mIndices;
  std::unique_ptr<Device> mDevice;

  // The destructor body runs before any member is destroyed, so these references are dropped while
  // mDevice still holds its device.
  ~NullDeviceTest() override {
    mVertexShader = nullptr;
    mPixelShader = nullptr;
    mVertices = nullptr;
    mIndices = nullptr;
  }
};

// A windowed device reports Ok in every window state. A fullscreen device reports Ok only while
// its window is active and not minimised, and Present gives the same answer.
TEST_F(NullDeviceTest, CooperativeLevelFollowsTheWindowOnlyWhenFullscreen) {
  struct Row {
    bool windowed, active, minimized;
    Result expected;
  } rows[] = {
      {true, true, false, Result::Ok},          {true, false, false, Result::Ok},
      {true, false, true, Result::Ok},          {false, true, false, Result::Ok},
      {false, false, false, Result::DeviceLost}, {false, true, true, Result::DeviceLost},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.windowed ? "windowed" : "fullscreen") + (row.active ? ", active" : ", inactive") +
                 (row.minimized ? ", minimised" : ""));
    // The old device is destroyed before Create replaces it, so each row starts from a new device
    // in its default state.
    mDevice.reset();
    Create(row.windowed);
    // The first two fields are the active and minimised flags the row asks for. The size stays
    // 1024 x 768.
    Null().SetWindowState({row.active, row.minimized, 1024, 768});
    EXPECT_EQ(mDevice->TestCooperativeLevel(), row.expected);
    EXPECT_EQ(mDevice->Present(), row.expected == Result::Ok ? Result::Ok : Result::DeviceLost);
  }
}

// This test follows a device from loss through DeviceNotReset to a working Reset.
TEST_F(NullDeviceTest, LostDeviceDrawsNothingThenStaysNotResetUntilReset) {
  Create(false);
  BindPipeline();
  Ref<gpu::VertexBuffer> dynamic;
  // Being dynamic and in the default pool makes this buffer one of the objects that block Reset at
  // the second Reset call below.
  ASSERT_EQ(mDevice->CreateVertexBuffer(64, gpu::usage::kDynamic, 0, Pool::Default, dynamic), Result::Ok);
  // The back buffer is cleared to a known colour before loss so that the readback below can show
  // that the lost Clear did not write.
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, 0xFF112233u, 1.0f, 0), Result::Ok);

  Null().SetWindowState({false, false, 1024, 768});
  EXPECT_EQ(mDevice->TestCooperativeLevel(), Result::DeviceLost);
  // While the device is lost, scene calls and draws still return Ok but do nothing. Draws stays 0,
  // the pixel keeps the earlier colour, and Present reaches no back end.
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  EXPECT_EQ(mDevice->Clear(gpu::clear::kTarget, 0xFFFFFFFFu, 1.0f, 0), Result::Ok);
  EXPECT_EQ(mDevice->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  EXPECT_EQ(Null().Draws(), 0u);
  EXPECT_EQ(BackPixel(5, 5), 0xFF112233u);
  EXPECT_EQ(mDevice->Present(), Result::DeviceLost);
  EXPECT_EQ(Null().Presents(), 0u);

  gpu::PresentParameters params = mDevice->GetPresentParameters();
  // Reset cannot succeed while the fullscreen window is still inactive, so the device stays lost.
  EXPECT_EQ(mDevice->Reset(params), Result::DeviceLost);  // the window is still away

  Null().SetWindowState({true, false, 1024, 768});
  // Once the window is active again, the state is DeviceNotReset and stays so on repeated queries.
  // Present keeps reporting DeviceLost until a Reset works.
  EXPECT_EQ(mDevice->TestCooperativeLevel(), Result::DeviceNotReset);
  EXPECT_EQ(mDevice->TestCooperativeLevel(), Result::DeviceNotReset);
  EXPECT_EQ(mDevice->Present(), Result::DeviceLost);
  EXPECT_EQ(mDevice->Reset(params), Result::InvalidCall);  // the dynamic buffer lives
  // A refused Reset leaves the state unchanged.
  EXPECT_EQ(mDevice->TestCooperativeLevel(), Result::DeviceNotReset);
  dynamic = nullptr;
  EXPECT_EQ(mDevice->Reset(params), Result::Ok);
  EXPECT_EQ(mDevice->TestCooperativeLevel(), Result::Ok);
  EXPECT_EQ(mDevice->Present(), Result::Ok);
}

// Each case makes one object and holds it across a Reset. Default-pool resources, a render
// target's surface on its own, and a back buffer reference make Reset refuse; managed objects do
// not.
TEST_F(NullDeviceTest, ResetRefusedWhileADefaultPoolObjectOrBackBufferReferenceLives) {
  using Maker = std::function<Ref<Object>(Device&)>;
  struct Case {
    const char* name;
    Maker make;
    bool blocks;
  };
  const Case cases[] = {
      {"dynamic vertex buffer", [](Device& d) {
         Ref<gpu::VertexBuffer> b;
         d.CreateVertexBuffer(64, gpu::usage::kDynamic, 0, Pool::Default, b);
         // The typed reference is moved into a Ref<Object>, so the case owns the object through
         // the base type.
         return Ref<Object>(std::move(b));
       }, true},
      {"dynamic index buffer", [](Device& d) {
         Ref<gpu::IndexBuffer> b;
         d.CreateIndexBuffer(64, gpu::usage::kDynamic, Format::Index16, Pool::Default, b);
         return Ref<Object>(std::move(b));
       }, true},
      {"render target", [](Device& d) {
         Ref<Texture> t;
         d.CreateTexture(8, 8, 1, gpu::usage::kRenderTarget, Format::A8R8G8B8, Pool::Default, t);
         return Ref<Object>(std::move(t));
       }, true},
      {"dynamic texture", [](Device& d) {
         Ref<Texture> t;
         d.CreateTexture(8, 8, 1, gpu::usage::kDynamic, Format::A8R8G8B8, Pool::Default, t);
         return Ref<Object>(std::move(t));
       }, true},
      {"render target's surface alone", [](Device& d) {
         Ref<Texture> t;
         d.CreateTexture(8, 8, 1, gpu::usage::kRenderTarget, Format::A8R8G8B8, Pool::Default, t);
         Ref<Surface> s;
         t->GetSurfaceLevel(0, s);
         return Ref<Object>(std::move(s));
       }, true},
      {"back buffer", [](Device& d) {
         Ref<Surface> s;
         d.GetBackBuffer(s);
         return Ref<Object>(std::move(s));
       }, true},
      {"managed texture", [](Device& d) {
         Ref<Texture> t;
         d.CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, t);
         return Ref<Object>(std::move(t));
       }, false},
      {"static vertex buffer", [](Device& d) {
         Ref<gpu::VertexBuffer> b;
         d.CreateVertexBuffer(64, 0, 0, Pool::Managed, b);
         return Ref<Object>(std::move(b));
       }, false},
  };
  // One device serves all cases. Each case ends with a successful Reset, so the next case starts
  // in the Ok state.
  Create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<Object> object = c.make(*mDevice);
    // The lambdas ignore creation results, so a null object here means creation failed.
    ASSERT_TRUE(object);
    gpu::PresentParameters params = mDevice->GetPresentParameters();
    // A refused Reset leaves the device in DeviceNotReset. Releasing the object is what lets the
    // following Reset succeed. A non-blocking object stays alive through that Reset.
    if (c.blocks) {
      EXPECT_EQ(mDevice->Reset(params), Result::InvalidCall);
      EXPECT_EQ(mDevice->TestCooperativeLevel(), Result::DeviceNotReset);
      object = nullptr;
    }
    EXPECT_EQ(mDevice->Reset(params), Result::Ok);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), Result::Ok);
  }
}

// After a Reset, the new size is in use and every state set before it has gone back to its
// default.
TEST_F(NullDeviceTest, ResetTakesTheNewSizeAndReturnsEveryStateToItsDefault) {
  Create();
  Ref<Texture> target;
  ASSERT_EQ(mDevice->CreateTexture(32, 32, 1, gpu::usage::kRenderTarget, Format::A8R8G8B8, Pool::Default, target), Result::Ok);
  Ref<Surface> surface;
  target->GetSurfaceLevel(0, surface);
  ASSERT_EQ(mDevice->SetRenderTarget(0, surface.Get()), Result::Ok);
  // Setting a 32 x 32 target resizes the viewport to the target.
  EXPECT_EQ(mDevice->GetViewport().width, 32u);
  mDevice->SetRenderState(RenderState::AlphaBlendEnable, 1u);
  mDevice->SetRenderState(RenderState::CullMode, gpu::Cull::None);
  mDevice->SetRenderState(RenderState::ScissorTestEnable, 1u);
  mDevice->SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Clamp);
  mDevice->SetFVF(gputest::kVertexFvf);
  const float constant[4] = {1, 2, 3, 4};
  mDevice->SetVertexShaderConstantF(7, constant, 1);
  surface = nullptr;
  // Once both the surface and the texture references are gone, the target no longer exists. The
  // device then draws to the back buffer, which has no container.
  target = nullptr;  // the target goes: drawing falls back to the back buffer
  Ref<Surface> current;
  mDevice->GetRenderTarget(0, current);
  EXPECT_EQ(current->GetContainer(), nullptr);
  // This back buffer reference is dropped before Reset because a live back buffer reference makes
  // Reset refuse.
  current = nullptr;

  gpu::PresentParameters params = mDevice->GetPresentParameters();
  params.backBufferWidth = 800;
  params.backBufferHeight = 600;
  ASSERT_EQ(mDevice->Reset(params), Result::Ok);
  // Each value set before Reset reads its default again: blending off, counter-clockwise culling,
  // scissor off, Wrap addressing, no FVF and a zeroed constant at register 7.
  EXPECT_EQ(mDevice->GetRenderState(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(mDevice->GetRenderState(RenderState::CullMode), static_cast<std::uint32_t>(gpu::Cull::CounterClockwise));
  EXPECT_EQ(mDevice->GetRenderState(RenderState::ScissorTestEnable), 0u);
  EXPECT_EQ(mDevice->GetRenderState(RenderState::ZEnable), 1u);
  EXPECT_EQ(mDevice->GetSamplerState(0, gpu::SamplerState::AddressU), static_cast<std::uint32_t>(gpu::TextureAddress::Wrap));
  EXPECT_EQ(mDevice->GetFVF(), 0u);
  EXPECT_EQ(mDevice->GetShaderConstant(gpu::ShaderStage::Vertex, 7)[0], 0.0f);
  // The viewport and scissor cover the new 800 x 600 back buffer. That back buffer is the render
  // target again.
  const gpu::Viewport& vp = mDevice->GetViewport();
  EXPECT_EQ(vp.x + vp.y, 0u);
  EXPECT_EQ(vp.width, 800u);
  EXPECT_EQ(vp.height, 600u);
  EXPECT_EQ(mDevice->GetScissorRect().right, 800);
  Ref<Surface> back;
  mDevice->GetBackBuffer(back);
  mDevice->GetRenderTarget(0, current);
  EXPECT_EQ(current.Get(), back.Get());
  EXPECT_EQ(back->GetDesc().width, 800u);
  EXPECT_EQ(back->GetDesc().height, 600u);
}

// Each case gets a new device with the pipeline bound and a scene already begun. Its one step must
// return InvalidCall, and no draw may reach the back end.
TEST_F(NullDeviceTest, MisuseIsAnInvalidCallAndDrawsNothing) {
  using Step = std::function<Result(NullDeviceTest&, Device&)>;
  struct Case {
    const char* name;
    Step step;
  };
  // A two-triangle list reads vertices 0 to 5, which fit in the 64-vertex buffer. Those cases fail
  // only because of the state their step removed.
  auto draw = [](Device& d) { return d.DrawPrimitive(PrimitiveType::TriangleList, 0, 2); };
  const Case cases[] = {
      {"lock a locked buffer", [](NullDeviceTest& t, Device&) {
         void* p;
         // The first Lock's result is ignored; only the second Lock is checked.
         t.mVertices->Lock(0, &p);
         return t.mVertices->Lock(0, &p);
       }},
      {"unlock an unlocked buffer", [](NullDeviceTest& t, Device&) { return t.mVertices->Unlock(); }},
      {"discard a static buffer", [](NullDeviceTest& t, Device&) {
         void* p;
         // A discard lock is refused on this managed, write-only buffer.
         return t.mVertices->Lock(gpu::lock::kDiscard, &p);
       }},
      {"lock a render target", [](NullDeviceTest&, Device& d) {
         Ref<Texture> rt;
         d.CreateTexture(8, 8, 1, gpu::usage::kRenderTarget, Format::A8R8G8B8, Pool::Default, rt);
         gpu::LockedRect r;
         // The texture is a default-pool render target, and the device refuses to lock it.
         return rt->LockRect(0, r, 0);
       }},
      {"lock a texture twice", [](NullDeviceTest&, Device& d) {
         Ref<Texture> t;
         d.CreateTexture(8, 8, 1, gpu::usage::kDynamic, Format::A8R8G8B8, Pool::Default, t);
         gpu::LockedRect r;
         t->LockRect(0, r, gpu::lock::kDiscard);
         return t->LockRect(0, r, gpu::lock::kDiscard);
       }},
      {"lock a level the texture does not have", [](NullDeviceTest&, Device& d) {
         Ref<Texture> t;
         d.CreateTexture(8, 8, 2, 0, Format::A8R8G8B8, Pool::Managed, t);
         gpu::LockedRect r;
         // A texture with two levels has levels 0 and 1, so level 2 does not exist.
         return t->LockRect(2, r, 0);
       }},
      {"lock a level twice", [](NullDeviceTest&, Device& d) {
         Ref<Texture> t;
         d.CreateTexture(8, 8, 2, 0, Format::A8R8G8B8, Pool::Managed, t);
         gpu::LockedRect r;
         t->LockRect(1, r, 0);
         return t->LockRect(1, r, 0);
       }},
      {"unlock a level that is not locked", [](NullDeviceTest&, Device& d) {
         Ref<Texture> t;
         d.CreateTexture(8, 8, 2, 0, Format::A8R8G8B8, Pool::Managed, t);
         gpu::LockedRect r;
         t->LockRect(0, r, 0);
         // Only level 0 is locked, so unlocking level 1 is misuse.
         return t->UnlockRect(1);
       }},
      {"draw outside a scene", [draw](NullDeviceTest&, Device& d) {
         d.EndScene();
         return draw(d);
       }},
      {"draw without a vertex shader", [draw](NullDeviceTest&, Device& d) {
         d.SetVertexShader(nullptr);
         return draw(d);
       }},
      {"draw without a pixel shader", [draw](NullDeviceTest&, Device& d) {
         d.SetPixelShader(nullptr);
         return draw(d);
       }},
      {"draw without a vertex format", [draw](NullDeviceTest&, Device& d) {
         d.SetFVF(0);
         return draw(d);
       }},
      {"draw without a stream", [draw](NullDeviceTest&, Device& d) {
         d.SetStreamSource(0, nullptr, 0, 0);
         return draw(d);
       }},
      {"stride below the vertex size", [draw](NullDeviceTest& t, Device& d) {
         // A stride of 16 is below the size the test FVF gives one vertex.
         d.SetStreamSource(0, t.mVertices.Get(), 0, 16);
         return draw(d);
       }},
      {"vertices past the buffer", [](NullDeviceTest&, Device& d) {
         // A strip of 2 triangles uses 4 vertices. Starting at 61 it reads 61 to 64, and the
         // buffer ends at 63.
         return d.DrawPrimitive(PrimitiveType::TriangleStrip, 61, 2);
       }},
      {"indices past the buffer", [](NullDeviceTest&, Device& d) {
         // The arguments are base vertex, minimum index, vertex count, start index and primitive
         // count. One triangle from start 4 reads indices 4 to 6, and only 0 to 5 exist.
         return d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 4, 1);
       }},
      {"an index outside the declared range", [](NullDeviceTest&, Device& d) {
         // A declared range of 3 vertices covers 0 to 2. The second triangle's index 3 falls
         // outside it.
         return d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 2);
       }},
      {"a declared range past the buffer", [](NullDeviceTest&, Device& d) {
         // With base 62, a range of 4 vertices reaches vertex 65 of a 64-vertex buffer.
         return d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 62, 0, 4, 0, 2);
       }},
      {"no primitives", [](NullDeviceTest&, Device& d) { return d.DrawPrimitive(PrimitiveType::TriangleList, 0, 0); }},
      {"begin a scene twice", [](NullDeviceTest&, Device& d) { return d.BeginScene(); }},
      {"end a scene twice", [](NullDeviceTest&, Device& d) {
         d.EndScene();
         return d.EndScene();
       }},
      {"present inside a scene", [](NullDeviceTest&, Device& d) { return d.Present(); }},
      {"no render target", [](NullDeviceTest&, Device& d) { return d.SetRenderTarget(0, nullptr); }},
      {"a texture that is no target", [](NullDeviceTest&, Device& d) {
         Ref<Texture> t;
         d.CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, t);
         Ref<Surface> s;
         t->GetSurfaceLevel(0, s);
         return d.SetRenderTarget(0, s.Get());
       }},
      {"a viewport past the target", [](NullDeviceTest&, Device& d) { return d.SetViewport({1000, 0, 25, 10, 0, 1}); }},
      {"a texture of size 0", [](NullDeviceTest&, Device& d) {
         Ref<Texture> t;
         return d.CreateTexture(0, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, t);
       }},
      {"a texture above the maximum", [](NullDeviceTest&, Device& d) {
         Ref<Texture> t;
         return d.CreateTexture(8, 4097, 1, 0, Format::A8R8G8B8, Pool::Managed, t);
       }},
      {"a DXT size off the block grid", [](NullDeviceTest&, Device& d) {
         Ref<Texture> t;
         // A width of 6 is not a multiple of the 4-pixel DXT block.
         return d.CreateTexture(6, 8, 1, 0, Format::Dxt1, Pool::Managed, t);
       }},
      {"a managed render target", [](NullDeviceTest&, Device& d) {
         Ref<Texture> t;
         return d.CreateTexture(8, 8, 1, gpu::usage::kRenderTarget, Format::A8R8G8B8, Pool::Managed, t);
       }},
      {"a managed dynamic buffer", [](NullDeviceTest&, Device& d) {
         Ref<gpu::VertexBuffer> b;
         return d.CreateVertexBuffer(64, gpu::usage::kDynamic, 0, Pool::Managed, b);
       }},
      {"a render state value out of range", [](NullDeviceTest&, Device& d) {
         return d.SetRenderState(RenderState::CullMode, 7u);
       }},
      {"a clear with an unknown flag", [](NullDeviceTest&, Device& d) { return d.Clear(8, 0, 1.0f, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's references belong to the previous device, so they are released before that
    // device is destroyed.
    mVertexShader = nullptr;
    mPixelShader = nullptr;
    mVertices = nullptr;
    mIndices = nullptr;
    mDevice.reset();
    Create();
    BindPipeline();
    ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
    EXPECT_EQ(c.step(*this, *mDevice), Result::InvalidCall);
    EXPECT_EQ(Null().Draws(), 0u);
  }
}

// Valid draws are counted and recorded in the call log.
TEST_F(NullDeviceTest, ValidDrawsReachTheBackEndAndTheCallLog) {
  Create();
  BindPipeline();
  // The log is emptied after setup, so it holds only the calls made inside the scene.
  Null().ClearCalls();
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  mDevice->SetRenderState(RenderState::AlphaBlendEnable, 1u);
  EXPECT_EQ(mDevice->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), Result::Ok);
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  EXPECT_EQ(Null().Draws(), 2u);
  // Each entry is the call's name followed by its arguments, in the order the calls were made.
  const std::vector<std::string> expected = {
      "BeginScene", "SetRenderState AlphaBlendEnable 1", "DrawPrimitive TriangleList 0 2",
      "DrawIndexedPrimitive TriangleList 0 0 4 0 2", "EndScene"};
  EXPECT_EQ(Null().Calls(), expected);
}

// Each hooked call returns whatever code is forced on it. Clearing the hook with nullopt makes the
// real call run again.
TEST_F(NullDeviceTest, HooksForceResultsAndTheFirstCreationToFail) {
  const Result codes[] = {Result::DeviceLost, Result::DeviceNotReset, Result::DriverInternalError,
                          Result::InvalidCall, Result::OutOfVideoMemory, Result::OutOfMemory};
  const gpu::HookedCall calls[] = {gpu::HookedCall::TestCooperativeLevel, gpu::HookedCall::Reset,
                                   gpu::HookedCall::Present};
  Create();
  gpu::PresentParameters params = mDevice->GetPresentParameters();
  auto run = [&](gpu::HookedCall call) {
    switch (call) {
      case gpu::HookedCall::TestCooperativeLevel: return mDevice->TestCooperativeLevel();
      case gpu::HookedCall::Reset: return mDevice->Reset(params);
      default: return mDevice->Present();
    }
  };
  for (gpu::HookedCall call : calls) {
    for (Result code : codes) {
      mDevice->ForceResult(call, code);
      // The code's name is printed with a failure to show which forced result did not come back.
      EXPECT_EQ(run(call), code) << gpu::ResultName(code);
    }
    mDevice->ForceResult(call, std::nullopt);
    EXPECT_EQ(run(call), Result::Ok);
  }
  // Only the single unforced Present reached the back end, so forced Presents are not counted.
  EXPECT_EQ(Null().Presents(), 1u);

  // The back end retries with software vertex processing when the first creation fails.
  mDevice.reset();
  // The next creation fails with NotAvailable and leaves the output null. The creation after it
  // succeeds.
  mFactory.FailNextDeviceCreations(1);
  gpu::PresentParameters fresh;
  EXPECT_EQ(mFactory.CreateDevice(0, nullptr, kHardware, fresh, mDevice), Result::NotAvailable);
  EXPECT_EQ(mDevice, nullptr);
  EXPECT_EQ(mFactory.CreateDevice(0, nullptr, gpu::create::kSoftwareVertexProcessing, fresh, mDevice), Result::Ok);
  // Hardware and software vertex processing together are refused as InvalidCall.
  EXPECT_EQ(mFactory.CreateDevice(0, nullptr, kHardware | gpu::create::kSoftwareVertexProcessing, fresh, mDevice),
            Result::InvalidCall);
}

// A window's zero-size parameters are completed by the device. Each bad change is refused both
// when creating a new device and when resetting the live one.
TEST_F(NullDeviceTest, PresentParametersAreCompletedForAWindowAndCheckedOtherwise) {
  Create();
  const gpu::PresentParameters& made = mDevice->GetPresentParameters();
  EXPECT_EQ(made.backBufferWidth, 1024u);
  EXPECT_EQ(made.backBufferHeight, 768u);
  EXPECT_EQ(made.backBufferFormat, Format::X8R8G8B8);
  EXPECT_EQ(made.backBufferCount, 1u);
  struct Case {
    const char* name;
    std::function<void(gpu::PresentParameters&)> change;
  } cases[] = {
      {"fullscreen without a size", [](gpu::PresentParameters& p) {
         p.windowed = false;
         p.backBufferWidth = 0;
       }},
      {"four back buffers", [](gpu::PresentParameters& p) { p.backBufferCount = 4; }},
      {"a depth buffer of another format", [](gpu::PresentParameters& p) {
         p.enableAutoDepthStencil = true;
         p.autoDepthStencilFormat = Format::A8R8G8B8;
       }},
      {"a back buffer above the texture size", [](gpu::PresentParameters& p) { p.backBufferWidth = 5000; }},
  };
  // Each case edits default parameters for a new device and the live device's own parameters for
  // Reset. A refused Reset leaves mDevice usable for the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gpu::PresentParameters params;
    c.change(params);
    std::unique_ptr<Device> device;
    EXPECT_EQ(mFactory.CreateDevice(0, nullptr, kHardware, params, device), Result::InvalidCall);
    gpu::PresentParameters reset = mDevice->GetPresentParameters();
    c.change(reset);
    EXPECT_EQ(mDevice->Reset(reset), Result::InvalidCall);
  }
}

// Reference counts and what happens to objects that outlive their device.
TEST_F(NullDeviceTest, ObjectsCountReferencesAndOutliveTheirDeviceSafely) {
  Create();
  Ref<Texture> texture;
  ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, gpu::usage::kDynamic, Format::A8R8G8B8, Pool::Default, texture), Result::Ok);
  EXPECT_EQ(texture->RefCount(), 1u);
  Ref<Surface> surface;
  ASSERT_EQ(texture->GetSurfaceLevel(0, surface), Result::Ok);
  // A level surface shares its texture's count, so getting it raises both readings to 2. Releasing
  // it brings the texture back to 1.
  EXPECT_EQ(texture->RefCount(), 2u);
  EXPECT_EQ(surface->RefCount(), 2u);
  EXPECT_EQ(surface->GetContainer(), texture.Get());
  surface = nullptr;
  EXPECT_EQ(texture->RefCount(), 1u);

  Ref<Surface> back;
  mDevice->GetBackBuffer(back);
  EXPECT_EQ(back->RefCount(), 1u);
  // The dynamic texture and the held back buffer make two default-pool objects.
  EXPECT_EQ(mDevice->DefaultPoolObjects(), 2u);
  Ref<Surface> again = back;
  EXPECT_EQ(back->RefCount(), 2u);
  again = nullptr;

  // Once the device is destroyed, objects still held report no device, and a lock on them is
  // refused as InvalidCall.
  mDevice.reset();
  EXPECT_EQ(texture->GetDevice(), nullptr);
  gpu::LockedRect locked;
  EXPECT_EQ(texture->LockRect(0, locked, gpu::lock::kDiscard), Result::InvalidCall);
  EXPECT_EQ(back->GetDevice(), nullptr);
  texture = nullptr;
  back = nullptr;  // the last holder ends what the device left behind
}

// Releasing a bound object removes it from the device's bindings.
TEST_F(NullDeviceTest, ReleasedObjectsAreUnbound) {
  Create();
  BindPipeline();
  Ref<Texture> texture;
  ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, texture), Result::Ok);
  mDevice->SetTexture(3, texture.Get());
  Ref<Texture> target;
  ASSERT_EQ(mDevice->CreateTexture(16, 8, 1, gpu::usage::kRenderTarget, Format::A8R8G8B8, Pool::Default, target), Result::Ok);
  Ref<Surface> surface;
  target->GetSurfaceLevel(0, surface);
  ASSERT_EQ(mDevice->SetRenderTarget(0, surface.Get()), Result::Ok);
  // The 16 x 8 target resizes the viewport. Its release restores the back buffer and the viewport
  // width of 1024.
  EXPECT_EQ(mDevice->GetViewport().width, 16u);
  texture = nullptr;
  surface = nullptr;
  target = nullptr;
  EXPECT_EQ(mDevice->GetTexture(3), nullptr);
  Ref<Surface> current;
  mDevice->GetRenderTarget(0, current);
  EXPECT_EQ(current->GetContainer(), nullptr);
  EXPECT_EQ(mDevice->GetViewport().width, 1024u);
  current = nullptr;
  // Releasing the vertex buffer clears stream 0, so the next draw is refused.
  mVertices = nullptr;
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  EXPECT_EQ(mDevice->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), Result::InvalidCall);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
}

// Clears write only inside the viewport and the scissor, and surfaces round-trip through
// WriteSurface and ReadSurface.
TEST_F(NullDeviceTest, ClearsFillTheViewportWithinTheScissorAndSurfacesRoundTrip) {
  Create();
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, 0x00000000u, 1.0f, 0), Result::Ok);
  EXPECT_EQ(BackPixel(0, 0), 0xFF000000u) << "an X8R8G8B8 back buffer reads opaque";
  // The viewport covers x and y from 10 to 29. The scissor starts at y 15, so the clear fills x
  // 10..29, y 15..29.
  mDevice->SetViewport({10, 10, 20, 20, 0, 1});
  mDevice->SetRenderState(RenderState::ScissorTestEnable, 1u);
  mDevice->SetScissorRect({0, 15, 100, 100});
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget | gpu::clear::kZBuffer, 0xFFFF0000u, 1.0f, 0), Result::Ok);
  EXPECT_EQ(BackPixel(10, 15), 0xFFFF0000u);
  EXPECT_EQ(BackPixel(29, 29), 0xFFFF0000u);
  // (10, 14) lies just above the scissor, and (30, 20) lies just right of the viewport.
  EXPECT_EQ(BackPixel(10, 14), 0xFF000000u);
  EXPECT_EQ(BackPixel(30, 20), 0xFF000000u);

  Ref<Texture> target;
  ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, gpu::usage::kRenderTarget, Format::A8R8G8B8, Pool::Default, target), Result::Ok);
  Ref<Surface> surface;
  target->GetSurfaceLevel(0, surface);
  const std::vector<std::uint32_t> rows = {0x01020304u, 0x80FFFFFFu, 0x00000000u, 0x7F123456u};
  // A 2 x 2 rect takes four pixels, written and read back row by row. On A8R8G8B8 the alpha of
  // each pixel comes back as written.
  ASSERT_EQ(mDevice->WriteSurface(surface.Get(), {1, 1, 3, 3}, rows.data()), Result::Ok);
  std::vector<std::uint32_t> read(4);
  ASSERT_EQ(mDevice->ReadSurface(surface.Get(), {1, 1, 3, 3}, read.data()), Result::Ok);
  EXPECT_EQ(read, rows);
  // The rect reaches x 5 on a 4-pixel-wide surface, so the read is refused.
  EXPECT_EQ(mDevice->ReadSurface(surface.Get(), {3, 3, 5, 4}, read.data()), Result::InvalidCall);
}

TEST_F(NullDeviceTest, CapabilitiesAndFormatsComeFromTheConfiguration) {
  // The configuration is set before Create, and the device's caps, formats and display mode follow
  // it.
  mFactory.Config().caps.maxTextureWidth = mFactory.Config().caps.maxTextureHeight = 256;
  mFactory.Config().caps.anisotropicMinFilter = false;
  mFactory.Config().dxt = false;
  mFactory.Config().displayMode = {1920, 1080, 60, Format::X8R8G8B8};
  mFactory.Config().window = {true, false, 200, 150};
  gpu::DisplayMode mode;
  ASSERT_EQ(mFactory.GetAdapterDisplayMode(0, mode), Result::Ok);
  EXPECT_EQ(mode.width, 1920u);
  EXPECT_EQ(mFactory.CheckDeviceFormat(0, Format::X8R8G8B8, 0, Format::Dxt5), Result::NotAvailable);
  EXPECT_EQ(mFactory.CheckDeviceFormat(0, Format::X8R8G8B8, 0, Format::A8R8G8B8), Result::Ok);
  Create();
  ASSERT_NE(mDevice, nullptr);
  EXPECT_EQ(mDevice->GetCaps().maxTextureWidth, 256u);
  EXPECT_FALSE(mDevice->GetCaps().anisotropicMinFilter);
  Ref<Texture> texture;
  // 257 is one past the configured limit, and 256 is accepted. With DXT off, a DXT texture is
  // NotAvailable rather than InvalidCall.
  EXPECT_EQ(mDevice->CreateTexture(257, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, texture), Result::InvalidCall);
  EXPECT_EQ(mDevice->CreateTexture(8, 8, 1, 0, Format::Dxt1, Pool::Managed, texture), Result::NotAvailable);
  EXPECT_EQ(mDevice->CreateTexture(256, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, texture), Result::Ok);
  EXPECT_EQ(texture->LevelCount(), 1u);
  // The two failed creations left nothing behind; only the 256-wide texture counts.
  EXPECT_EQ(mDevice->LiveObjects(), 1u);
}

// Each level locks separately with its own pitch and size, and all levels can be locked at once.
TEST_F(NullDeviceTest, EveryLevelOfATextureLocksOnItsOwnWithItsOwnRows) {
  Create();
  ASSERT_NE(mDevice, nullptr);
  struct Case {
    Format format;
    std::uint32_t width, height;
    std::vector<std::uint32_t> pitches, sizes;  // per level
  };
  const Case cases[] = {
      // 8 x 4, 4 x 2, 2 x 1, 1 x 1 pixels.
      {Format::A8R8G8B8, 8, 4, {32, 16, 8, 4}, {128, 32, 8, 4}},
      // 8 x 8 in 2 x 2 blocks; every level below takes one block.
      {Format::Dxt5, 8, 8, {32, 16, 16, 16}, {64, 16, 16, 16}},
      {Format::Dxt1, 16, 4, {32, 16, 8, 8, 8}, {32, 16, 8, 8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gpu::FormatName(c.format));
    Ref<Texture> texture;
    const auto levels = static_cast<std::uint32_t>(c.pitches.size());
    ASSERT_EQ(mDevice->CreateTexture(c.width, c.height, levels, 0, c.format, Pool::Managed, texture), Result::Ok);
    ASSERT_EQ(texture->LevelCount(), levels);
    // Two levels at once, each written through its own lock.
    std::vector<gpu::LockedRect> locked(levels);
    for (std::uint32_t level = 0; level < levels; ++level) {
      ASSERT_EQ(texture->LockRect(level, locked[level], 0), Result::Ok) << level;
      EXPECT_EQ(static_cast<std::uint32_t>(locked[level].pitch), c.pitches[level]) << level;
      // Each level is filled with its own byte value, level + 1. If any two levels shared storage,
      // the count below would fail.
      std::memset(locked[level].bits, static_cast<int>(level + 1), c.sizes[level]);
    }
    EXPECT_TRUE(texture->IsLocked());
    // Unlocking runs from the last level down. `level-- > 0` reaches 0 without wrapping the
    // unsigned counter.
    for (std::uint32_t level = levels; level-- > 0;) ASSERT_EQ(texture->UnlockRect(level), Result::Ok) << level;
    EXPECT_FALSE(texture->IsLocked());
    for (std::uint32_t level = 0; level < levels; ++level) {
      ASSERT_EQ(texture->DataSize(level), c.sizes[level]) << level;
      EXPECT_EQ(texture->Pitch(level), c.pitches[level]) << level;
      // Every byte of the level must still hold that level's value.
      EXPECT_EQ(std::count(texture->Contents(level), texture->Contents(level) + c.sizes[level], level + 1),
                static_cast<std::ptrdiff_t>(c.sizes[level]))
          << level;
    }
    // Asking for the level one past the last gives no contents.
    EXPECT_EQ(texture->Contents(levels), nullptr);
  }
  // A DXT texture's level 0 is whole blocks; the levels below may be smaller.
  Ref<Texture> texture;
  EXPECT_EQ(mDevice->CreateTexture(6, 4, 1, 0, Format::Dxt1, Pool::Managed, texture), Result::InvalidCall);
}

}  // namespace
