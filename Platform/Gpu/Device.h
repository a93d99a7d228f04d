#pragma once
// The graphics device: one interface, implemented over OpenGL 3.3 (GlDevice.h) and in
// memory (NullDevice.h). The device keeps every state, checks every call and decides what
// reaches the back end; the back ends only draw, clear, upload and present.
//
// Conventions: pixel centres lie on integer coordinates; colours are A8R8G8B8 (blue in the
// low byte); row 0 of every target, texture and read-back is its top.
//
// Lifetime: objects are reference counted. Binding an object to the device holds no
// reference; an object that goes away is unbound (a render target falls back to the back
// buffer). Objects that outlive their device stay valid to release, and every other call
// on them fails.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Gpu/Object.h"
#include "Platform/Gpu/Types.h"

struct SDL_Window;

namespace gpu {

class Device;
class Texture;
struct ShaderCode;

// Where the device's log lines go (no trailing newline).
using LogSink = std::function<void(std::string_view line)>;

// State a back end attaches to an object.
struct BackendData {
  virtual ~BackendData() = default;
};

// Any object that belongs to a device.
class Resource : public Object {
 public:
  // Null once the device is gone.
  Device* GetDevice() const { return mDevice; }
  Pool GetPool() const { return mPool; }

  template <class T>
  T* Backend() const {
    return static_cast<T*>(mBackend.get());
  }
  void SetBackend(std::unique_ptr<BackendData> data) { mBackend = std::move(data); }

 protected:
  Resource(Device& device, Pool pool);
  ~Resource() override;
  // Every concrete destructor calls this first, while the object is still whole.
  void Detach();

 private:
  friend class Device;
  Device* mDevice;
  Pool mPool;
  Resource* mPrev = nullptr;
  Resource* mNext = nullptr;
  std::unique_ptr<BackendData> mBackend;
};

// A write-only vertex or index buffer. Its bytes are kept here; the back end receives them
// on Unlock (those written, when the caller says how many), and a draw issued while it is
// locked receives the bytes the draw reads.
class Buffer : public Resource {
 public:
  // Locks the whole buffer. Discard (dynamic buffers only) lets the device drop the old
  // contents. A locked buffer cannot be locked again.
  Result Lock(std::uint32_t flags, void** data);
  Result Unlock() { return Unlock(Size()); }
  // Unlocks after writing bytes [0, written) only: the back end receives just those. The
  // rest keeps what it held, or, after a discard, holds what a discard leaves: anything.
  Result Unlock(std::uint32_t written);
  bool IsLocked() const { return mLocked; }
  bool IsDynamic() const { return (mUsage & usage::kDynamic) != 0; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(mData.size()); }
  std::uint32_t Usage() const { return mUsage; }
  const std::uint8_t* Contents() const { return mData.data(); }

  // For the device and its back ends: the lock's generation (bumped by every lock) and
  // how far the back end has received the bytes of the current lock.
  std::uint64_t LockGeneration() const { return mLockGeneration; }
  bool DiscardedOnLock() const { return mDiscarded; }

 protected:
  Buffer(Device& device, std::uint32_t size, std::uint32_t usage, Pool pool);

 private:
  friend class Device;
  std::vector<std::uint8_t> mData;
  std::uint32_t mUsage;
  bool mLocked = false;
  bool mDiscarded = false;
  std::uint64_t mLockGeneration = 0;
};

class VertexBuffer final : public Buffer {
 public:
  std::uint32_t Fvf() const { return mFvf; }

 private:
  friend class Device;
  VertexBuffer(Device& device, std::uint32_t size, std::uint32_t usage, std::uint32_t fvf,
               Pool pool);
  ~VertexBuffer() override;
  std::uint32_t mFvf;
};

class IndexBuffer final : public Buffer {
 public:
  Format IndexFormat() const { return mFormat; }
  std::uint32_t IndexSize() const { return mFormat == Format::Index32 ? 4 : 2; }

 private:
  friend class Device;
  IndexBuffer(Device& device, std::uint32_t size, std::uint32_t usage, Format format,
              Pool pool);
  ~IndexBuffer() override;
  Format mFormat;
};

// The back buffer, or level 0 of a texture (whose references it shares).
class Surface final : public Object {
 public:
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  std::uint32_t RefCount() const override;

  SurfaceDesc GetDesc() const;
  // Null for the back buffer.
  Texture* GetContainer() const { return mTexture; }
  Device* GetDevice() const { return mDevice; }

