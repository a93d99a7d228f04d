/*
 * Drives the graphics device for the renderer. InitRender builds the present parameters and
 * creates the device, trying hardware vertex processing first and software as the fallback. It
 * then copies the needed capabilities into mCaps and prepares the back buffer and default states.
 * On each frame CheckDevice decides whether drawing is possible, walking the lost, not-reset and
 * reset paths; mDeviceLostHandled records whether buffers, textures and shaders have already been
 * released. The other methods turn the front end's commands into device calls. SetBlendMode,
 * SetDrawHints and BlendEnabled share mBlendMode and mHints, so a draw hint can turn blending off
 * or change texture filtering.
 */
#include "Core/Render/DX9/RenderDX9.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "Core/App/Window.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Render/DX9/BufferDX9.h"
#include "Core/Render/DX9/TextureDX9.h"
#include "Core/Render/Shaders/DX9/ShaderImplDX9.h"
#include "Core/Render/VertexFormat.h"
#include "Platform/Gpu/GlDevice.h"

namespace render {

namespace {

// How long CheckDevice sleeps on each call while a fullscreen device stays lost or unfocused, so
// the waiting loop does not spin.
constexpr std::uint32_t kLostWaitMs = 100;

// Any unknown primitive type draws as a triangle list.
gpu::PrimitiveType MapPrimitive(int type) {
  switch (type) {
    case PrimitivePointList: return gpu::PrimitiveType::PointList;
    case PrimitiveLineList: return gpu::PrimitiveType::LineList;
    case PrimitiveLineStrip: return gpu::PrimitiveType::LineStrip;
    case PrimitiveTriangleStrip: return gpu::PrimitiveType::TriangleStrip;
    case PrimitiveTriangleFan: return gpu::PrimitiveType::TriangleFan;
    default: return gpu::PrimitiveType::TriangleList;
  }
}

std::uint32_t Channel(float value) {
  // Clamps to 0..1, scales and rounds: 0.5 gives lround(127.5) = 128, and 1.2 clamps to 1 and
  // gives 255.
  return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

std::uint32_t ToArgb(const Color& colour) {
  // Packs alpha into the top byte, then red, green and blue: opaque red (1, 0, 0, 1) becomes
  // 0xFFFF0000.
  return Channel(colour.a) << 24 | Channel(colour.r) << 16 | Channel(colour.g) << 8 | Channel(colour.b);
}

QSResultEnum Check(gpu::Result result) { return gpu::Succeeded(result) ? QS_OK : QS_FAIL; }

}  // namespace

// An empty factory maker falls back to the GL device factory, and an empty sleeper falls back to a
// real thread sleep.
RenderDX9::RenderDX9(FactoryMaker makeFactory, Sleeper sleep)
    : mMakeFactory(makeFactory ? std::move(makeFactory) : FactoryMaker(&gpu::CreateGlFactory)),
      mSleep(sleep ? std::move(sleep) : Sleeper([](std::uint32_t ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      })) {}

RenderDX9::~RenderDX9() {
  // The front end's objects go while the device can still take them back.
  ReleaseDeviceObjects();
  // The back-buffer reference is released before the device that owns it, and the device before
  // the factory that made it.
  mBackBuffer = nullptr;
  mDevice.reset();
  mFactory.reset();
}

QSResultEnum RenderDX9::BuildPresentParameters() {
  gpu::DisplayMode mode;
  // The desktop mode of adapter 0 supplies the back-buffer format for windowed mode.
  if (!mFactory || !gpu::Succeeded(mFactory->GetAdapterDisplayMode(0, mode))) return QS_FAIL;
  gpu::PresentParameters params;
  params.backBufferWidth = mWidth;
  params.backBufferHeight = mHeight;
  params.backBufferCount = 1;
  params.windowed = mWindowed;
  params.enableAutoDepthStencil = true;
  params.autoDepthStencilFormat = gpu::Format::D24S8;
  // Frames wait for the vertical blank where the driver grants it; the main loop paces them
  // where it does not.
  params.presentationInterval = gpu::PresentInterval::One;
  params.flags = 0;
  if (mWindowed) {
    params.backBufferFormat = mode.format;
    params.swapEffect = gpu::SwapEffect::Discard;
  } else {
    // Fullscreen uses a fixed 32-bit format with a flip chain, and a refresh rate of 0 leaves the
    // choice to the default.
    params.backBufferFormat = gpu::Format::X8R8G8B8;
    params.swapEffect = gpu::SwapEffect::Flip;
    params.fullScreenRefreshRate = 0;
  }
  // CreateDevice and Reset read mPresent; ResetDevice rebuilds it so that a changed size or mode
  // takes effect.
  mPresent = params;
  return QS_OK;
}

bool RenderDX9::PresentsInSync() const { return mDevice && mDevice->PresentsInSync(); }

QSResultEnum RenderDX9::InitRender(app::Window* window, const RenderInitParam& param) {
  mWindow = window;
  mHandle = window ? window->GetHandle() : nullptr;
  mWidth = param.width;
  mHeight = param.height;
  mWindowed = param.windowed;
  // The factory is kept for the renderer's whole life, and the destructor releases it last.
  mFactory = mMakeFactory();
  if (!mFactory) {
    QS_LOG(L"RenderDX9: no graphics device factory\n");
    return QS_FAIL;
  }
  // Device diagnostics come as UTF-8 lines and are widened into the engine log.
  mFactory->SetLogSink([](std::string_view line) { QS_LOG(L"%s\n") << base::Utf8ToWide(std::string(line)); });
  if (BuildPresentParameters() != QS_OK) return QS_FAIL;

  SDL_Window* sdl = mHandle ? mHandle->SdlHandle() : nullptr;
  gpu::Result created = mFactory->CreateDevice(
      0, sdl, gpu::create::kHardwareVertexProcessing | gpu::create::kMultithreaded, mPresent, mDevice);
  if (!gpu::Succeeded(created)) {
    // Software vertex processing is the fallback when the hardware path fails; the parameters are
    // rebuilt first so the retry starts from the same settings.
    BuildPresentParameters();
    created = mFactory->CreateDevice(0, sdl, gpu::create::kSoftwareVertexProcessing | gpu::create::kMultithreaded,
                                     mPresent, mDevice);
  }
  if (!gpu::Succeeded(created) || !mDevice) {
    QS_LOG(L"RenderDX9: the graphics device cannot be created (%s)\n") << std::wstring(
        base::Utf8ToWide(gpu::ResultName(created)));
    return QS_FAIL;
  }

  const gpu::Caps& caps = mDevice->GetCaps();
  QS_LOG(L"Max texture Width: %d\n") << static_cast<int>(caps.maxTextureWidth);
  QS_LOG(L"Max texture Height: %d\n") << static_cast<int>(caps.maxTextureHeight);
  // mCaps is cleared first, so no value from an earlier device lingers in a field not copied here.
  mCaps = {};
  mCaps.maxPrimitiveCount = caps.maxPrimitiveCount;
  mCaps.maxTextureWidth = caps.maxTextureWidth;
  mCaps.maxTextureHeight = caps.maxTextureHeight;
  mCaps.maxVertexIndex = caps.maxVertexIndex;
  mCaps.moreThanTwoBlendStages = caps.maxTextureBlendStages > 2;
  mCaps.vertexShader10 = caps.vertexShaderVersion >= gpu::ShaderVersion(1, 0);
  mCaps.vertexShader20 = caps.vertexShaderVersion >= gpu::ShaderVersion(2, 0);
  mCaps.pixelShader10 = caps.pixelShaderVersion >= gpu::ShaderVersion(1, 0);
  mCaps.pixelShader20 = caps.pixelShaderVersion >= gpu::ShaderVersion(2, 0);
  const gpu::Format display = mDevice->GetPresentParameters().backBufferFormat;
  // Compressed formats are checked against the back-buffer format the device actually got, with no
  // usage flags.
  auto offers = [&](gpu::Format format) {
    return gpu::Succeeded(mFactory->CheckDeviceFormat(0, display, gpu::usage::kNone, format));
  };
  mCaps.dxt1 = offers(gpu::Format::Dxt1);
  mCaps.dxt2 = offers(gpu::Format::Dxt2);
  mCaps.dxt3 = offers(gpu::Format::Dxt3);
  mCaps.dxt4 = offers(gpu::Format::Dxt4);
  mCaps.dxt5 = offers(gpu::Format::Dxt5);
  mCaps.scissorTest = caps.scissorTest;
  mCaps.anisotropicMin = caps.anisotropicMinFilter;
  mCaps.anisotropicMag = caps.anisotropicMagFilter;
  // A maximum index below 0xFFFF rules out full 16-bit indices. Without that, or without the
  // scissor test, initialisation fails even though the device exists.
  if (mCaps.maxVertexIndex < 0xFFFF || !mCaps.scissorTest) {
    QS_LOG(L"RenderDX9: the graphics device lacks 16-bit indices or the scissor test\n");
    return QS_FAIL;
  }

  // If either step fails, this returns before Render::InitRender runs.
  if (PrepareBackBuffer() != QS_OK) return QS_FAIL;
  if (SetDefaultStates() != QS_OK) return QS_FAIL;
  return Render::InitRender(window, param);
}

QSResultEnum RenderDX9::PrepareBackBuffer() {
  if (!mDevice) return QS_FAIL;
  // The old surface reference is dropped before re-fetching, so it is gone even when
  // GetRenderTarget fails.
  mBackBuffer = nullptr;
  if (!gpu::Succeeded(mDevice->GetRenderTarget(0, mBackBuffer))) return QS_FAIL;
  // The viewport covers the whole back buffer with depth 0..1.
  mViewport = gpu::Viewport{0, 0, mWidth, mHeight, 0.0f, 1.0f};
  if (!gpu::Succeeded(mDevice->SetViewport(mViewport))) return QS_FAIL;
  // Clears colour and depth to opaque black and presents once, so the window is black before the
  // first recorded frame.
  if (!gpu::Succeeded(mDevice->Clear(gpu::clear::kTarget | gpu::clear::kZBuffer, 0xFF000000u, 1.0f, 0))) {
    return QS_FAIL;
  }
  // A lost device (a fullscreen window without focus) is the frame loop's to wait for.
  const gpu::Result presented = mDevice->Present();
  return presented == gpu::Result::DeviceLost ? QS_OK : Check(presented);
}

QSResultEnum RenderDX9::SetDefaultStates() {
  using gpu::RenderState;
  using gpu::SamplerState;
  gpu::Device& d = *mDevice;
  bool ok = true;
  // Every setter still runs after a failure, because each call is made before the lambda sees it;
  // ok records whether all of them succeeded.
  auto set = [&ok](gpu::Result result) { ok = ok && gpu::Succeeded(result); };
  // As a reset device has them: no blending, no hints.
  mBlendMode = BlendOpaque;
  mHints = 0;
  set(d.SetSamplerState(0, SamplerState::MinFilter,
                        mCaps.anisotropicMin ? gpu::TextureFilter::Anisotropic : gpu::TextureFilter::Linear));
  set(d.SetSamplerState(0, SamplerState::MagFilter,
                        mCaps.anisotropicMag ? gpu::TextureFilter::Anisotropic : gpu::TextureFilter::Linear));
  set(d.SetSamplerState(0, SamplerState::MipFilter, gpu::TextureFilter::Linear));
  set(d.SetSamplerState(0, SamplerState::AddressU, gpu::TextureAddress::Clamp));
  set(d.SetSamplerState(0, SamplerState::AddressV, gpu::TextureAddress::Clamp));
  set(d.SetRenderState(RenderState::ColorVertex, 0u));
  set(d.SetRenderState(RenderState::AmbientMaterialSource, gpu::MaterialSource::Color1));
  set(d.SetRenderState(RenderState::SpecularMaterialSource, gpu::MaterialSource::Color2));
  set(d.SetRenderState(RenderState::CullMode, gpu::Cull::CounterClockwise));
  set(d.SetRenderState(RenderState::SeparateAlphaBlendEnable, 1u));
  set(d.SetRenderState(RenderState::SrcBlendAlpha, gpu::Blend::One));
  set(d.SetRenderState(RenderState::DestBlendAlpha, gpu::Blend::One));
  set(d.SetRenderState(RenderState::ZEnable, 0u));
  return ok ? QS_OK : QS_FAIL;
}

QSResultEnum RenderDX9::InitDeviceState() {
  QS_LOG(L"RenderDX9::InitDeviceState()\n");
  // Both steps are tried and the state caches are reset whatever their results, so the caches
  // match the fresh device state; either failure makes the result QS_FAIL.
  QSResultEnum result = PrepareBackBuffer();
  if (SetDefaultStates() != QS_OK) result = QS_FAIL;
  ResetStateCaches();
  return result;
}

// Releasing the default-pool objects here lets the Reset in SwitchScreenMode succeed, so the two
// must be called in this order.
QSResultEnum RenderDX9::PrepareSwitchScreenMode() { return LostDevice(); }

QSResultEnum RenderDX9::SwitchScreenMode(const RenderInitParam& param) {
  mWidth = param.width;
  mHeight = param.height;
  mWindowed = param.windowed;
  math::Matrix4 projection;
  // An explicit projection is used as given, unless the caller asks for one built from the new
  // size.
  if (param.buildProjection) {
    BuildProjection(static_cast<float>(param.width), static_cast<float>(param.height), projection);
  } else {
    projection = param.projection;
  }
  SetProjection(projection);
  SetBackBufferSize(param.width, param.height);
  // mWidth, mHeight and mWindowed must already hold the new values, because the parameters are
  // built from them here and again in ResetDevice.
  if (BuildPresentParameters() != QS_OK) return QS_FAIL;
  return ResetDevice();
}

QSResultEnum RenderDX9::LostDevice() {
  QS_LOG(L"RenderDX9::LostDevice()\n");
  // Rewinding the command buffer makes the next frame record over whatever this frame held, since
  // its pointers may name objects that are about to be released.
  GetCommandBuffer().Seek(0, base::SeekBegin);
  // Buffers and textures release their device resources, and shaders are told through
  // OnDeviceLost.
  for (Buffer* buffer : GetBuffers()) buffer->OnLost();
  for (Texture* texture : GetTextures()) texture->OnLost();
  for (ShaderImpl* shader : GetShaderImpls()) shader->OnDeviceLost();
  mBackBuffer = nullptr;
  return QS_OK;
}

QSResultEnum RenderDX9::ResetDevice() {
  QS_LOG(L"RenderDX9::ResetDevice()\n");
  if (!mDevice || BuildPresentParameters() != QS_OK) return QS_FAIL;
  // The back-buffer reference is ours; the reset would meet it.
  mBackBuffer = nullptr;
  // The reset uses the freshly built mPresent, so a new size or window mode applies here.
  const gpu::Result result = mDevice->Reset(mPresent);
  switch (result) {
    case gpu::Result::Ok: break;
    case gpu::Result::DeviceLost: QS_LOG(L"\tD3DERR_DEVICELOST\n"); return QS_FAIL;
    case gpu::Result::DriverInternalError: QS_LOG(L"\tD3DERR_DRIVERINTERNALERROR\n"); return QS_FAIL;
    case gpu::Result::OutOfVideoMemory: QS_LOG(L"\tD3DERR_OUTOFVIDEOMEMORY \n"); return QS_FAIL;
    default:
      QS_LOG(L"\t%s\n") << base::Utf8ToWide(gpu::ResultName(result));
      return QS_FAIL;
  }
  QS_LOG(L"\tD3D_OK\n");
  QSResultEnum restored = QS_OK;
  // Every object is restored even after an earlier one fails. Any failure makes the reset return
  // QS_FAIL, which CheckDevice treats as still lost and retries.
  for (Buffer* buffer : GetBuffers()) {
    if (buffer->OnRestore() != QS_OK) restored = QS_FAIL;
  }
  for (Texture* texture : GetTextures()) {
    if (texture->OnRestore() != QS_OK) restored = QS_FAIL;
  }
  for (ShaderImpl* shader : GetShaderImpls()) shader->OnDeviceReset();
  // Render targets, viewport and default states are set again after the objects come back, because
  // a reset clears device state.
  if (InitDeviceState() != QS_OK) restored = QS_FAIL;
  return restored;
}

bool RenderDX9::CheckDevice() {
  if (!mDevice) return false;
  // With no window, the device counts as windowed, not minimised and active, so it can draw.
  const bool windowed = !mWindow || mWindow->IsWindowed();
  const bool minimised = mWindow && mWindow->IsMinimised();
  const bool active = !mWindow || mWindow->IsActivated();
  // A windowed device cannot draw while minimised, and a fullscreen one cannot draw without focus.
  // For example, an unfocused fullscreen window releases objects on the first call, then sleeps
  // 100 ms on each later call.
  const bool canDraw = windowed ? !minimised : active;
  if (!canDraw) {
    // A minimised window only skips frames; nothing is released.
    if (windowed) return false;
    if (!mDeviceLostHandled) {
      LostDevice();
      mDeviceLostHandled = true;
    } else {
      mSleep(kLostWaitMs);
    }
    return false;
  }
  // Ok with mDeviceLostHandled set means objects were released earlier, so that case falls through
  // to the reset path.
  const gpu::Result level = mDevice->TestCooperativeLevel();
  switch (level) {
    case gpu::Result::Ok:
      // Objects let go of while the window could not draw must come back, whether or not
      // the device itself noticed the loss.
      if (!mDeviceLostHandled) return true;
      [[fallthrough]];
    case gpu::Result::DeviceNotReset:
      // A reset with default-pool objects alive fails for ever: let them go first.
      if (!mDeviceLostHandled) LostDevice();
      // A failed reset leaves mDeviceLostHandled set, so the next call retries Reset without
      // releasing the objects a second time.
      if (ResetDevice() == QS_OK) {
        mDeviceLostHandled = false;
      } else {
        mDeviceLostHandled = true;
      }
      return false;
    case gpu::Result::DeviceLost:
      if (!mDeviceLostHandled) {
        LostDevice();
        mDeviceLostHandled = true;
      }
      mSleep(kLostWaitMs);
      return false;
    default:
      // An unexpected level is logged only once, and frames keep being skipped for as long as it
      // lasts.
      if (!mUnknownLevelLogged) {
        QS_LOG(L"RenderDX9: the device reports %s; frames are skipped\n") << base::Utf8ToWide(gpu::ResultName(level));
        mUnknownLevelLogged = true;
      }
      return false;
  }
}

QSResultEnum RenderDX9::ShaderFromTexts(const char* vertexText, const char* pixelText,
                                        std::unique_ptr<ShaderImpl>& out) {
  return CreateShader(vertexText, pixelText, out);
}

QSResultEnum RenderDX9::CreateTexture(std::unique_ptr<Texture>& out) {
  out = std::make_unique<TextureDX9>(this);
  return QS_OK;
}

QSResultEnum RenderDX9::CreateShader(const std::string& vertexText, const std::string& pixelText,
                                     std::unique_ptr<ShaderImpl>& out) {
  // out is written only on success, so a failed compile leaves the caller's pointer as it was; the
  // buffer factories below behave the same way.
  auto shader = std::make_unique<ShaderImplDX9>(this, mDevice.get());
  const QSResultEnum result = shader->Create(vertexText, pixelText);
  if (result != QS_OK) return result;
  out = std::move(shader);
  return QS_OK;
}

QSResultEnum RenderDX9::CreateShaderGeom(std::unique_ptr<ShaderImpl>& out) {
  return ShaderFromTexts(gVertexShaderGeomText, gPixelShaderGeomText, out);
}

QSResultEnum RenderDX9::CreateShaderTexturedMult(std::unique_ptr<ShaderImpl>& out) {
  return ShaderFromTexts(gVertexShaderTexturedMultText, gPixelShaderTexturedMultText, out);
}

QSResultEnum RenderDX9::CreateShaderTexturedTint(std::unique_ptr<ShaderImpl>& out) {
  return ShaderFromTexts(gVertexShaderTexturedTintText, gPixelShaderTexturedTintText, out);
}

QSResultEnum RenderDX9::CreateVertexBuffer(const VertexFormat& format, std::uint32_t count, bool dynamic,
                                           std::unique_ptr<Buffer>& out) {
  auto buffer = std::make_unique<VertexBufferImplDX9>(this, format, count, dynamic);
  const QSResultEnum result = buffer->Create();
  if (result != QS_OK) return result;
  out = std::move(buffer);
  return QS_OK;
}

QSResultEnum RenderDX9::CreateIndexBuffer(std::uint32_t indexSize, std::uint32_t count, bool dynamic,
                                          std::unique_ptr<Buffer>& out) {
  auto buffer = std::make_unique<IndexBufferImplDX9>(this, indexSize, count, dynamic);
  const QSResultEnum result = buffer->Create();
  if (result != QS_OK) return result;
  out = std::move(buffer);
  return QS_OK;
}

QSResultEnum RenderDX9::Clear(std::uint32_t flags, const Color& colour, float z, std::uint32_t stencil) {
  // Only the low three bits of flags reach the device, and the colour is packed to ARGB first.
  return Check(mDevice->Clear(flags & 7u, ToArgb(colour), z, stencil));
}

QSResultEnum RenderDX9::BeginScene() { return Check(mDevice->BeginScene()); }

QSResultEnum RenderDX9::EndScene() { return Check(mDevice->EndScene()); }

// Any failed present is logged with its code and returns QS_FAIL; the lost device itself is
// handled by CheckDevice on the next frame.
QSResultEnum RenderDX9::DoPresent() {
  const gpu::Result result = mDevice->Present();
  if (gpu::Succeeded(result)) return QS_OK;
  QS_LOG(L"mDevice->Present failed\n");
  switch (result) {
    case gpu::Result::DeviceLost: QS_LOG(L"\tD3DERR_DEVICELOST\n"); break;
    case gpu::Result::DriverInternalError: QS_LOG(L"\tD3DERR_DRIVERINTERNALERROR\n"); break;
    case gpu::Result::InvalidCall: QS_LOG(L"\tD3DERR_INVALIDCALL\n"); break;
    case gpu::Result::OutOfVideoMemory: QS_LOG(L"\tD3DERR_OUTOFVIDEOMEMORY\n"); break;
    case gpu::Result::OutOfMemory: QS_LOG(L"\tE_OUTOFMEMORY\n"); break;
    default: break;
  }
  return QS_FAIL;
}

QSResultEnum RenderDX9::SetRenderTarget(Texture* target) {
  // A null target selects the saved back buffer. After LostDevice that buffer is null, so the call
  // fails until a reset fetches it again.
  gpu::Surface* surface = target ? static_cast<TextureDX9*>(target)->GetSurface() : mBackBuffer.Get();
  if (!surface) return QS_FAIL;
  return Check(mDevice->SetRenderTarget(0, surface));
}

QSResultEnum RenderDX9::SetShader(ShaderImpl* shader) {
  auto* pair = static_cast<ShaderImplDX9*>(shader);
  // A null shader unbinds both stages. If setting the vertex shader fails, the pixel shader is
  // left untouched.
  if (!gpu::Succeeded(mDevice->SetVertexShader(pair ? pair->GetVertexShader() : nullptr))) return QS_FAIL;
  return Check(mDevice->SetPixelShader(pair ? pair->GetPixelShader() : nullptr));
}

QSResultEnum RenderDX9::SetVertexFormat(int formatIndex) {
  const VertexFormat* format = GetVertexFormat(formatIndex);
  if (!format) return QS_FAIL;
  return Check(mDevice->SetFVF(format->formatBits));
}

QSResultEnum RenderDX9::SetStreamSource(Buffer* vertexBuffer) {
  if (!vertexBuffer) return Check(mDevice->SetStreamSource(0, nullptr, 0, 0));
  // Vertex buffers carry a format index of 0 or more, and index buffers carry -1. This check
  // rejects an index buffer here, and the opposite check in SetIndices rejects a vertex buffer.
  if (vertexBuffer->GetFormatIndex() < 0) return QS_FAIL;
  auto* buffer = static_cast<VertexBufferImplDX9*>(vertexBuffer);
  // The stream stride is the element size, which the vertex buffer took from its format's stride.
  return Check(mDevice->SetStreamSource(0, buffer->GetDeviceBuffer(), 0, buffer->GetElementSize()));
}

QSResultEnum RenderDX9::SetIndices(Buffer* indexBuffer) {
  if (!indexBuffer) return Check(mDevice->SetIndices(nullptr));
  if (indexBuffer->GetFormatIndex() >= 0) return QS_FAIL;
  return Check(mDevice->SetIndices(static_cast<IndexBufferImplDX9*>(indexBuffer)->GetDeviceBuffer()));
}

QSResultEnum RenderDX9::SetBlendMode(int mode) {
  using gpu::Blend;
  using gpu::RenderState;
  using gpu::TextureArg;
  using gpu::TextureOp;
  using gpu::TextureStageState;
  // An unknown mode is ignored and reports success, leaving the previous blend mode and its device
  // state in place.
  if (mode != BlendOpaque && mode != BlendAlpha && mode != BlendAdditive) return QS_OK;
  gpu::Device& d = *mDevice;
  bool ok = true;
  auto set = [&ok](gpu::Result result) { ok = ok && gpu::Succeeded(result); };
  // Assigned before the device calls because BlendEnabled reads it; an opaque hint can still keep
  // alpha blending off under the alpha mode.
  mBlendMode = mode;
  set(d.SetRenderState(RenderState::AlphaBlendEnable, BlendEnabled() ? 1u : 0u));
  // Opaque takes colour and alpha straight from the texture. The other modes multiply the texture
  // by the vertex colour, and additive adds the source onto the target instead of mixing the two.
  if (mode == BlendOpaque) {
    set(d.SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1));
    set(d.SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture));
    set(d.SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1));
    set(d.SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture));
  } else {
    set(d.SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha));
    set(d.SetRenderState(RenderState::DestBlend, mode == BlendAlpha ? Blend::InvSrcAlpha : Blend::One));
    set(d.SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate));
    set(d.SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture));
    set(d.SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse));
    set(d.SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate));
    set(d.SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture));
  }
  set(d.SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse));
  return ok ? QS_OK : QS_FAIL;
}

