/*
 * Emulates a reference-counted graphics device on top of back-end hooks: the device validates each
 * call, keeps a copy of all pipeline state, and marks what changed with dirty bits for the back
 * end to pick up at draw time. Every buffer, texture and shader is a Resource that links itself
 * into the device's intrusive list on construction and leaves it through Detach, which first
 * clears any state that still binds it. Buffers and textures keep CPU-side bytes that Lock and
 * LockRect hand out and that Unlock and UnlockRect upload. Device loss runs Ok, then Lost, then
 * NotReset, and only a Reset with no default-pool objects or back-buffer references alive brings
 * it back to Ok.
 */
#include "Platform/Gpu/Device.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Platform/Gpu/ShaderCompiler.h"
#include "Platform/System/System.h"

namespace gpu {

namespace {

// CompletePresentParameters accepts 1 to 3 back buffers; a count of 0 is first raised to 1.
constexpr std::uint32_t kMaxBackBuffers = 3;

// Bytes per 4x4 block: 8 for Dxt1 and 16 for the other DXT formats. A 256-wide Dxt1 level
// therefore has 64 blocks a row and a pitch of 512.
std::uint32_t DxtBlockBytes(Format format) { return format == Format::Dxt1 ? 8u : 16u; }

// Render states that take only 0 or 1; SetRenderState applies this check after its per-state
// checks.
bool IsBoolState(RenderState state) {
  switch (state) {
    case RenderState::ZEnable:
    case RenderState::ZWriteEnable:
    case RenderState::AlphaBlendEnable:
    case RenderState::SeparateAlphaBlendEnable:
    case RenderState::ScissorTestEnable:
    case RenderState::ColorVertex:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- objects ----------------------------------------------------------------------------

std::uint32_t Object::AddRef() { return ++mRefs; }

// Returns the count left after the call. At zero OnFinalRelease runs, and the object must not be
// touched after that.
std::uint32_t Object::Release() {
  if (mRefs == 0) return 0;  // released once too often; nothing left to end
  if (--mRefs == 0) {
    OnFinalRelease();
    return 0;
  }
  return mRefs;
}

// Default end for heap objects. Surface overrides it with an empty body because it is either
// embedded in its texture or owned by the device.
void Object::OnFinalRelease() { delete this; }

// Joins the device's resource list at once, so the live and default-pool counts that Reset checks
// include this object from its creation on.
Resource::Resource(Device& device, Pool pool) : mDevice(&device), mPool(pool) {
  device.Link(*this);
}

Resource::~Resource() {
  // The concrete destructor has detached already; this only guards a missed call.
  if (mDevice) mDevice->Unlink(*this);
}

// The order matters. Forget runs first so no state slot still points here, then the back end frees
// its part, then Unlink clears mDevice. `device` is kept in a local because Unlink nulls the
// member, and a second Detach returns at the top.
void Resource::Detach() {
  if (!mDevice) return;
  Device* device = mDevice;
  device->Forget(*this);
  device->BackendRelease(*this);
  device->Unlink(*this);
  mBackend.reset();
}

Buffer::Buffer(Device& device, std::uint32_t size, std::uint32_t usage, Pool pool)
    : Resource(device, pool), mData(size), mUsage(usage) {}

// Only the discard flag is accepted, and a buffer holds one lock at a time. The pointer returned
// is into the CPU copy mData, and each successful lock bumps mLockGeneration.
Result Buffer::Lock(std::uint32_t flags, void** data) {
  Device* device = GetDevice();
  if (!device || !data || (flags & ~lock::kDiscard) != 0) return Result::InvalidCall;
  if (mLocked) {
    device->Log("Buffer::Lock: the buffer is locked already");
    return Result::InvalidCall;
  }
  if ((flags & lock::kDiscard) && !IsDynamic()) {
    device->Log("Buffer::Lock: discard needs a dynamic buffer");
    return Result::InvalidCall;
  }
  // Discard is recorded per lock, so a following plain lock clears it.
  mLocked = true;
  mDiscarded = (flags & lock::kDiscard) != 0;
  ++mLockGeneration;
  *data = mData.data();
  if (device->Tracing()) device->TraceCall("Lock buffer %p flags %u", static_cast<void*>(this), flags);
  return Result::Ok;
}

// `written` is the number of bytes to upload and must fit the buffer. The lock is cleared before
// the upload, so a failed upload still leaves the buffer unlocked, with the failure returned.
Result Buffer::Unlock(std::uint32_t written) {
  Device* device = GetDevice();
  if (!device || !mLocked) return Result::InvalidCall;
  if (written > Size()) {
    device->Log("Buffer::Unlock: more bytes written than the buffer holds");
    return Result::InvalidCall;
  }
  mLocked = false;
  Result result = Result::Ok;
  device->OnBufferUnlocked(*this, written, result);
  return result;
}

VertexBuffer::VertexBuffer(Device& device, std::uint32_t size, std::uint32_t usage,
                           std::uint32_t fvf, Pool pool)
    : Buffer(device, size, usage, pool), mFvf(fvf) {}

// Each concrete destructor detaches itself while the object is still of its full type, so the back
// end releases a whole buffer.
VertexBuffer::~VertexBuffer() { Detach(); }

IndexBuffer::IndexBuffer(Device& device, std::uint32_t size, std::uint32_t usage, Format format,
                         Pool pool)
    : Buffer(device, size, usage, pool), mFormat(format) {}

IndexBuffer::~IndexBuffer() { Detach(); }

// Creates the back buffer surface, which has no texture and counts its own references.
Surface::Surface(Device& device) : mDevice(&device) {}

Surface::Surface(Device& device, Texture& texture) : mDevice(&device), mTexture(&texture) {}

// A texture's surface shares its texture's count, so holding the surface keeps the texture alive.
// The back buffer counts for itself, and its first reference adds one to mDefaultPoolObjects so
// Reset refuses while it is held.
std::uint32_t Surface::AddRef() {
  if (mTexture) return mTexture->AddRef();
  if (mOwnRefs++ == 0 && mDevice) ++mDevice->mDefaultPoolObjects;
  return mOwnRefs;
}

std::uint32_t Surface::Release() {
  if (mTexture) return mTexture->Release();
  if (mOwnRefs == 0) return 0;
  if (--mOwnRefs == 0) {
    if (mDevice)
      --mDevice->mDefaultPoolObjects;  // the device keeps its back buffer
    else
      delete this;                     // the device went first: the last holder ends it
    return 0;
  }
  return mOwnRefs;
}

// Reports the texture's count for texture surfaces and the surface's own count for the back
// buffer.
std::uint32_t Surface::RefCount() const { return mTexture ? mTexture->RefCount() : mOwnRefs; }

void Surface::OnFinalRelease() {}

// Texture surfaces report level 0 of their texture. The back buffer reports the present parameters
// as a default-pool render target, and a back buffer whose device has gone keeps the
// default-constructed desc.
SurfaceDesc Surface::GetDesc() const {
  SurfaceDesc desc;
  if (mTexture) {
    mTexture->GetLevelDesc(0, desc);
  } else if (mDevice) {
    const PresentParameters& params = mDevice->GetPresentParameters();
    desc.format = params.backBufferFormat;
    desc.usage = usage::kRenderTarget;
    desc.pool = Pool::Default;
    desc.width = params.backBufferWidth;
    desc.height = params.backBufferHeight;
  }
  return desc;
}

Texture::Texture(Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                 std::uint32_t usage, Format format, Pool pool)
    : Resource(device, pool),
      mWidth(width),
      mHeight(height),
      mLevels(levels),
      mUsage(usage),
      mFormat(format),
      mSurface(device, *this) {
  // Render targets keep no per-level data, which is why LockRect refuses them before touching
  // mData.
  if (IsRenderTarget()) return;  // lives on the device only
  // When the back end holds the pixels, levels keep only pitch and size, and bytes exist only
  // while locked.
  mKeepsBytes = !device.BackendHoldsPixels(format);
  mData.resize(levels);
  for (std::uint32_t level = 0; level < levels; ++level) {
    // Each level halves the size but never drops below 1. For example, a 100x60 texture at level 2
    // is 25x15, with pitch 25*4=100 and size 1500.
    const std::uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
    std::uint32_t rows = h;
    // DXT levels are stored as rows of 4x4 blocks, so a 1x1 level still takes one whole block.
    if (IsDxt(format)) {
      mData[level].pitch = (w + 3) / 4 * DxtBlockBytes(format);
      rows = (h + 3) / 4;
    } else {
      // Four bytes a pixel; A8R8G8B8 is the only non-DXT format CreateTexture lets through.
      mData[level].pitch = w * 4;
    }
    mData[level].size = mData[level].pitch * rows;
    if (mKeepsBytes) mData[level].bytes.assign(mData[level].size, 0);
  }
}

Texture::~Texture() {
  Detach();
  // Clears the embedded surface's device pointer after Detach, so ClipToTarget and SetRenderTarget
  // refuse the surface from here on.
  mSurface.mDevice = nullptr;
}

Result Texture::GetLevelDesc(std::uint32_t level, SurfaceDesc& out) const {
  if (level >= mLevels) return Result::InvalidCall;
  out.format = mFormat;
  out.usage = mUsage;
  out.pool = GetPool();
  out.width = std::max(1u, mWidth >> level);
  out.height = std::max(1u, mHeight >> level);
  return Result::Ok;
}

// Only level 0 has a surface: the one embedded in the texture. `out` is cleared first so a refused
// call leaves it empty.
Result Texture::GetSurfaceLevel(std::uint32_t level, Ref<Surface>& out) {
  out = nullptr;
  if (!GetDevice() || level != 0) return Result::InvalidCall;
  out = Ref<Surface>(&mSurface);
  return Result::Ok;
}

// Lockable textures are managed or other non-default pools, plus dynamic default-pool textures.
// Each level is locked at most once at a time, tracked as one bit per level in mLockedLevels.
Result Texture::LockRect(std::uint32_t level, LockedRect& out, std::uint32_t flags) {
  Device* device = GetDevice();
  if (!device || level >= mLevels || (flags & ~lock::kDiscard) != 0) return Result::InvalidCall;
  if (IsRenderTarget() || (GetPool() == Pool::Default && !IsDynamic())) {
    device->Log("Texture::LockRect: this texture cannot be locked");
    return Result::InvalidCall;
  }
  if (mLockedLevels & (1u << level)) {
    device->Log("Texture::LockRect: the level is locked already");
    return Result::InvalidCall;
  }
  if ((flags & lock::kDiscard) && !IsDynamic()) {
    device->Log("Texture::LockRect: discard needs a dynamic texture");
    return Result::InvalidCall;
  }
  Level& data = mData[level];
  // Taking the device's spare vector lets assign reuse its allocation when it is large enough,
  // instead of allocating for every lock.
  if (data.bytes.empty()) {
    // The back end holds the pixels: a level never written reads as zeros, a written one as
    // the back end has it unless the lock discards it.
    data.bytes = std::move(device->mSpareLevel);
    data.bytes.assign(data.size, 0);
    // mWrittenLevels has a level's bit only after a successful upload. Unwritten levels, or a
    // discard lock, skip the read-back and stay zeroed.
    if ((mWrittenLevels & (1u << level)) && !(flags & lock::kDiscard)) {
      if (Result read = device->BackendReadTexture(*this, level, data.bytes.data()); read != Result::Ok) {
        device->Log("Texture::LockRect: the pixels could not be read back");
        // On a failed read the bytes are dropped and the level stays unlocked, so the next lock
        // tries again.
        data.bytes = {};
        return read;
      }
    }
  }
  mLockedLevels |= 1u << level;
  out.pitch = static_cast<std::int32_t>(data.pitch);
  out.bits = data.bytes.data();
  if (device->Tracing()) {
    if (level == 0) device->TraceCall("LockRect texture %p flags %u", static_cast<void*>(this), flags);
    else device->TraceCall("LockRect texture %p level %u flags %u", static_cast<void*>(this), level, flags);
  }
  return Result::Ok;
}

// Clears the lock bit before uploading, so a failed upload still unlocks the level; only a
// successful upload marks the level as written.
Result Texture::UnlockRect(std::uint32_t level) {
  Device* device = GetDevice();
  if (!device || level >= mLevels || !(mLockedLevels & (1u << level))) return Result::InvalidCall;
  mLockedLevels &= ~(1u << level);
  if (device->Tracing()) {
    if (level == 0) device->TraceCall("UnlockRect texture %p", static_cast<void*>(this));
    else device->TraceCall("UnlockRect texture %p level %u", static_cast<void*>(this), level);
  }
  Result result = device->BackendUploadTexture(*this, level);
  if (result != Result::Ok) {
    device->Log("Texture::UnlockRect: the upload failed");
  } else {
    mWrittenLevels |= 1u << level;
  }
  // Without a CPU copy the level's bytes are dropped after upload, so the next LockRect must read
  // them back from the back end.
  if (!mKeepsBytes) {
    // Kept for the next lock when it is the larger; a spare of a huge level is not kept.
    constexpr std::size_t kLargestSpare = std::size_t{16} << 20;
    std::vector<std::uint8_t>& spare = device->mSpareLevel;
    // The spare is replaced only by a larger allocation of at most 16 MiB. For example, a 4 MiB
    // level replaces a 1 MiB spare, but a 32 MiB level is simply freed.
    if (mData[level].bytes.capacity() > spare.capacity() && mData[level].bytes.capacity() <= kLargestSpare)
      spare = std::move(mData[level].bytes);
    mData[level].bytes = {};
  }
  return result;
}

// Shaders always sit in the managed pool, so they never hold up Reset.
Shader::Shader(Device& device, ShaderStage stage, const ShaderCode& code)
    : Resource(device, Pool::Managed), mStage(stage), mName(code.name) {}

VertexShader::~VertexShader() { Detach(); }

PixelShader::~PixelShader() { Detach(); }

// ---- device -----------------------------------------------------------------------------

Device::Device(SDL_Window* window, std::uint32_t behaviour, const PresentParameters& params,
               LogSink log)
    : mWindow(window), mBehaviour(behaviour), mPresent(params), mLog(std::move(log)) {
  // The back buffer is owned by the device, not by its references. Its reference count only feeds
  // mDefaultPoolObjects.
  mBackBuffer = new Surface(*this);  // owned by the device until references outlive it
  mState.renderTarget = mBackBuffer;
}

// Each pass unlinks the current head, so the loop ends when the list is empty. Unlink clears
// mDevice, so a resource that is released later skips Detach's device calls.
Device::~Device() {
  // The back end has released its part of every object; only the links remain.
  while (mResources) {
    Resource* resource = mResources;
    Unlink(*resource);
    resource->mDevice = nullptr;
    // The embedded surface keeps its own device pointer, which must be cleared too so it no longer
    // names this device.
    if (auto* texture = dynamic_cast<Texture*>(resource)) texture->mSurface.mDevice = nullptr;
  }
  // With references still out, the back buffer is handed to its last holder: Surface::Release
  // deletes it once mDevice is null.
  if (mBackBuffer->mOwnRefs > 0) {
    Log("Device: the back buffer outlives the device");
    mBackBuffer->mDevice = nullptr;  // its last holder deletes it
  } else {
    delete mBackBuffer;
  }
}

// Frees only the back-end part of every resource. The links and CPU copies stay, so the objects
// stay usable on the device.
void Device::ReleaseBackendObjects() {
  for (Resource* resource = mResources; resource; resource = resource->mNext) {
    BackendRelease(*resource);
    resource->mBackend.reset();
  }
}

// Without a sink, each line goes to the system debug output with a "gpu: " prefix and a newline.
void Device::Log(std::string_view line) const {
  if (mLog) {
    mLog(line);
  } else {
    std::string text = "gpu: ";
    text.append(line);
    text.push_back('\n');
    platform::System::Current().DebugOutput(text);
  }
}

// Lines longer than 255 characters are cut by vsnprintf, which always ends the buffer with a
// terminator.
void Device::TraceCall(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Trace(line);
}

// Pushes onto the front of the doubly linked list, so the newest resource is the head.
void Device::Link(Resource& resource) {
  resource.mNext = mResources;
  if (mResources) mResources->mPrev = &resource;
  mResources = &resource;
  ++mLiveObjects;
  if (resource.mPool == Pool::Default) ++mDefaultPoolObjects;
}

// Works for any list position: a null mPrev means the resource is the head. Its counts mirror
// Link, so each resource must be unlinked exactly once.
void Device::Unlink(Resource& resource) {
  if (resource.mPrev) resource.mPrev->mNext = resource.mNext;
  else mResources = resource.mNext;
  if (resource.mNext) resource.mNext->mPrev = resource.mPrev;
  resource.mPrev = resource.mNext = nullptr;
  resource.mDevice = nullptr;
  --mLiveObjects;
  if (resource.mPool == Pool::Default) --mDefaultPoolObjects;
}

// Every slot bound to the resource is cleared and its dirty bit raised, so the next draw rebinds
// without it.
void Device::Forget(Resource& resource) {
  for (std::uint32_t i = 0; i < kMaxSamplers; ++i) {
    if (static_cast<Resource*>(mState.textures[i]) == &resource) {
      mState.textures[i] = nullptr;
      mDirty |= kDirtyTextures;
      mDirtyTextures |= 1u << i;
    }
  }
  // Losing a texture render target returns rendering to the back buffer with a full viewport, the
  // same as SetRenderTarget would set.
  if (mState.renderTarget->mTexture && static_cast<Resource*>(mState.renderTarget->mTexture) == &resource) {
    mState.renderTarget = mBackBuffer;
    mState.viewport = Viewport{0, 0, mPresent.backBufferWidth, mPresent.backBufferHeight, 0, 1};
    mDirty |= kDirtyTarget | kDirtyViewport | kDirtyScissor;
  }
  if (static_cast<Resource*>(mState.stream) == &resource) {
    mState.stream = nullptr;
    mDirty |= kDirtyVertexInput;
  }
  if (static_cast<Resource*>(mState.indices) == &resource) {
    mState.indices = nullptr;
    mDirty |= kDirtyIndices;
  }
  if (static_cast<Resource*>(mState.vertexShader) == &resource) {
    mState.vertexShader = nullptr;
    mDirty |= kDirtyShaders | kDirtyVertexInput;
  }
  if (static_cast<Resource*>(mState.pixelShader) == &resource) {
    mState.pixelShader = nullptr;
    mDirty |= kDirtyShaders;
  }
}

// Uploads the first `written` bytes and passes the result back through `result` for Buffer::Unlock
// to return.
void Device::OnBufferUnlocked(Buffer& buffer, std::uint32_t written, Result& result) {
  if (Tracing()) TraceCall("Unlock buffer %p written %u", static_cast<void*>(&buffer), written);
  result = BackendUploadBuffer(buffer, written);
  if (result != Result::Ok) Log("Buffer::Unlock: the upload failed");
}

// Completes `params` in place and returns false if they cannot be used. For example, a windowed
// 0x0 request in an 800x600 window with an Unknown format becomes 800x600 in the desktop format.
bool Device::CompletePresentParameters(PresentParameters& params, std::uint32_t windowWidth,
                                       std::uint32_t windowHeight, Format desktop) const {
  if (params.windowed) {
    if (params.backBufferWidth == 0) params.backBufferWidth = windowWidth;
    if (params.backBufferHeight == 0) params.backBufferHeight = windowHeight;
    if (params.backBufferFormat == Format::Unknown) params.backBufferFormat = desktop;
  }
  if (params.backBufferFormat != Format::X8R8G8B8 && params.backBufferFormat != Format::A8R8G8B8)
    return false;
  if (params.backBufferWidth == 0 || params.backBufferHeight == 0) return false;
  // A zero maxTextureWidth in mCaps means no size limit is applied to the back buffer.
  if (mCaps.maxTextureWidth != 0 &&
      (params.backBufferWidth > mCaps.maxTextureWidth ||
       params.backBufferHeight > mCaps.maxTextureHeight))
    return false;
  if (params.backBufferCount == 0) params.backBufferCount = 1;
  if (params.backBufferCount > kMaxBackBuffers) return false;
  // D24S8 is the only automatic depth-stencil format accepted.
  if (params.enableAutoDepthStencil && params.autoDepthStencilFormat != Format::D24S8)
    return false;
  return true;
}

// Also run by Reset. Depth testing starts on only when an automatic depth-stencil buffer exists.
void Device::SetDefaultState() {
  State& s = mState;
  auto rs = [&](RenderState state, std::uint32_t value) {
    s.render[static_cast<std::size_t>(state)] = value;
  };
  rs(RenderState::ZEnable, mPresent.enableAutoDepthStencil ? 1 : 0);
  rs(RenderState::ZWriteEnable, 1);
  rs(RenderState::AlphaBlendEnable, 0);
  rs(RenderState::SrcBlend, static_cast<std::uint32_t>(Blend::One));
  rs(RenderState::DestBlend, static_cast<std::uint32_t>(Blend::Zero));
  rs(RenderState::SeparateAlphaBlendEnable, 0);
  rs(RenderState::SrcBlendAlpha, static_cast<std::uint32_t>(Blend::One));
  rs(RenderState::DestBlendAlpha, static_cast<std::uint32_t>(Blend::Zero));
  rs(RenderState::CullMode, static_cast<std::uint32_t>(Cull::CounterClockwise));
  rs(RenderState::ScissorTestEnable, 0);
  rs(RenderState::ColorVertex, 1);
  rs(RenderState::AmbientMaterialSource, static_cast<std::uint32_t>(MaterialSource::Material));
  rs(RenderState::SpecularMaterialSource, static_cast<std::uint32_t>(MaterialSource::Color2));
  for (auto& sampler : s.sampler) {
    sampler[static_cast<std::size_t>(SamplerState::MinFilter)] = static_cast<std::uint32_t>(TextureFilter::Point);
    sampler[static_cast<std::size_t>(SamplerState::MagFilter)] = static_cast<std::uint32_t>(TextureFilter::Point);
    sampler[static_cast<std::size_t>(SamplerState::MipFilter)] = static_cast<std::uint32_t>(TextureFilter::None);
    sampler[static_cast<std::size_t>(SamplerState::AddressU)] = static_cast<std::uint32_t>(TextureAddress::Wrap);
    sampler[static_cast<std::size_t>(SamplerState::AddressV)] = static_cast<std::uint32_t>(TextureAddress::Wrap);
    sampler[static_cast<std::size_t>(SamplerState::MaxAnisotropy)] = 1;
  }
  // Stage 0 modulates texture and current color and selects texture alpha; every later stage
  // starts disabled.
  for (std::uint32_t i = 0; i < kMaxTextureStages; ++i) {
    auto& stage = s.stage[i];
    const bool first = i == 0;
    stage[static_cast<std::size_t>(TextureStageState::ColorOp)] =
        static_cast<std::uint32_t>(first ? TextureOp::Modulate : TextureOp::Disable);
    stage[static_cast<std::size_t>(TextureStageState::ColorArg1)] = static_cast<std::uint32_t>(TextureArg::Texture);
    stage[static_cast<std::size_t>(TextureStageState::ColorArg2)] = static_cast<std::uint32_t>(TextureArg::Current);
    stage[static_cast<std::size_t>(TextureStageState::AlphaOp)] =
        static_cast<std::uint32_t>(first ? TextureOp::SelectArg1 : TextureOp::Disable);
    stage[static_cast<std::size_t>(TextureStageState::AlphaArg1)] = static_cast<std::uint32_t>(TextureArg::Texture);
    stage[static_cast<std::size_t>(TextureStageState::AlphaArg2)] = static_cast<std::uint32_t>(TextureArg::Current);
  }
  s.textures.fill(nullptr);
  s.fvf = 0;
  s.layout = VertexLayout{};
  s.stream = nullptr;
  s.streamOffset = s.streamStride = 0;
  s.indices = nullptr;
  s.vertexShader = nullptr;
  s.pixelShader = nullptr;
  s.renderTarget = mBackBuffer;
  s.viewport = Viewport{0, 0, mPresent.backBufferWidth, mPresent.backBufferHeight, 0, 1};
  s.scissor = Rect{0, 0, static_cast<std::int32_t>(mPresent.backBufferWidth),
                   static_cast<std::int32_t>(mPresent.backBufferHeight)};
  // A fresh generation stamped on every register makes every constant count as changed for the
  // back end.
  ++mConstantGeneration;
  for (auto& reg : mVertexConstants) reg = {};
  for (auto& reg : mPixelConstants) reg = {};
  mVertexStamps.fill(mConstantGeneration);
  mPixelStamps.fill(mConstantGeneration);
  // Marks everything dirty, including every sampler and texture slot, so the next draw sends the
  // whole state.
  mDirty = kDirtyAll;
  mDirtySamplers = ~0u;
  mDirtyTextures = ~0u;
}

// A texture target reports its texture's size; the back buffer reports the present parameters.
std::uint32_t Device::TargetWidth(const Surface& surface) const {
  return surface.mTexture ? surface.mTexture->Width() : mPresent.backBufferWidth;
}

std::uint32_t Device::TargetHeight(const Surface& surface) const {
  return surface.mTexture ? surface.mTexture->Height() : mPresent.backBufferHeight;
}

const std::array<float, 4>* Device::Constants(ShaderStage stage) const {
  return stage == ShaderStage::Vertex ? mVertexConstants.data() : mPixelConstants.data();
}

const std::uint64_t* Device::ConstantStamps(ShaderStage stage) const {
  return stage == ShaderStage::Vertex ? mVertexStamps.data() : mPixelStamps.data();
}

// Returns null for a register past the stage's limit, and otherwise a pointer to that register's
// four floats.
const float* Device::GetShaderConstant(ShaderStage stage, std::uint32_t reg) const {
  const std::uint32_t limit =
      stage == ShaderStage::Vertex ? kVertexConstantRegisters : kPixelConstantRegisters;
  if (reg >= limit) return nullptr;
  return Constants(stage)[reg].data();
}

// A set value makes the hooked call return it without doing its work; nullopt restores normal
// behaviour. Out-of-range calls are ignored.
void Device::ForceResult(HookedCall call, std::optional<Result> result) {
  if (call < HookedCall::Count) mForced[static_cast<std::size_t>(call)] = result;
}

// Windowed devices can always present; fullscreen needs the window active and not minimized.
bool Device::CanPresent(const PresentParameters& params) const {
  if (params.windowed) return true;
  WindowState window = QueryWindow();
  return window.active && !window.minimized;
}

// Moves Ok to Lost when presenting is impossible, and Lost to NotReset once it is possible again.
// NotReset persists until Reset succeeds, and the loss is logged only on the first step out of Ok.
Result Device::UpdateLoss() {
  if (!CanPresent(mPresent)) {
    if (mLoss == Loss::Ok) Log("Device: lost (the fullscreen window is not shown)");
    mLoss = Loss::Lost;
  } else if (mLoss == Loss::Lost) {
    mLoss = Loss::NotReset;
  }
  switch (mLoss) {
    case Loss::Ok: return Result::Ok;
    case Loss::Lost: return Result::DeviceLost;
    case Loss::NotReset: return Result::DeviceNotReset;
  }
  return Result::Ok;
}

Result Device::TestCooperativeLevel() {
  if (auto& forced = mForced[static_cast<std::size_t>(HookedCall::TestCooperativeLevel)])
    return *forced;
  return UpdateLoss();
}

// Fills defaults into a copy, so `params` is written back only on success.
Result Device::Reset(PresentParameters& params) {
  if (Tracing())
    TraceCall("Reset %ux%u windowed %d", params.backBufferWidth, params.backBufferHeight,
              params.windowed ? 1 : 0);
  if (auto& forced = mForced[static_cast<std::size_t>(HookedCall::Reset)]) return *forced;
  PresentParameters completed = params;
  WindowState window = QueryWindow();
  if (!CompletePresentParameters(completed, window.width, window.height, Format::X8R8G8B8)) {
    Log("Device::Reset: invalid present parameters");
    return Result::InvalidCall;
  }
  // A reset closes any open scene, even when it then fails.
  mInScene = false;
  if (!CanPresent(completed)) {
    mLoss = Loss::Lost;
    return Result::DeviceLost;
  }
  // This count covers default-pool resources plus a held back buffer. For example, one live
  // dynamic texture makes the count 1, so Reset refuses and the device stays NotReset.
  if (mDefaultPoolObjects > 0) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "Device::Reset: refused, %u default-pool objects or back-buffer references live",
                  mDefaultPoolObjects);
    Log(line);
    mLoss = Loss::NotReset;
    return Result::InvalidCall;
  }
  if (Result result = BackendReset(completed); result != Result::Ok) {
    Log("Device::Reset: the back buffer could not be made");
    mLoss = Loss::NotReset;
    return result;
  }
  // The completed values are returned to the caller, and state returns to defaults against the new
  // back-buffer size.
  mPresent = completed;
  params = completed;
  SetDefaultState();
  mLoss = Loss::Ok;
  return Result::Ok;
}

Result Device::Present() {
  if (Tracing()) TraceCall("Present");
  if (auto& forced = mForced[static_cast<std::size_t>(HookedCall::Present)]) return *forced;
  if (mInScene) {
    Log("Device::Present: inside a scene");
    return Result::InvalidCall;
  }
  // Lost and NotReset both make Present return DeviceLost.
  if (UpdateLoss() != Result::Ok) return Result::DeviceLost;
  return BackendPresent();
}

Result Device::BeginScene() {
  if (Tracing()) TraceCall("BeginScene");
  if (mInScene) {
    Log("Device::BeginScene: a scene is open already");
    return Result::InvalidCall;
  }
  mInScene = true;
  return Result::Ok;
}

Result Device::EndScene() {
  if (Tracing()) TraceCall("EndScene");
  if (!mInScene) {
    Log("Device::EndScene: no scene is open");
    return Result::InvalidCall;
  }
  mInScene = false;
  return Result::Ok;
}

// The cleared area is the viewport, narrowed by the scissor rect when scissor testing is on.
Result Device::Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) {
  if (Tracing()) TraceCall("Clear %u %08X %g %u", flags, argb, static_cast<double>(z), stencil);
  const std::uint32_t all = clear::kTarget | clear::kZBuffer | clear::kStencil;
  if (flags == 0 || (flags & ~all) != 0) return Result::InvalidCall;
  // Depth or stencil clears need the automatic depth-stencil buffer.
  if ((flags & (clear::kZBuffer | clear::kStencil)) && !mPresent.enableAutoDepthStencil) {
    Log("Device::Clear: there is no depth-stencil buffer");
    return Result::InvalidCall;
  }
  // While the device is lost the call is accepted but does nothing.
  if (mLoss != Loss::Ok) return Result::Ok;
  const Viewport& vp = mState.viewport;
  Rect rect{static_cast<std::int32_t>(vp.x), static_cast<std::int32_t>(vp.y),
            static_cast<std::int32_t>(vp.x + vp.width), static_cast<std::int32_t>(vp.y + vp.height)};
  if (GetRenderState(RenderState::ScissorTestEnable)) {
    // For example, viewport 0,0,640,480 and scissor 100,50,300,200 give 100,50,300,200. A scissor
    // outside the viewport leaves an empty rect, and nothing is cleared.
    rect.left = std::max(rect.left, mState.scissor.left);
    rect.top = std::max(rect.top, mState.scissor.top);
    rect.right = std::min(rect.right, mState.scissor.right);
    rect.bottom = std::min(rect.bottom, mState.scissor.bottom);
  }
  if (rect.left >= rect.right || rect.top >= rect.bottom) return Result::Ok;
  return BackendClear(flags, rect, argb, z, stencil);
}

// `out` is set only after back-end creation succeeds, so any failure returns with `out` null.
Result Device::CreateVertexBuffer(std::uint32_t length, std::uint32_t usageBits, std::uint32_t fvfBits,
                                  Pool pool, Ref<VertexBuffer>& out) {
  out = nullptr;
  if (Tracing()) TraceCall("CreateVertexBuffer %u usage %u fvf %X pool %d", length, usageBits, fvfBits, static_cast<int>(pool));
  const std::uint32_t allowed = usage::kDynamic | usage::kWriteOnly;
  if (length == 0 || (usageBits & ~allowed) != 0) return Result::InvalidCall;
  // Dynamic buffers may not be managed, and an FVF of 0 leaves the buffer without a declared
  // vertex format.
  if ((usageBits & usage::kDynamic) && pool == Pool::Managed) return Result::InvalidCall;
  if (fvfBits != 0 && !DecodeFvf(fvfBits).valid) return Result::InvalidCall;
  Ref<VertexBuffer> buffer = Ref<VertexBuffer>::Adopt(new VertexBuffer(*this, length, usageBits, fvfBits, pool));
  if (Result result = BackendCreateBuffer(*buffer); result != Result::Ok) return result;
  out = std::move(buffer);
  return Result::Ok;
}

Result Device::CreateIndexBuffer(std::uint32_t length, std::uint32_t usageBits, Format format, Pool pool,
                                 Ref<IndexBuffer>& out) {
  out = nullptr;
  if (Tracing()) TraceCall("CreateIndexBuffer %u usage %u %s pool %d", length, usageBits, FormatName(format), static_cast<int>(pool));
  const std::uint32_t allowed = usage::kDynamic | usage::kWriteOnly;
  if (length == 0 || (usageBits & ~allowed) != 0) return Result::InvalidCall;
  if (format != Format::Index16 && format != Format::Index32) return Result::InvalidCall;
  if ((usageBits & usage::kDynamic) && pool == Pool::Managed) return Result::InvalidCall;
  // If the back end fails, the local `buffer` drops the new object, and its destructor detaches it
  // again.
  Ref<IndexBuffer> buffer = Ref<IndexBuffer>::Adopt(new IndexBuffer(*this, length, usageBits, format, pool));
  if (Result result = BackendCreateBuffer(*buffer); result != Result::Ok) return result;
  out = std::move(buffer);
  return Result::Ok;
}

Result Device::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                             std::uint32_t usageBits, Format format, Pool pool, Ref<Texture>& out) {
  out = nullptr;
  if (Tracing()) TraceCall("CreateTexture %ux%u levels %u usage %u %s pool %d", width, height, levels, usageBits, FormatName(format), static_cast<int>(pool));
  const std::uint32_t allowed = usage::kRenderTarget | usage::kDynamic;
  // Render-target and dynamic may not be combined.
  if ((usageBits & ~allowed) != 0 || usageBits == allowed) return Result::InvalidCall;
  if (width == 0 || height == 0 || width > mCaps.maxTextureWidth || height > mCaps.maxTextureHeight) {
    Log("Device::CreateTexture: the size is 0 or above the maximum");
    return Result::InvalidCall;
  }
  if (format != Format::A8R8G8B8 && format != Format::Dxt1 && format != Format::Dxt3 &&
      format != Format::Dxt5)
    return Result::NotAvailable;
  // DXT sizes must be multiples of 4 because each level is stored in whole 4x4 blocks.
  if (IsDxt(format) && ((width | height) & 3u) != 0) return Result::InvalidCall;
  if (IsDxt(format) && (usageBits & usage::kRenderTarget)) return Result::InvalidCall;
  if ((usageBits & (usage::kRenderTarget | usage::kDynamic)) && pool != Pool::Default)
    return Result::InvalidCall;
  // Counts levels down to 1x1 along the larger side. For example, 256x64 gives 9 levels, from 256
  // down through 1. A request of 0 levels takes the whole chain.
  std::uint32_t chain = 1;
  while ((std::max(width, height) >> chain) != 0) ++chain;
  if (levels == 0) levels = chain;
  if (levels > chain) return Result::InvalidCall;
  Ref<Texture> texture = Ref<Texture>::Adopt(new Texture(*this, width, height, levels, usageBits, format, pool));
  if (Result result = BackendCreateTexture(*texture); result != Result::Ok) return result;
  out = std::move(texture);
  return Result::Ok;
}