 private:
  friend class Device;
  friend class Texture;
  explicit Surface(Device& device);                  // the back buffer
  Surface(Device& device, Texture& texture);         // a texture's level 0
  ~Surface() override = default;
  void OnFinalRelease() override;

  Device* mDevice;
  Texture* mTexture = nullptr;
  std::uint32_t mOwnRefs = 0;  // the back buffer's references
};

class Texture final : public Resource {
 public:
  std::uint32_t Width() const { return mWidth; }
  std::uint32_t Height() const { return mHeight; }
  std::uint32_t LevelCount() const { return mLevels; }
  Format GetFormat() const { return mFormat; }
  std::uint32_t Usage() const { return mUsage; }
  bool IsRenderTarget() const { return (mUsage & usage::kRenderTarget) != 0; }
  bool IsDynamic() const { return (mUsage & usage::kDynamic) != 0; }

  Result GetLevelDesc(std::uint32_t level, SurfaceDesc& out) const;
  Result GetSurfaceLevel(std::uint32_t level, Ref<Surface>& out);
  // Any level; render targets cannot be locked; discard only on dynamic textures. Each level
  // locks on its own and reaches the back end on its unlock.
  Result LockRect(std::uint32_t level, LockedRect& out, std::uint32_t flags);
  Result UnlockRect(std::uint32_t level);
  bool IsLocked() const { return mLockedLevels != 0; }

  // A level as the device keeps it: A8R8G8B8 rows, or DXT blocks row by row of blocks (a
  // level smaller than a block takes one). A texture whose back end holds its pixels (see
  // Device::BackendHoldsPixels) has a level's bytes only while it is locked: null otherwise.
  // Null, 0 and 0 for render targets and levels the texture does not have.
  const std::uint8_t* Contents(std::uint32_t level = 0) const {
    return level < mData.size() && !mData[level].bytes.empty() ? mData[level].bytes.data() : nullptr;
  }
  std::uint32_t Pitch(std::uint32_t level = 0) const { return level < mData.size() ? mData[level].pitch : 0; }
  std::uint32_t DataSize(std::uint32_t level = 0) const { return level < mData.size() ? mData[level].size : 0; }

 private:
  friend class Device;
  Texture(Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
          std::uint32_t usage, Format format, Pool pool);
  ~Texture() override;

  std::uint32_t mWidth;
  std::uint32_t mHeight;
  std::uint32_t mLevels;
  std::uint32_t mUsage;
  Format mFormat;
  std::uint32_t mLockedLevels = 0;  // bit n: level n
  std::uint32_t mWrittenLevels = 0;  // bit n: level n reached the back end
  bool mKeepsBytes = true;           // false: the back end holds the pixels between locks
  struct Level {
    std::uint32_t pitch = 0;
    std::uint32_t size = 0;
    std::vector<std::uint8_t> bytes;  // `size` bytes, or none while the back end holds them
  };
  std::vector<Level> mData;  // one per level; render targets keep none
  Surface mSurface;
};

// A vertex or pixel shader made from compiled code.
class Shader : public Resource {
 public:
  ShaderStage Stage() const { return mStage; }
  const std::string& Name() const { return mName; }

 protected:
  Shader(Device& device, ShaderStage stage, const ShaderCode& code);

 private:
  ShaderStage mStage;
  std::string mName;
};

class VertexShader final : public Shader {
 private:
  friend class Device;
  VertexShader(Device& device, const ShaderCode& code) : Shader(device, ShaderStage::Vertex, code) {}
  ~VertexShader() override;
};

class PixelShader final : public Shader {
 private:
  friend class Device;
  PixelShader(Device& device, const ShaderCode& code) : Shader(device, ShaderStage::Pixel, code) {}
  ~PixelShader() override;
};

// The calls whose results a test may force.
enum class HookedCall { TestCooperativeLevel, Reset, Present, Count };

struct WindowState {
  bool active = true;
  bool minimized = false;
  std::uint32_t width = 0;  // of the drawable area, in pixels
  std::uint32_t height = 0;
};

class Device {
 public:
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  virtual ~Device();

  const Caps& GetCaps() const { return mCaps; }
  const PresentParameters& GetPresentParameters() const { return mPresent; }

  // Lost while a fullscreen window is inactive or minimised; then not-reset until Reset.
  Result TestCooperativeLevel();
  // Refused (InvalidCall) while a default-pool object or a back-buffer reference lives.
  // Every state returns to its default; managed objects keep their contents.
  Result Reset(PresentParameters& params);
  // Shows the back buffer, scaled to the window.
  Result Present();
  // Whether Present waits for the vertical blank: the driver granted the presentation
  // interval One.
  virtual bool PresentsInSync() const { return false; }