void RenderDX9::TakeDrawHints(bool on) {
  mTakeHints = on;
  // Reapplies the stored hints right away, so filtering and blend enable follow the new setting.
  if (mDevice) SetDrawHints(mHints);
}

bool RenderDX9::BlendEnabled() const {
  // Source alpha 1 under the alpha blend writes the source as it is (alpha adds up to 1).
  return mBlendMode != BlendOpaque && !(mBlendMode == BlendAlpha && (TakenHints() & kHintOpaque));
}

QSResultEnum RenderDX9::SetDrawHints(unsigned hints) {
  using gpu::TextureFilter;
  // Stored before the device check, so the hints are kept even when there is no device to apply
  // them to.
  mHints = hints;
  if (!mDevice) return QS_FAIL;
  gpu::Device& d = *mDevice;
  // Texels 1:1 on pixel centres: the nearest texel is all a bilinear filter would weigh.
  const bool nearest = (TakenHints() & kHintTexelsOnPixels) != 0;
  const TextureFilter min = nearest ? TextureFilter::Point
                                    : (mCaps.anisotropicMin ? TextureFilter::Anisotropic : TextureFilter::Linear);
  const TextureFilter mag = nearest ? TextureFilter::Point
                                    : (mCaps.anisotropicMag ? TextureFilter::Anisotropic : TextureFilter::Linear);
  // Stops at the first setter that fails. Blend enable is recomputed because an opaque hint can
  // switch it.
  const bool ok = gpu::Succeeded(d.SetSamplerState(0, gpu::SamplerState::MinFilter, min)) &&
                  gpu::Succeeded(d.SetSamplerState(0, gpu::SamplerState::MagFilter, mag)) &&
                  gpu::Succeeded(d.SetRenderState(gpu::RenderState::AlphaBlendEnable, BlendEnabled() ? 1u : 0u));
  return ok ? QS_OK : QS_FAIL;
}