Result Device::CreateVertexShader(const ShaderCode& code, Ref<VertexShader>& out) {
  out = nullptr;
  if (Tracing()) TraceCall("CreateVertexShader %s", code.name.c_str());
  // The code's stage must match the kind of shader being created.
  if (code.stage != ShaderStage::Vertex) return Result::InvalidCall;
  Ref<VertexShader> shader = Ref<VertexShader>::Adopt(new VertexShader(*this, code));
  if (Result result = BackendCreateShader(*shader, code); result != Result::Ok) return result;
  out = std::move(shader);
  return Result::Ok;
}

Result Device::CreatePixelShader(const ShaderCode& code, Ref<PixelShader>& out) {
  out = nullptr;
  if (Tracing()) TraceCall("CreatePixelShader %s", code.name.c_str());
  if (code.stage != ShaderStage::Pixel) return Result::InvalidCall;
  Ref<PixelShader> shader = Ref<PixelShader>::Adopt(new PixelShader(*this, code));
  if (Result result = BackendCreateShader(*shader, code); result != Result::Ok) return result;
  out = std::move(shader);
  return Result::Ok;
}

// The back buffer is always available; it is never null while the device lives.
Result Device::GetBackBuffer(Ref<Surface>& out) {
  out = Ref<Surface>(mBackBuffer);
  return Result::Ok;
}