  Result BeginScene();
  Result EndScene();
  bool InScene() const { return mInScene; }
  // Clears the viewport, within the scissor rectangle when the scissor test is on.
  Result Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil);

  Result CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                            Pool pool, Ref<VertexBuffer>& out);
  Result CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                           Ref<IndexBuffer>& out);
  // levels 0: the whole chain. Render targets and dynamic textures live in the default pool.
  Result CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                       std::uint32_t usage, Format format, Pool pool, Ref<Texture>& out);
  Result CreateVertexShader(const ShaderCode& code, Ref<VertexShader>& out);
  Result CreatePixelShader(const ShaderCode& code, Ref<PixelShader>& out);

  Result GetBackBuffer(Ref<Surface>& out);
  // Target 0 only. Null is refused; the back buffer is a surface like any other. Resets
  // the viewport to the whole target.
  Result SetRenderTarget(std::uint32_t index, Surface* surface);
  Result GetRenderTarget(std::uint32_t index, Ref<Surface>& out);
  Result SetViewport(const Viewport& viewport);
  const Viewport& GetViewport() const { return mState.viewport; }
  Result SetScissorRect(const Rect& rect);
  const Rect& GetScissorRect() const { return mState.scissor; }

  Result SetRenderState(RenderState state, std::uint32_t value);
  template <class E>
  Result SetRenderState(RenderState state, E value) {
    return SetRenderState(state, static_cast<std::uint32_t>(value));
  }
  std::uint32_t GetRenderState(RenderState state) const;
  Result SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value);
  template <class E>
  Result SetSamplerState(std::uint32_t sampler, SamplerState state, E value) {
    return SetSamplerState(sampler, state, static_cast<std::uint32_t>(value));
  }
  std::uint32_t GetSamplerState(std::uint32_t sampler, SamplerState state) const;
  Result SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value);
  template <class E>
  Result SetTextureStageState(std::uint32_t stage, TextureStageState state, E value) {
    return SetTextureStageState(stage, state, static_cast<std::uint32_t>(value));
  }
  std::uint32_t GetTextureStageState(std::uint32_t stage, TextureStageState state) const;
  Result SetTexture(std::uint32_t sampler, Texture* texture);
  Texture* GetTexture(std::uint32_t sampler) const;

  Result SetFVF(std::uint32_t bits);
  std::uint32_t GetFVF() const { return mState.fvf; }
  // Stream 0 only; offset and stride in bytes.
  Result SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                         std::uint32_t stride);
  Result SetIndices(IndexBuffer* buffer);
  Result SetVertexShader(VertexShader* shader);
  Result SetPixelShader(PixelShader* shader);
  Result SetVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count);
  Result SetPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count);
  const float* GetShaderConstant(ShaderStage stage, std::uint32_t reg) const;

  // A draw must lie inside the bound buffers and, indexed, every index inside
  // [minIndex, minIndex + numVertices); otherwise it is an invalid call.
  Result DrawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                       std::uint32_t primitiveCount);
  Result DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex,
                              std::uint32_t minIndex, std::uint32_t numVertices,
                              std::uint32_t startIndex, std::uint32_t primitiveCount);

  // A rectangle of a surface as A8R8G8B8 rows, top row first.
  Result ReadSurface(Surface* surface, const Rect& rect, std::uint32_t* rows);
  Result WriteSurface(Surface* surface, const Rect& rect, const std::uint32_t* rows);

  // Test hook: while set, the call returns this result and does nothing else.
  void ForceResult(HookedCall call, std::optional<Result> result);

  // For the back ends and tests: live default-pool objects and back-buffer references.
  std::uint32_t DefaultPoolObjects() const { return mDefaultPoolObjects; }
  std::uint32_t LiveObjects() const { return mLiveObjects; }

 protected:
  Device(SDL_Window* window, std::uint32_t behaviour, const PresentParameters& params,
         LogSink log);

  enum class Loss { Ok, Lost, NotReset };

  struct State {
    Surface* renderTarget = nullptr;  // never null after creation
    Viewport viewport;
    Rect scissor;
    std::array<std::uint32_t, static_cast<std::size_t>(RenderState::Count)> render{};
    std::array<std::array<std::uint32_t, static_cast<std::size_t>(SamplerState::Count)>,
               kMaxSamplers>
        sampler{};
    std::array<std::array<std::uint32_t, static_cast<std::size_t>(TextureStageState::Count)>,
               kMaxTextureStages>
        stage{};
    std::array<Texture*, kMaxSamplers> textures{};
    std::uint32_t fvf = 0;
    VertexLayout layout;
    VertexBuffer* stream = nullptr;
    std::uint32_t streamOffset = 0;
    std::uint32_t streamStride = 0;
    IndexBuffer* indices = nullptr;
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
  };

  // What changed since the back end last looked (it clears what it has applied).
  enum Dirty : std::uint32_t {
    kDirtyTarget = 1u << 0,
    kDirtyViewport = 1u << 1,
    kDirtyScissor = 1u << 2,
    kDirtyBlend = 1u << 3,
    kDirtyDepth = 1u << 4,
    kDirtyCull = 1u << 5,
    kDirtyShaders = 1u << 6,
    kDirtyTextures = 1u << 7,
    kDirtySamplers = 1u << 8,
    kDirtyVertexInput = 1u << 9,
    kDirtyIndices = 1u << 10,
    kDirtyAll = (1u << 11) - 1,
  };

  struct DrawCall {
    PrimitiveType type;
    bool indexed;
    std::uint32_t primitiveCount;
    std::uint32_t elementCount;  // vertices or indices read
    std::uint32_t first;         // first vertex, or first index
    std::int32_t baseVertex;
    std::uint32_t minIndex;      // indexed: the declared vertex range
    std::uint32_t numVertices;
    // Byte ranges of the bound buffers that the draw reads.
    std::uint32_t vertexBytesBegin;
    std::uint32_t vertexBytesEnd;
    std::uint32_t indexBytesBegin;
    std::uint32_t indexBytesEnd;
  };

  // Sets up what the back end needs, completes the present parameters and sets the default
  // state; called by the factory after construction.
  virtual Result Initialize(PresentParameters& params) = 0;

  // Back-end work. Objects reach these only after every check has passed.
  virtual Result BackendCreateBuffer(Buffer& buffer) = 0;
  // On Unlock: bytes [0, written) are new.
  virtual Result BackendUploadBuffer(Buffer& buffer, std::uint32_t written) = 0;
  virtual Result BackendCreateTexture(Texture& texture) = 0;
  virtual Result BackendUploadTexture(Texture& texture, std::uint32_t level) = 0;  // on UnlockRect
  // Whether the back end holds the pixels of lockable textures of `format` and gives them back
  // through BackendReadTexture: such a texture keeps no copy of its own between locks, and a
  // texture created has its storage specified without contents.
  virtual bool BackendHoldsPixels(Format /*format*/) const { return false; }
  // A level's bytes as DataSize and Pitch lay them out; only where BackendHoldsPixels.
  virtual Result BackendReadTexture(Texture& /*texture*/, std::uint32_t /*level*/, std::uint8_t* /*out*/) {
    return Result::InvalidCall;
  }
  virtual Result BackendCreateShader(Shader& shader, const ShaderCode& code) = 0;
  virtual void BackendRelease(Resource& resource) = 0;  // the object goes away
  // rect: the part of the target to clear, already within viewport and scissor.
  virtual Result BackendClear(std::uint32_t flags, const Rect& rect, std::uint32_t argb,
                              float z, std::uint32_t stencil) = 0;
  virtual Result BackendDraw(const DrawCall& call) = 0;
  virtual Result BackendPresent() = 0;
  // The back buffer for new present parameters (already checked and completed).
  virtual Result BackendReset(const PresentParameters& params) = 0;
  virtual Result BackendRead(Surface& surface, const Rect& rect, std::uint32_t* rows) = 0;
  virtual Result BackendWrite(Surface& surface, const Rect& rect, const std::uint32_t* rows) = 0;
  virtual WindowState QueryWindow() const = 0;

  // Logs one line when the device traces its calls (the null device's call log).
  virtual void Trace(std::string_view /*line*/) {}
  bool Tracing() const { return mTracing; }
  void SetTracing(bool on) { mTracing = on; }

  void Log(std::string_view line) const;
  // The back end's destructor calls this first: every live object gives up its back-end
  // part while the back end can still release it.
  void ReleaseBackendObjects();
  // Completes and checks present parameters; false: invalid.
  bool CompletePresentParameters(PresentParameters& params, std::uint32_t windowWidth,
                                 std::uint32_t windowHeight, Format desktop) const;
  void SetDefaultState();
  void SetCaps(const Caps& caps) { mCaps = caps; }
  void SetPresentParameters(const PresentParameters& params) { mPresent = params; }
  // The back-buffer surface (never null); its size is that of the present parameters.
  Surface& BackBuffer() { return *mBackBuffer; }
  std::uint32_t TargetWidth(const Surface& surface) const;
  std::uint32_t TargetHeight(const Surface& surface) const;

  const State& CurrentState() const { return mState; }
  std::uint32_t TakeDirty() { return std::exchange(mDirty, 0u); }
  std::uint32_t TakeDirtySamplers() { return std::exchange(mDirtySamplers, 0u); }
  std::uint32_t TakeDirtyTextures() { return std::exchange(mDirtyTextures, 0u); }
  // Constant registers: values, and the generation at which each last changed.
  const std::array<float, 4>* Constants(ShaderStage stage) const;
  const std::uint64_t* ConstantStamps(ShaderStage stage) const;
  std::uint64_t ConstantGeneration() const { return mConstantGeneration; }
  SDL_Window* Window() const { return mWindow; }
  Loss LossState() const { return mLoss; }

 private:
  friend class Resource;
  friend class Buffer;
  friend class Texture;
  friend class Surface;
  friend class Factory;

  void Link(Resource& resource);
  void Unlink(Resource& resource);
  void Forget(Resource& resource);
  void OnBufferUnlocked(Buffer& buffer, std::uint32_t written, Result& result);
  Result UpdateLoss();
  Result CheckDraw(DrawCall& call);
  bool CanPresent(const PresentParameters& params) const;
  Result SetConstants(ShaderStage stage, std::uint32_t start, const float* data,
                      std::uint32_t count);
  bool ClipToTarget(Surface& surface, const Rect& rect) const;
  void TraceCall(const char* format, ...) __attribute__((format(printf, 2, 3)));

  SDL_Window* mWindow;
  std::uint32_t mBehaviour;
  PresentParameters mPresent;
  LogSink mLog;
  Caps mCaps;
  State mState;
  std::uint32_t mDirty = kDirtyAll;
  std::uint32_t mDirtySamplers = ~0u;
  std::uint32_t mDirtyTextures = ~0u;
  Loss mLoss = Loss::Ok;
  bool mInScene = false;
  bool mTracing = false;
  std::array<std::optional<Result>, static_cast<std::size_t>(HookedCall::Count)> mForced{};
  std::array<std::array<float, 4>, kVertexConstantRegisters> mVertexConstants{};
  std::array<std::array<float, 4>, kPixelConstantRegisters> mPixelConstants{};
  std::array<std::uint64_t, kVertexConstantRegisters> mVertexStamps{};
  std::array<std::uint64_t, kPixelConstantRegisters> mPixelStamps{};
  std::uint64_t mConstantGeneration = 1;
  Resource* mResources = nullptr;  // every live object, newest first
  std::uint32_t mLiveObjects = 0;
  std::uint32_t mDefaultPoolObjects = 0;
  Surface* mBackBuffer = nullptr;  // owned unless references outlive the device
  // The bytes of the last texture level handed back to the back end, kept for the next lock:
  // textures are made one after another, and fresh memory costs a page fault per page.
  std::vector<std::uint8_t> mSpareLevel;
};