QSResultEnum RenderDX9::EnableScissor(bool enable) {
  // Without scissor support both scissor calls succeed as no-ops, although InitRender already
  // refuses such devices.
  if (!mCaps.scissorTest) return QS_OK;
  return Check(mDevice->SetRenderState(gpu::RenderState::ScissorTestEnable, enable ? 1u : 0u));
}

QSResultEnum RenderDX9::SetScissorRect(const ScissorRect& rect) {
  if (!mCaps.scissorTest) return QS_OK;
  // Width and height become the right and bottom edges: x 10 with width 100 gives left 10 and
  // right 110.
  const gpu::Rect r{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  return Check(mDevice->SetScissorRect(r));
}

QSResultEnum RenderDX9::EnableDepth(bool enable, bool write) {
  // Turning depth off leaves the depth-write state as it was.
  if (!enable) return Check(mDevice->SetRenderState(gpu::RenderState::ZEnable, 0u));
  if (!gpu::Succeeded(mDevice->SetRenderState(gpu::RenderState::ZEnable, 1u))) return QS_FAIL;
  return Check(mDevice->SetRenderState(gpu::RenderState::ZWriteEnable, write ? 1u : 0u));
}

QSResultEnum RenderDX9::DrawPrimitive(int type, std::uint32_t start, std::uint32_t count) {
  return Check(mDevice->DrawPrimitive(MapPrimitive(type), start, count));
}

QSResultEnum RenderDX9::DrawIndexedPrimitive(int type, std::uint32_t, std::uint32_t start, std::uint32_t count,
                                             std::uint32_t minVertex, std::uint32_t vertexCount) {
  // Indices are read from start with a base vertex of 0. minVertex and vertexCount bound the range
  // of vertices those indices may reach.
  return Check(mDevice->DrawIndexedPrimitive(MapPrimitive(type), 0, minVertex, vertexCount, start, count));
}

}  // namespace render