Result Device::SetRenderTarget(std::uint32_t index, Surface* surface) {
  if (Tracing()) TraceCall("SetRenderTarget %u %p", index, static_cast<void*>(surface));
  // Only target 0 is accepted, and the surface must be on this device: the back buffer or a
  // render-target texture's surface.
  if (index != 0 || !surface || surface->mDevice != this) return Result::InvalidCall;
  if (surface->mTexture && !surface->mTexture->IsRenderTarget()) return Result::InvalidCall;
  if (mState.renderTarget != surface) {
    mState.renderTarget = surface;
    mDirty |= kDirtyTarget | kDirtyScissor;
  }
  // Setting a target always resets the viewport to the full target, even when the same target is
  // set again.
  Viewport full{0, 0, TargetWidth(*surface), TargetHeight(*surface), 0, 1};
  if (std::memcmp(&full, &mState.viewport, sizeof full) != 0) {
    mState.viewport = full;
    mDirty |= kDirtyViewport;
  }
  return Result::Ok;
}

Result Device::GetRenderTarget(std::uint32_t index, Ref<Surface>& out) {
  out = nullptr;
  if (index != 0) return Result::InvalidCall;
  out = Ref<Surface>(mState.renderTarget);
  return Result::Ok;
}

// The sums are taken in 64 bits so x+width cannot wrap past the target check. The negated depth
// tests also reject NaN, because any comparison with NaN is false.
Result Device::SetViewport(const Viewport& viewport) {
  if (Tracing())
    TraceCall("SetViewport %u %u %u %u", viewport.x, viewport.y, viewport.width, viewport.height);
  const std::uint64_t right = std::uint64_t{viewport.x} + viewport.width;
  const std::uint64_t bottom = std::uint64_t{viewport.y} + viewport.height;
  if (viewport.width == 0 || viewport.height == 0 || right > TargetWidth(*mState.renderTarget) ||
      bottom > TargetHeight(*mState.renderTarget) || !(viewport.minZ >= 0.0f) ||
      !(viewport.maxZ <= 1.0f) || !(viewport.minZ <= viewport.maxZ))
    return Result::InvalidCall;
  if (std::memcmp(&viewport, &mState.viewport, sizeof viewport) != 0) {
    mState.viewport = viewport;
    mDirty |= kDirtyViewport;
  }
  return Result::Ok;
}