// Creates devices: one adapter (0), whose display mode is the desktop's.
class Factory {
 public:
  virtual ~Factory() = default;

  virtual Result GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out) = 0;
  // Whether textures of `check` (with `usage`) can be made on a display of `adapterFormat`.
  virtual Result CheckDeviceFormat(std::uint32_t adapter, Format adapterFormat,
                                   std::uint32_t usage, Format check) = 0;
  // One of hardware and software vertex processing must be asked for. The parameters are
  // completed (sizes and format of a windowed back buffer) on success.
  Result CreateDevice(std::uint32_t adapter, SDL_Window* window, std::uint32_t behaviour,
                      PresentParameters& params, std::unique_ptr<Device>& out);

  // Test hook: the next `count` device creations fail with NotAvailable.
  void FailNextDeviceCreations(std::uint32_t count) { mFailCreations = count; }
  void SetLogSink(LogSink sink) { mLog = std::move(sink); }

 protected:
  virtual Result DoCreateDevice(SDL_Window* window, std::uint32_t behaviour,
                                PresentParameters& params, std::unique_ptr<Device>& out) = 0;
  static Result InitializeDevice(Device& device, PresentParameters& params) {
    return device.Initialize(params);
  }
  const LogSink& Log() const { return mLog; }

 private:
  std::uint32_t mFailCreations = 0;
  LogSink mLog;
};

}  // namespace gpu