Result Device::SetScissorRect(const Rect& rect) {
  if (Tracing()) TraceCall("SetScissorRect %d %d %d %d", rect.left, rect.top, rect.right, rect.bottom);
  // Empty rects, where left equals right, are allowed; only inverted ones are refused.
  if (rect.left > rect.right || rect.top > rect.bottom) return Result::InvalidCall;
  if (std::memcmp(&rect, &mState.scissor, sizeof rect) != 0) {
    mState.scissor = rect;
    mDirty |= kDirtyScissor;
  }
  return Result::Ok;
}

// Each state's value is checked against its enum range. A changed value raises the state's dirty
// bit, while states without a case store the value with no dirty bit.
Result Device::SetRenderState(RenderState state, std::uint32_t value) {
  if (Tracing()) TraceCall("SetRenderState %s %u", RenderStateName(state), value);
  if (state >= RenderState::Count) return Result::InvalidCall;
  bool valid = true;
  std::uint32_t dirty = 0;
  switch (state) {
    case RenderState::ZEnable:
    case RenderState::ZWriteEnable:
      dirty = kDirtyDepth;
      break;
    case RenderState::AlphaBlendEnable:
    case RenderState::SeparateAlphaBlendEnable:
      dirty = kDirtyBlend;
      break;
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
    case RenderState::SrcBlendAlpha:
    case RenderState::DestBlendAlpha:
      valid = value < static_cast<std::uint32_t>(Blend::Count);
      dirty = kDirtyBlend;
      break;
    case RenderState::CullMode:
      valid = value < static_cast<std::uint32_t>(Cull::Count);
      dirty = kDirtyCull;
      break;
    case RenderState::ScissorTestEnable:
      dirty = kDirtyScissor;
      break;
    case RenderState::AmbientMaterialSource:
    case RenderState::SpecularMaterialSource:
      valid = value < static_cast<std::uint32_t>(MaterialSource::Count);
      break;
    default:
      break;
  }
  // Boolean states are limited to 0 and 1 after their case, whatever it set.
  if (IsBoolState(state)) valid = value <= 1;
  if (!valid) return Result::InvalidCall;
  std::uint32_t& slot = mState.render[static_cast<std::size_t>(state)];
  if (slot != value) {
    slot = value;
    mDirty |= dirty;
  }
  return Result::Ok;
}

std::uint32_t Device::GetRenderState(RenderState state) const {
  return state < RenderState::Count ? mState.render[static_cast<std::size_t>(state)] : 0;
}

// Min and mag filters must be real filters, mip filtering may also be None, and anisotropy must be
// at least 1. A change marks both the sampler group and that sampler's own bit.
Result Device::SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) {
  if (Tracing()) TraceCall("SetSamplerState %u %s %u", sampler, SamplerStateName(state), value);
  if (sampler >= kMaxSamplers || state >= SamplerState::Count) return Result::InvalidCall;
  bool valid = true;
  switch (state) {
    case SamplerState::MinFilter:
    case SamplerState::MagFilter:
      valid = value < static_cast<std::uint32_t>(TextureFilter::Count) &&
              value != static_cast<std::uint32_t>(TextureFilter::None);
      break;
    case SamplerState::MipFilter:
      valid = value <= static_cast<std::uint32_t>(TextureFilter::Linear);
      break;
    case SamplerState::AddressU:
    case SamplerState::AddressV:
      valid = value < static_cast<std::uint32_t>(TextureAddress::Count);
      break;
    case SamplerState::MaxAnisotropy:
      valid = value >= 1;
      break;
    case SamplerState::Count:
      break;
  }
  if (!valid) return Result::InvalidCall;
  std::uint32_t& slot = mState.sampler[sampler][static_cast<std::size_t>(state)];
  if (slot != value) {
    slot = value;
    mDirty |= kDirtySamplers;
    mDirtySamplers |= 1u << sampler;
  }
  return Result::Ok;
}

std::uint32_t Device::GetSamplerState(std::uint32_t sampler, SamplerState state) const {
  if (sampler >= kMaxSamplers || state >= SamplerState::Count) return 0;
  return mState.sampler[sampler][static_cast<std::size_t>(state)];
}

Result Device::SetTextureStageState(std::uint32_t stage, TextureStageState state,
                                    std::uint32_t value) {
  if (Tracing()) TraceCall("SetTextureStageState %u %d %u", stage, static_cast<int>(state), value);
  if (stage >= kMaxTextureStages || state >= TextureStageState::Count) return Result::InvalidCall;
  // Op states are checked against the op enum and argument states against the argument enum.
  const bool isOp = state == TextureStageState::ColorOp || state == TextureStageState::AlphaOp;
  const std::uint32_t limit = isOp ? static_cast<std::uint32_t>(TextureOp::Count)
                                   : static_cast<std::uint32_t>(TextureArg::Count);
  if (value >= limit) return Result::InvalidCall;
  mState.stage[stage][static_cast<std::size_t>(state)] = value;
  return Result::Ok;
}

std::uint32_t Device::GetTextureStageState(std::uint32_t stage, TextureStageState state) const {
  if (stage >= kMaxTextureStages || state >= TextureStageState::Count) return 0;
  return mState.stage[stage][static_cast<std::size_t>(state)];
}

// A null texture unbinds the sampler. A texture from another device, or one already detached, is
// refused by the device check.
Result Device::SetTexture(std::uint32_t sampler, Texture* texture) {
  if (Tracing()) TraceCall("SetTexture %u %p", sampler, static_cast<void*>(texture));
  if (sampler >= kMaxSamplers) return Result::InvalidCall;
  if (texture && texture->GetDevice() != this) return Result::InvalidCall;
  if (mState.textures[sampler] != texture) {
    mState.textures[sampler] = texture;
    mDirty |= kDirtyTextures;
    mDirtyTextures |= 1u << sampler;
  }
  return Result::Ok;
}

Texture* Device::GetTexture(std::uint32_t sampler) const {
  return sampler < kMaxSamplers ? mState.textures[sampler] : nullptr;
}

// A nonzero FVF must decode to a valid layout. Zero stores a default layout, and CheckDraw refuses
// to draw without a valid one.
Result Device::SetFVF(std::uint32_t bits) {
  if (Tracing()) TraceCall("SetFVF %X", bits);
  VertexLayout layout;
  if (bits != 0) {
    layout = DecodeFvf(bits);
    if (!layout.valid) return Result::InvalidCall;
  }
  if (mState.fvf != bits) {
    mState.fvf = bits;
    mState.layout = layout;
    mDirty |= kDirtyVertexInput;
  }
  return Result::Ok;
}

// Only stream 0 exists, and any change to buffer, offset or stride dirties the vertex input.
Result Device::SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                               std::uint32_t stride) {
  if (Tracing()) TraceCall("SetStreamSource %u %p %u %u", stream, static_cast<void*>(buffer), offset, stride);
  if (stream != 0 || (buffer && buffer->GetDevice() != this)) return Result::InvalidCall;
  if (mState.stream != buffer || mState.streamOffset != offset || mState.streamStride != stride) {
    mState.stream = buffer;
    mState.streamOffset = offset;
    mState.streamStride = stride;
    mDirty |= kDirtyVertexInput;
  }
  return Result::Ok;
}

Result Device::SetIndices(IndexBuffer* buffer) {
  if (Tracing()) TraceCall("SetIndices %p", static_cast<void*>(buffer));
  if (buffer && buffer->GetDevice() != this) return Result::InvalidCall;
  if (mState.indices != buffer) {
    mState.indices = buffer;
    mDirty |= kDirtyIndices;
  }
  return Result::Ok;
}

// A vertex shader change also dirties the vertex input, like Forget does when one goes away.
Result Device::SetVertexShader(VertexShader* shader) {
  if (Tracing()) TraceCall("SetVertexShader %p", static_cast<void*>(shader));
  if (shader && shader->GetDevice() != this) return Result::InvalidCall;
  if (mState.vertexShader != shader) {
    mState.vertexShader = shader;
    mDirty |= kDirtyShaders | kDirtyVertexInput;
  }
  return Result::Ok;
}

Result Device::SetPixelShader(PixelShader* shader) {
  if (Tracing()) TraceCall("SetPixelShader %p", static_cast<void*>(shader));
  if (shader && shader->GetDevice() != this) return Result::InvalidCall;
  if (mState.pixelShader != shader) {
    mState.pixelShader = shader;
    mDirty |= kDirtyShaders;
  }
  return Result::Ok;
}

// Only registers whose four floats actually change are copied and stamped, and the generation
// rises at most once per call. For example, writing registers 4 and 5 at generation 7 with only 5
// different gives generation 8, and only register 5 is stamped 8.
Result Device::SetConstants(ShaderStage stage, std::uint32_t start, const float* data,
                            std::uint32_t count) {
  const std::uint32_t limit =
      stage == ShaderStage::Vertex ? kVertexConstantRegisters : kPixelConstantRegisters;
  // The range is checked in 64 bits so start+count cannot wrap. A count of 0 is accepted with any
  // data pointer and changes nothing.
  if (std::uint64_t{start} + count > limit || (count > 0 && !data)) return Result::InvalidCall;
  auto* registers = stage == ShaderStage::Vertex ? mVertexConstants.data() : mPixelConstants.data();
  auto* stamps = stage == ShaderStage::Vertex ? mVertexStamps.data() : mPixelStamps.data();
  bool bumped = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::array<float, 4>& reg = registers[start + i];
    if (std::memcmp(reg.data(), data + 4 * i, sizeof reg) == 0) continue;
    if (!bumped) {
      ++mConstantGeneration;
      bumped = true;
    }
    std::memcpy(reg.data(), data + 4 * i, sizeof reg);
    stamps[start + i] = mConstantGeneration;
  }
  return Result::Ok;
}

Result Device::SetVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) {
  if (Tracing()) TraceCall("SetVertexShaderConstantF %u %u", start, count);
  return SetConstants(ShaderStage::Vertex, start, data, count);
}

Result Device::SetPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) {
  if (Tracing()) TraceCall("SetPixelShaderConstantF %u %u", start, count);
  return SetConstants(ShaderStage::Pixel, start, data, count);
}

// Checks the draw against the bound state and fills the call's element count and byte ranges for
// the back end. The checks stop at the first problem, and the reason is logged.
Result Device::CheckDraw(DrawCall& call) {
  const char* problem = nullptr;
  const State& s = mState;
  const std::uint64_t elements = VerticesForPrimitives(call.type, call.primitiveCount);
  if (!mInScene) problem = "outside a scene";
  else if (call.primitiveCount == 0 || call.primitiveCount > mCaps.maxPrimitiveCount || elements == 0)
    problem = "no primitives, or more than the device draws at once";
  else if (!s.vertexShader || !s.pixelShader) problem = "no vertex or pixel shader";
  else if (!s.layout.valid) problem = "no vertex format";
  else if (!s.stream) problem = "no vertex buffer on stream 0";
  else if (s.streamStride < s.layout.size) problem = "the stream's stride is below the vertex size";
  if (problem) {
    Log(std::string("Device: draw refused: ") + problem);
    return Result::InvalidCall;
  }
  call.elementCount = static_cast<std::uint32_t>(elements);
  const std::uint64_t stride = s.streamStride;
  std::uint64_t firstVertex = 0;
  std::uint64_t vertexCount = 0;
  // A plain draw reads `elements` consecutive vertices from `first`.
  if (!call.indexed) {
    firstVertex = call.first;
    vertexCount = elements;
  } else {
    const IndexBuffer* ib = s.indices;
    if (!ib) {
      problem = "no index buffer";
    } else {
      const std::uint64_t size = ib->IndexSize();
      // For indexed draws, `first` counts indices. For example, with 16-bit indices, first=6 and 6
      // elements, the indices occupy bytes 12 to 24 and must fit in the index buffer.
      const std::uint64_t end = (std::uint64_t{call.first} + elements) * size;
      // baseVertex may be negative, so the first vertex actually read is computed signed and must
      // not fall below 0.
      const std::int64_t first = std::int64_t{call.baseVertex} + call.minIndex;
      if (end > ib->Size()) problem = "the indices leave the index buffer";
      else if (call.numVertices == 0 || first < 0) problem = "an empty or negative vertex range";
      else if (std::uint64_t{call.minIndex} + call.numVertices - 1 > mCaps.maxVertexIndex)
        problem = "the vertex range passes the maximum vertex index";
      else {
        call.indexBytesBegin = static_cast<std::uint32_t>(call.first * size);
        call.indexBytesEnd = static_cast<std::uint32_t>(end);
        const std::uint32_t low = call.minIndex;
        const std::uint32_t high = call.minIndex + (call.numVertices - 1);
        const std::uint8_t* bytes = ib->Contents() + call.indexBytesBegin;
        // Every index is read from the CPU copy and must lie in minIndex..minIndex+numVertices-1,
        // so the vertex range checked below covers all vertices that will be read.
        if (size == 2) {
          for (std::uint64_t i = 0; i < elements && !problem; ++i) {
            std::uint16_t index;
            std::memcpy(&index, bytes + 2 * i, 2);
            if (index < low || index > high) problem = "an index leaves the declared vertex range";
          }
        } else {
          for (std::uint64_t i = 0; i < elements && !problem; ++i) {
            std::uint32_t index;
            std::memcpy(&index, bytes + 4 * i, 4);
            if (index < low || index > high) problem = "an index leaves the declared vertex range";
          }
        }
        firstVertex = static_cast<std::uint64_t>(first);
        vertexCount = call.numVertices;
      }
    }
  }
  // vertexCount is at least 1 here, so the last vertex is firstVertex+vertexCount-1. For example,
  // offset 0, stride 32, vertex size 24, first 10 and 3 vertices give bytes 320 to 408.
  if (!problem) {
    const std::uint64_t begin = s.streamOffset + firstVertex * stride;
    const std::uint64_t end = s.streamOffset + (firstVertex + vertexCount - 1) * stride + s.layout.size;
    if (end > s.stream->Size()) {
      problem = "the vertices leave the vertex buffer";
    } else {
      call.vertexBytesBegin = static_cast<std::uint32_t>(begin);
      call.vertexBytesEnd = static_cast<std::uint32_t>(end);
    }
  }
  if (problem) {
    Log(std::string("Device: draw refused: ") + problem);
    return Result::InvalidCall;
  }
  return Result::Ok;
}

Result Device::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                             std::uint32_t primitiveCount) {
  if (Tracing()) TraceCall("DrawPrimitive %s %u %u", PrimitiveName(type), startVertex, primitiveCount);
  // The fields that CheckDraw fills start at zero, and for a plain draw the index-range fields
  // stay zero.
  DrawCall call{type, false, primitiveCount, 0, startVertex, 0, 0, 0, 0, 0, 0, 0};
  if (Result result = CheckDraw(call); result != Result::Ok) return result;
  // While the device is lost, a draw that passes the checks is accepted but not sent.
  if (mLoss != Loss::Ok) return Result::Ok;
  return BackendDraw(call);
}

Result Device::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex,
                                    std::uint32_t minIndex, std::uint32_t numVertices,
                                    std::uint32_t startIndex, std::uint32_t primitiveCount) {
  if (Tracing())
    TraceCall("DrawIndexedPrimitive %s %d %u %u %u %u", PrimitiveName(type), baseVertex, minIndex,
              numVertices, startIndex, primitiveCount);
  DrawCall call{type, true, primitiveCount, 0, startIndex, baseVertex, minIndex, numVertices, 0, 0, 0, 0};
  if (Result result = CheckDraw(call); result != Result::Ok) return result;
  if (mLoss != Loss::Ok) return Result::Ok;
  return BackendDraw(call);
}

// True only for a surface of this device that can be rendered to, and a non-empty rect lying fully
// inside it.
bool Device::ClipToTarget(Surface& surface, const Rect& rect) const {
  if (surface.mDevice != this) return false;
  if (surface.mTexture && !surface.mTexture->IsRenderTarget()) return false;
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         static_cast<std::uint32_t>(rect.right) <= TargetWidth(surface) &&
         static_cast<std::uint32_t>(rect.bottom) <= TargetHeight(surface);
}

// Reads the rect back through the back end into `rows`, after the same checks that WriteSurface
// applies.
Result Device::ReadSurface(Surface* surface, const Rect& rect, std::uint32_t* rows) {
  if (!surface || !rows || !ClipToTarget(*surface, rect)) return Result::InvalidCall;
  return BackendRead(*surface, rect, rows);
}

Result Device::WriteSurface(Surface* surface, const Rect& rect, const std::uint32_t* rows) {
  if (Tracing()) TraceCall("WriteSurface %p %d %d %d %d", static_cast<void*>(surface), rect.left, rect.top, rect.right, rect.bottom);
  if (!surface || !rows || !ClipToTarget(*surface, rect)) return Result::InvalidCall;
  return BackendWrite(*surface, rect, rows);
}

// ---- factory ----------------------------------------------------------------------------

Result Factory::CreateDevice(std::uint32_t adapter, SDL_Window* window, std::uint32_t behaviour,
                             PresentParameters& params, std::unique_ptr<Device>& out) {
  out.reset();
  const std::uint32_t processing =
      behaviour & (create::kHardwareVertexProcessing | create::kSoftwareVertexProcessing);
  const std::uint32_t known = create::kHardwareVertexProcessing |
                              create::kSoftwareVertexProcessing | create::kMultithreaded;
  // Only adapter 0 exists, and exactly one of hardware or software vertex processing must be
  // requested; unknown flags are refused.
  if (adapter != 0 || (behaviour & ~known) != 0 ||
      (processing != create::kHardwareVertexProcessing &&
       processing != create::kSoftwareVertexProcessing))
    return Result::InvalidCall;
  // Each pending forced failure is used up by one creation attempt, which then returns
  // NotAvailable.
  if (mFailCreations > 0) {
    --mFailCreations;
    if (mLog) mLog("Factory::CreateDevice: failing as the test asked");
    return Result::NotAvailable;
  }
  return DoCreateDevice(window, behaviour, params, out);
}

}  // namespace gpu
