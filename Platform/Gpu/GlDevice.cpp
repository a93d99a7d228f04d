/*
 * Implements an OpenGL 3.3 core device over an SDL window. GlDeviceImpl overrides the device's
 * backend hooks and records every GL value it sets in a Mirror, so a repeated value costs no call.
 * Dirty state taken from the device is applied lazily at each draw. Frames go straight into the
 * window's framebuffer when it matches the back buffer's size and formats and clip control can
 * flip its rows; otherwise they go into an offscreen framebuffer that is blitted, flipped, onto
 * the window at present. One program is linked per vertex and pixel shader pair on first use and
 * kept, and GlFactory creates devices and reports the formats they take.
 */
#include "Platform/Gpu/GlDevice.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Gpu/Dxt.h"
#include "Platform/Gpu/ShaderCompiler.h"
#include "Platform/Window/Window.h"

namespace gpu {

namespace {

// Texture units 0..15 are the samplers; this one is for creation and uploads.
constexpr GLuint kWorkUnit = kMaxSamplers;

struct GlBuffer : BackendData {
  GLuint name = 0;
  GLenum usage = GL_STATIC_DRAW;
  // Equals the current LockGeneration once the store has been orphaned during that lock.
  // UploadRange orphans at most once per generation, and an unlock after such a draw orphans again
  // so those draws keep their store.
  std::uint64_t orphanedLock = 0;  // the lock generation whose discard has reached GL
};

struct GlTexture : BackendData {
  GLuint name = 0;
  GLuint fbo = 0;  // render targets
  // Set once GL has storage for every level; later uploads then use the Sub calls, which keep that
  // storage.
  bool specified = false;
  // Fixed at creation: a driver without S3TC, or ForceCpuDxtUpload switched on, gets DXT levels as
  // RGBA8.
  bool cpuDecoded = false;  // DXT blocks decoded here into A8R8G8B8
};

struct GlShader : BackendData {
  GLuint name = 0;
  std::vector<ConstantInfo> constants;
  std::string output;
};

// One linked GL program per vertex and pixel shader pair, kept in mPrograms. A pair that failed to
// link stays cached with failed set.
struct Program {
  struct Uniform {
    GLint location;
    ConstantType type;
    ShaderStage stage;
    std::uint32_t reg;
    std::uint32_t count;
    std::uint64_t uploaded;  // constant generation last sent
  };
  const Shader* vertex = nullptr;
  const Shader* pixel = nullptr;
  GLuint name = 0;
  bool failed = false;
  GLint offsetLocation = -1;
  // The value last sent to gpu_PixelOffset in this program.
  float offset[2] = {0.0f, 0.0f};
  std::vector<Uniform> uniforms;
  // The ConstantGeneration at this program's last SyncUniforms; when the two are equal, no
  // constant has changed since.
  std::uint64_t seenGeneration = 0;
};

// What GL has been told, so that a repeated value makes no call.
struct Mirror {
  // ~0u and -1 mean unknown, so the first request of any value makes the call. An entry naming an
  // object that gets deleted is reset to unknown, as GL may give that name to a new object.
  GLuint drawFbo = ~0u;
  GLuint readFbo = ~0u;
  GLuint program = ~0u;
  GLuint activeUnit = ~0u;
  // One entry per sampler unit, plus the work unit.
  std::array<GLuint, kMaxSamplers + 1> unitTexture;
  int blend = -1;
  GLenum blendFunc[4] = {0, 0, 0, 0};
  int scissor = -1;
  GLint scissorBox[4] = {-1, -1, -1, -1};
  int depthTest = -1;
  int depthMask = -1;
  int cull = -1;
  GLenum frontFace = 0;
  int clipOrigin = 0;  // 1: the window's rows from the top
  GLint viewport[4] = {-1, -1, -1, -1};
  float depthRange[2] = {-1.0f, -1.0f};
  GLuint arrayBuffer = ~0u;
  GLuint elementBuffer = ~0u;
  // The vertex attributes as last set up.
  GLuint attribBuffer = ~0u;
  std::uint32_t attribFvf = ~0u;
  std::uint32_t attribStride = ~0u;
  std::uint32_t attribOffset = ~0u;
  std::uint32_t enabledAttribs = 0;
  struct Sampler {
    GLint min = -1, mag = -1, wrapS = -1, wrapT = -1;
    float anisotropy = -1.0f;
  };
  std::array<Sampler, kMaxSamplers> samplers;
  // Has no meaning until clearColorSet is true; code that calls glClearColor directly clears that
  // flag.
  std::uint32_t clearColor = 0x12345678u;
  bool clearColorSet = false;
  Mirror() { unitTexture.fill(~0u); }
};

// Any value outside the four factors falls back to GL_ONE.
GLenum GlBlend(std::uint32_t value) {
  switch (static_cast<Blend>(value)) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::Count: break;
  }
  return GL_ONE;
}

GLenum GlPrimitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

// Returns 0 for anything but the three DXT formats; it is only called for DXT textures.
GLenum GlCompressedFormat(Format format) {
  switch (format) {
    case Format::Dxt1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case Format::Dxt3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case Format::Dxt5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    default: return 0;
  }
}

class GlDeviceImpl final : public GlDevice {
 public:
  GlDeviceImpl(SDL_Window* window, std::uint32_t behaviour, const PresentParameters& params,
               LogSink log)
      : GlDevice(window, behaviour, params, std::move(log)) {}

  ~GlDeviceImpl() override {
    // Without a context, Initialize failed before making one, so no GL object exists.
    if (!mContext) return;
    // A window destroyed first took the surface along: the context's objects then end
    // with the context, and nothing may touch the window.
    mGlAvailable = SDL_GetWindowFromID(mWindowId) == Window() &&
                   SDL_GL_MakeCurrent(Window(), mContext) == 0;
    // Runs with mGlAvailable already decided, and BackendRelease checks it before any GL call.
    ReleaseBackendObjects();
    if (mGlAvailable) {
      for (auto& program : mPrograms) glDeleteProgram(program->name);
      DeleteBackBuffer();
      if (mVao) glDeleteVertexArrays(1, &mVao);
      glDeleteSamplers(kMaxSamplers, mSamplers.data());
    }
    mPrograms.clear();
    // The context goes last, after every GL deletion above.
    SDL_GL_DeleteContext(mContext);
  }

  const GlStats& Stats() const override { return mStats; }
  bool HasS3tc() const override { return mS3tc; }
  bool PresentsInSync() const override { return mInSync; }
  void ForceCpuDxtUpload(bool on) override { mForceCpuDxt = on; }

 protected:
  Result Initialize(PresentParameters& params) override;
  Result BackendCreateBuffer(Buffer& buffer) override;
  Result BackendUploadBuffer(Buffer& buffer, std::uint32_t written) override;
  Result BackendCreateTexture(Texture& texture) override;
  Result BackendUploadTexture(Texture& texture, std::uint32_t level) override;
  // GL keeps what it was given; compressed levels stay with the texture, as they may be
  // decoded on the way in.
  bool BackendHoldsPixels(Format format) const override { return !IsDxt(format); }
  Result BackendReadTexture(Texture& texture, std::uint32_t level, std::uint8_t* out) override;
  Result BackendCreateShader(Shader& shader, const ShaderCode& code) override;
  void BackendRelease(Resource& resource) override;
  Result BackendClear(std::uint32_t flags, const Rect& rect, std::uint32_t argb, float z,
                      std::uint32_t stencil) override;
  Result BackendDraw(const DrawCall& call) override;
  Result BackendPresent() override;
  Result BackendReset(const PresentParameters& params) override;
  Result BackendRead(Surface& surface, const Rect& rect, std::uint32_t* rows) override;
  Result BackendWrite(Surface& surface, const Rect& rect, const std::uint32_t* rows) override;
  WindowState QueryWindow() const override;

 private:
  // Takes every pending GL error; the first decides the result and is logged.
  Result CheckGl(const char* what);
  // After a call of the frame: checked at once while each call is checked, else left for
  // Present to find (a query of GL's error waits for a driver that runs on its own thread).
  Result CheckCall(const char* what) { return mCheckEachCall ? CheckGl(what) : Result::Ok; }
  // Several devices may live at once: each call works on its own context.
  void EnsureCurrent() {
    if (SDL_GL_GetCurrentContext() != mContext) SDL_GL_MakeCurrent(Window(), mContext);
  }
  Result CreateBackBuffer(const PresentParameters& params);
  void DeleteBackBuffer();
  // The offscreen back buffer, made when first needed, cleared to opaque black.
  Result CreateOffscreen();
  void DeleteOffscreen();
  // Whether the back buffer can be the window's own: it has the back buffer's size, and
  // what the back buffer must hold.
  bool WindowCanHoldBackBuffer(const WindowState& window) const;
  // Chooses the back buffer of the frames to come; false when it cannot be made.
  Result ChooseBackBuffer(const WindowState& window);
  // Whether drawing goes to the window's framebuffer, whose rows GL counts upwards.
  bool RowsRunUp(const Surface& surface) const { return mDirect && !surface.GetContainer(); }
  // The GL y of rows [y, y + h) of a target.
  GLint GlY(const Surface& surface, GLint y, GLint h) const {
    return RowsRunUp(surface) ? static_cast<GLint>(mBackHeight) - y - h : y;
  }
  void RequestSwapInterval(const PresentParameters& params);
  GLuint TargetFbo(const Surface& surface) const;
  GLuint SurfaceTexture(const Surface& surface) const;

  // State, each changed only when it differs from what GL has.
  void BindDrawFbo(GLuint fbo);
  void BindReadFbo(GLuint fbo);
  void UseProgram(GLuint program);
  void BindTexture(GLuint unit, GLuint texture);
  // Binds `texture` on the work unit and makes that unit active, for the calls that act on
  // "the bound texture": a texture already there must not leave another unit active.
  void BindWorkTexture(GLuint texture);
  void ActivateUnit(GLuint unit);
  void BindArrayBuffer(GLuint buffer);
  void SetScissor(bool on, GLint x, GLint y, GLint w, GLint h);
  void SetDepthMask(bool on);
  void SyncState(std::uint32_t dirty);
  Result SyncProgram();
  void SyncUniforms(Program& program);
  void SyncVertexInput();
  void SyncSamplers(std::uint32_t mask);
  Result UploadRange(Buffer& buffer, std::uint32_t begin, std::uint32_t end);
  Program* FindProgram(const Shader* vertex, const Shader* pixel);
  Result LinkProgram(Program& program);
  void ForgetProgramsOf(const Shader& shader);

  SDL_GLContext mContext = nullptr;
  // Compared with the window SDL finds under this id, to tell whether the window still exists.
  Uint32 mWindowId = 0;
  bool mGlAvailable = true;  // false only while ending after the window went
  bool mCheckEachCall = false;
  // The back buffer is the window's own framebuffer (its size is the back buffer's); else
  // the offscreen one, scaled onto the window at present.
  bool mDirect = false;
  bool mWindowDepthStencil = false;  // the window's framebuffer has 24 depth and 8 stencil bits
  bool mWindowAlpha = false;         // and 8 alpha bits
  bool mClipControl = false;         // GL can count window rows from the top
  mutable bool mHadFocus = false;  // the window had the input focus once
  GLuint mVao = 0;
  // One sampler object per sampler unit, bound once in Initialize; filtering and wrapping are set
  // on these, never on textures.
  std::array<GLuint, kMaxSamplers> mSamplers{};
  GLuint mBackColor = 0;
  GLuint mBackDepth = 0;  // the offscreen back buffer's and the render targets' depth-stencil
  GLuint mBackFbo = 0;
  std::uint32_t mBackWidth = 0;
  std::uint32_t mBackHeight = 0;
  bool mBackAlpha = false;       // A8R8G8B8
  bool mBackWantsDepth = false;  // an automatic depth-stencil
  bool mS3tc = false;
  bool mInSync = false;  // the driver granted a swap interval of 1
  bool mAnisotropy = false;
  float mMaxAnisotropy = 1.0f;
  bool mForceCpuDxt = false;
  std::uint32_t mPending = 0;  // dirty state not yet applied to GL
  // Bit i means sampler i's states still wait for SyncSamplers.
  std::uint32_t mPendingSamplers = 0;
  // Bit i means unit i's texture still waits to be bound.
  std::uint32_t mPendingTextures = 0;
  // The program chosen by the last successful SyncProgram, on which SyncUniforms works;
  // ForgetProgramsOf resets it.
  Program* mProgram = nullptr;
  // Owns every linked program; the Program pointers handed out stay valid until ForgetProgramsOf
  // erases them.
  std::vector<std::unique_ptr<Program>> mPrograms;
  std::vector<std::uint32_t> mScratch;  // DXT decoded on the CPU
  Mirror mMirror;
  GlStats mStats;
};

// ---- set-up -----------------------------------------------------------------------------

Result GlDeviceImpl::CheckGl(const char* what) {
  GLenum first = GL_NO_ERROR;
  // GL can hold several error flags at once; looping until GL_NO_ERROR empties them all, so a
  // later check does not report this call's errors.
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
    if (first == GL_NO_ERROR) first = error;
  }
  if (first == GL_NO_ERROR) return Result::Ok;
  char line[128];
  std::snprintf(line, sizeof line, "GL error 0x%04X in %s", first, what);
  Log(line);
  // Out of memory maps to OutOfVideoMemory, and any other error to DriverInternalError.
  return first == GL_OUT_OF_MEMORY ? Result::OutOfVideoMemory : Result::DriverInternalError;
}

Result GlDeviceImpl::Initialize(PresentParameters& params) {
  if (!Window()) return Result::InvalidCall;
  // A 3.3 core context is asked for; a driver may give a higher version, which the check below
  // accepts.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  mContext = SDL_GL_CreateContext(Window());
  if (!mContext) {
    Log(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
    return Result::NotAvailable;
  }
  mWindowId = SDL_GetWindowID(Window());
  // epoxy_gl_version reports ten times the major version plus the minor, so 33 means 3.3.
  if (SDL_GL_MakeCurrent(Window(), mContext) != 0 || epoxy_gl_version() < 33) {
    Log("the OpenGL context is below 3.3");
    return Result::NotAvailable;
  }
  // Each call's errors are checked in debug builds and wherever the environment asks (the
  // tests do); elsewhere once a frame.
#ifdef NDEBUG
  mCheckEachCall = std::getenv("TD_GL_CHECK_EACH_CALL") != nullptr;
#else
  mCheckEachCall = true;
#endif
  mS3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  mClipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  mAnisotropy = epoxy_gl_version() >= 46 ||
                epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  if (mAnisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &mMaxAnisotropy);

  Caps caps;
  caps.maxPrimitiveCount = 0xFFFFFF;
  // A negative answer becomes 0.
  caps.maxTextureWidth = caps.maxTextureHeight = static_cast<std::uint32_t>(std::max(maxTexture, 0));
  caps.maxVertexIndex = 0xFFFFFF;
  caps.maxTextureBlendStages = kMaxTextureStages;
  caps.vertexShaderVersion = ShaderVersion(2, 0);
  caps.pixelShaderVersion = ShaderVersion(2, 0);
  // The driver's maximum is truncated to an integer, so 16.0 gives 16; without anisotropic
  // filtering the value is 1.
  caps.maxAnisotropy = mAnisotropy ? static_cast<std::uint32_t>(mMaxAnisotropy) : 1;
  caps.scissorTest = true;
  caps.anisotropicMinFilter = caps.anisotropicMagFilter = mAnisotropy;
  SetCaps(caps);

  WindowState window = QueryWindow();
  if (!CompletePresentParameters(params, window.width, window.height, Format::X8R8G8B8)) {
    Log("CreateDevice: invalid present parameters");
    return Result::InvalidCall;
  }
  SetPresentParameters(params);

  glGenVertexArrays(1, &mVao);
  glBindVertexArray(mVao);
  glGenSamplers(kMaxSamplers, mSamplers.data());
  // Each sampler unit keeps its sampler object for the device's whole life.
  for (GLuint unit = 0; unit < kMaxSamplers; ++unit) glBindSampler(unit, mSamplers[unit]);
  glDisable(GL_DITHER);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  // Rows here are made of 4-byte pixels, so every row meets an alignment of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  if (Result result = CheckGl("device set-up"); result != Result::Ok) return result;
  {
    // What the window's own framebuffer holds; a window GL cannot tell about (one without a
    // back buffer) is never drawn into directly.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    mMirror.drawFbo = mMirror.readFbo = 0;
    // A buffer the window lacks has no size to ask for: GL answers that query with an error.
    const auto bits = [](GLenum attachment, GLenum size) {
      GLint type = GL_NONE, value = 0;
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
      if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &value);
      return value;
    };
    const GLint depth = bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    const GLint stencil = bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
    const GLint alpha = bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE);
    bool answered = true;
    while (glGetError() != GL_NO_ERROR) answered = false;
    // Without clip control WindowCanHoldBackBuffer is always false, so the window only ever
    // receives the present blit.
    mClipControl = mClipControl && answered;
    mWindowDepthStencil = depth >= 24 && stencil >= 8;
    mWindowAlpha = alpha >= 8;
  }
  if (Result result = CreateBackBuffer(params); result != Result::Ok) return result;
  RequestSwapInterval(params);
  SetDefaultState();
  return Result::Ok;
}

void GlDeviceImpl::RequestSwapInterval(const PresentParameters& params) {
  // Immediate asks for no wait and every other interval for one vertical blank; mInSync is true
  // only when 1 was asked for and granted.
  const int interval = params.presentationInterval == PresentInterval::Immediate ? 0 : 1;
  const bool granted = SDL_GL_SetSwapInterval(interval) == 0;
  if (!granted) Log(std::string("the swap interval was refused: ") + SDL_GetError());
  mInSync = granted && interval == 1;
}

WindowState GlDeviceImpl::QueryWindow() const {
  WindowState state;
  const Uint32 flags = SDL_GetWindowFlags(Window());
  // A window is inactive once the desktop took its focus away. A new one counts as active
  // until then: the focus comes a moment after it is shown, and never without a window
  // manager, where waiting for it would keep a fullscreen game from drawing at all.
  const bool focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  // mHadFocus is mutable so this const query can record the first focus. Before any focus the
  // window counts as active; after it gains focus and loses it, it counts as inactive.
  mHadFocus = mHadFocus || focused;
  state.active = focused || !mHadFocus;
  state.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
  // The window system's word: SDL's own size may be a fullscreen switch the desktop refused.
  std::int32_t w = 0, h = 0;
  (void)platform::SdlDrawableSize(Window(), w, h);
  // Negative drawable sizes become 0.
  state.width = static_cast<std::uint32_t>(std::max(w, 0));
  state.height = static_cast<std::uint32_t>(std::max(h, 0));
  return state;
}

Result GlDeviceImpl::CreateBackBuffer(const PresentParameters& params) {
  mBackWidth = params.backBufferWidth;
  mBackHeight = params.backBufferHeight;
  mBackAlpha = params.backBufferFormat == Format::A8R8G8B8;
  mBackWantsDepth = params.enableAutoDepthStencil;
  // glClear obeys the scissor box and the depth mask, so both are opened before the clears below.
  SetScissor(false, 0, 0, 0, 0);
  glClearDepth(1.0);
  glClearStencil(0);
  SetDepthMask(true);
  if (mBackWantsDepth) {
    // The depth-stencil is always a renderbuffer. It is shared by the offscreen back buffer and by
    // render targets no larger than the back buffer.
    glGenRenderbuffers(1, &mBackDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mBackDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(mBackWidth),
                          static_cast<GLsizei>(mBackHeight));
    // Cleared as the back buffer's is, for the render targets it serves.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mBackDepth);
    // There is no colour attachment; a draw buffer of GL_NONE keeps a framebuffer with only
    // depth-stencil complete.
    glDrawBuffer(GL_NONE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The temporary framebuffer is deleted just below, so the mirror records 0 rather than its
    // name.
    mMirror.drawFbo = 0;
    glDeleteFramebuffers(1, &fbo);
  }
  // Starting from false makes ChooseBackBuffer either build the offscreen framebuffer or switch to
  // the window, since no offscreen one exists at this point.
  mDirect = false;
  if (Result result = ChooseBackBuffer(QueryWindow()); result != Result::Ok) return result;
  // The offscreen buffer clears itself in CreateOffscreen. The window's framebuffer is cleared
  // here to opaque black, with depth and stencil when the device wants them.
  if (mDirect) {
    BindDrawFbo(0);
    glClearColor(0, 0, 0, 1);
    // glClearColor was called without the mirror, so the next BackendClear sets its colour again.
    mMirror.clearColorSet = false;
    glClear(GL_COLOR_BUFFER_BIT | (mBackWantsDepth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0u));
  }
  return CheckGl("back buffer");
}

Result GlDeviceImpl::CreateOffscreen() {
  const auto w = static_cast<GLsizei>(mBackWidth), h = static_cast<GLsizei>(mBackHeight);
  glGenTextures(1, &mBackColor);
  BindWorkTexture(mBackColor);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Without alpha, a read or a blend sees alpha 1, as with an X8R8G8B8 back buffer.
  glTexImage2D(GL_TEXTURE_2D, 0, mBackAlpha ? GL_RGBA8 : GL_RGB8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &mBackFbo);
  BindDrawFbo(mBackFbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mBackColor, 0);
  // The depth renderbuffer has the back buffer's size, as CreateBackBuffer made it.
  if (mBackDepth)
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mBackDepth);
  if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log("the back buffer is not a complete framebuffer");
    // Takes the errors the failed set-up left, so no later call reports them; the result stays
    // DriverInternalError.
    CheckGl("back buffer");
    return Result::DriverInternalError;
  }
  SetScissor(false, 0, 0, 0, 0);
  glClearColor(0, 0, 0, 1);
  mMirror.clearColorSet = false;
  glClear(GL_COLOR_BUFFER_BIT);
  // The framebuffer that stands for the back buffer changed, so the next draw rebinds its target
  // and recomputes viewport, scissor and clip origin.
  mPending |= kDirtyTarget;
  return CheckGl("back buffer");
}

bool GlDeviceImpl::WindowCanHoldBackBuffer(const WindowState& window) const {
  // An 800 × 600 back buffer with a depth-stencil fits an 800 × 600 window only with clip control
  // and 24 depth and 8 stencil bits in the window; with a 1024 × 768 window it goes offscreen.
  return mClipControl && window.width == mBackWidth && window.height == mBackHeight &&
         (!mBackWantsDepth || mWindowDepthStencil) && (!mBackAlpha || mWindowAlpha);
}

Result GlDeviceImpl::ChooseBackBuffer(const WindowState& window) {
  const bool direct = WindowCanHoldBackBuffer(window);
  // Nothing changes when the mode stays the same and an offscreen back buffer exists wherever one
  // is needed.
  if (direct == mDirect && (direct || mBackFbo)) return Result::Ok;
  if (!direct && !mBackFbo) {
    // The offscreen buffer is made before the switch, so a failure leaves mDirect and the current
    // back buffer as they were.
    if (Result result = CreateOffscreen(); result != Result::Ok) return result;
  }
  // Going direct frees the offscreen texture and framebuffer; switching back later makes new ones,
  // cleared to black.
  if (direct) DeleteOffscreen();
  mDirect = direct;
  mPending |= kDirtyTarget;
  return Result::Ok;
}

void GlDeviceImpl::DeleteOffscreen() {
  // GL may give these names to new objects; a mirror entry still holding one would make a later
  // bind of the new object look already done.
  if (mMirror.drawFbo == mBackFbo) mMirror.drawFbo = ~0u;
  if (mMirror.readFbo == mBackFbo) mMirror.readFbo = ~0u;
  for (GLuint& bound : mMirror.unitTexture) {
    if (bound == mBackColor) bound = ~0u;
  }
  if (mBackFbo) glDeleteFramebuffers(1, &mBackFbo);
  if (mBackColor) glDeleteTextures(1, &mBackColor);
  mBackFbo = mBackColor = 0;
}

void GlDeviceImpl::DeleteBackBuffer() {
  DeleteOffscreen();
  if (mBackDepth) glDeleteRenderbuffers(1, &mBackDepth);
  mBackDepth = 0;
  // With mDirect false, the next CreateBackBuffer chooses the mode from scratch.
  mDirect = false;
}

Result GlDeviceImpl::BackendReset(const PresentParameters& params) {
  EnsureCurrent();
  DeleteBackBuffer();
  Result result = CreateBackBuffer(params);
  RequestSwapInterval(params);
  // Every piece of state is marked dirty, so the first draw after the reset applies all of it
  // again to the new back buffer.
  mPending = kDirtyAll;
  return result;
}

// ---- objects ----------------------------------------------------------------------------

Result GlDeviceImpl::BackendCreateBuffer(Buffer& buffer) {
  EnsureCurrent();
  auto data = std::make_unique<GlBuffer>();
  // Dynamic buffers get GL_STREAM_DRAW and all others GL_STATIC_DRAW; the same hint is reused for
  // every later glBufferData.
  data->usage = buffer.IsDynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  glGenBuffers(1, &data->name);
  // Uploads go through GL_COPY_WRITE_BUFFER, which leaves alone the array and element buffer
  // bindings the mirror records.
  glBindBuffer(GL_COPY_WRITE_BUFFER, data->name);
  glBufferData(GL_COPY_WRITE_BUFFER, buffer.Size(), buffer.Contents(), data->usage);
  buffer.SetBackend(std::move(data));
  ++mStats.bufferUploads;
  return CheckGl("CreateBuffer");
}

Result GlDeviceImpl::BackendUploadBuffer(Buffer& buffer, std::uint32_t written) {
  EnsureCurrent();
  auto* data = buffer.Backend<GlBuffer>();
  if (!data) return Result::InvalidCall;
  glBindBuffer(GL_COPY_WRITE_BUFFER, data->name);
  // A 4096-byte buffer written whole is respecified; with written = 1000, only bytes 0..999 are
  // sent.
  if (written == buffer.Size()) {
    // A whole new store: draws already issued keep the one they read.
    glBufferData(GL_COPY_WRITE_BUFFER, buffer.Size(), buffer.Contents(), data->usage);
    mStats.bufferBytes += buffer.Size();
  } else {
    // Draws made during a discarding lock read a store of their own, which they keep. Else the
    // bytes go into the store as it is: a new one costs some drivers an allocation and a
    // clear of its whole size, more than the bytes written.
    if (buffer.DiscardedOnLock() && data->orphanedLock == buffer.LockGeneration())
      glBufferData(GL_COPY_WRITE_BUFFER, buffer.Size(), nullptr, data->usage);
    if (written > 0) glBufferSubData(GL_COPY_WRITE_BUFFER, 0, written, buffer.Contents());
    mStats.bufferBytes += written;
  }
  // From here on, UploadRange treats this lock generation's store as already orphaned.
  data->orphanedLock = buffer.LockGeneration();
  ++mStats.bufferUploads;
  return CheckCall("Unlock");
}

Result GlDeviceImpl::UploadRange(Buffer& buffer, std::uint32_t begin, std::uint32_t end) {
  auto* data = buffer.Backend<GlBuffer>();
  glBindBuffer(GL_COPY_WRITE_BUFFER, data->name);
  // The first draw during a discarding lock gives the buffer a new store, so draws issued before
  // the lock keep reading the old one. Later draws of the same lock write into this new store.
  if (buffer.DiscardedOnLock() && data->orphanedLock != buffer.LockGeneration()) {
    glBufferData(GL_COPY_WRITE_BUFFER, buffer.Size(), nullptr, data->usage);
    data->orphanedLock = buffer.LockGeneration();
  }
  // Only the bytes the draw reads are sent, [begin, end) of the CPU copy at the same offset; begin
  // 256 and end 512 send 256 bytes.
  glBufferSubData(GL_COPY_WRITE_BUFFER, begin, end - begin, buffer.Contents() + begin);
  ++mStats.bufferUploads;
  mStats.bufferBytes += end - begin;
  // Errors show up in the draw's CheckCall.
  return Result::Ok;
}

Result GlDeviceImpl::BackendCreateTexture(Texture& texture) {
  EnsureCurrent();
  auto data = std::make_unique<GlTexture>();
  glGenTextures(1, &data->name);
  BindWorkTexture(data->name);
  // Every level the texture has is specified below, and no other: sampling never reaches a
  // missing level.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.LevelCount()) - 1);
  const auto w = static_cast<GLsizei>(texture.Width()), h = static_cast<GLsizei>(texture.Height());
  GlTexture* raw = data.get();
  // The texture owns the backend data from here on, so BackendRelease finds and deletes the GL
  // objects even after a failure below. raw stays valid because the object itself does not move.
  texture.SetBackend(std::move(data));
  if (texture.IsRenderTarget()) {
    // A render target has a single RGBA8 level, whatever its format.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &raw->fbo);
    BindDrawFbo(raw->fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, raw->name, 0);
    // The device's depth-stencil serves targets it covers, as one depth buffer does.
    if (mBackDepth && texture.Width() <= mBackWidth && texture.Height() <= mBackHeight)
      glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                mBackDepth);
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log("CreateTexture: the render target is not a complete framebuffer");
      CheckGl("CreateTexture");
      return Result::DriverInternalError;
    }
    SetScissor(false, 0, 0, 0, 0);
    glClearColor(0, 0, 0, 0);
    mMirror.clearColorSet = false;
    glClear(GL_COLOR_BUFFER_BIT);
    raw->specified = true;
    // BindDrawFbo moved the draw framebuffer away from the current target, so the next draw
    // rebinds it.
    mPending |= kDirtyTarget;
    return CheckGl("CreateTexture");
  }
  // Fixed here for the texture's life: DXT levels go through DecodeDxt when the driver lacks S3TC
  // or ForceCpuDxtUpload is on.
  raw->cpuDecoded = IsDxt(texture.GetFormat()) && (!mS3tc || mForceCpuDxt);
  if (Result result = CheckGl("CreateTexture"); result != Result::Ok) return result;
  // While specified is still false, each level is created with glTexImage2D or
  // glCompressedTexImage2D; after that, uploads replace contents with the Sub calls.
  for (std::uint32_t level = 0; level < texture.LevelCount(); ++level) {
    if (Result result = BackendUploadTexture(texture, level); result != Result::Ok) return result;
  }
  raw->specified = true;
  return Result::Ok;
}

Result GlDeviceImpl::BackendUploadTexture(Texture& texture, std::uint32_t level) {
  EnsureCurrent();
  auto* data = texture.Backend<GlTexture>();
  if (!data || level >= texture.LevelCount()) return Result::InvalidCall;
  BindWorkTexture(data->name);
  // Each level halves the size, down to 1: a 100 × 60 texture is 12 × 7 at level 3.
  const std::uint32_t width = std::max(1u, texture.Width() >> level);
  const std::uint32_t height = std::max(1u, texture.Height() >> level);
  const auto w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
  const auto glLevel = static_cast<GLint>(level);
  const void* pixels = texture.Contents(level);
  if (IsDxt(texture.GetFormat()) && data->cpuDecoded) {
    // mScratch is reused between uploads and grows to the largest level decoded.
    mScratch.resize(std::size_t{width} * height);
    DecodeDxt(texture.GetFormat(), texture.Contents(level), width, height, mScratch.data());
    pixels = mScratch.data();
  }
  // Decoded DXT falls through to the uncompressed calls, using the scratch pixels.
  if (IsDxt(texture.GetFormat()) && !data->cpuDecoded) {
    const GLenum format = GlCompressedFormat(texture.GetFormat());
    // DataSize gives the level's block bytes; GL rejects a size that differs from what the format
    // implies.
    const auto size = static_cast<GLsizei>(texture.DataSize(level));
    if (data->specified)
      glCompressedTexSubImage2D(GL_TEXTURE_2D, glLevel, 0, 0, w, h, format, size, pixels);
    else
      glCompressedTexImage2D(GL_TEXTURE_2D, glLevel, format, w, h, 0, size, pixels);
  } else if (data->specified) {
    glTexSubImage2D(GL_TEXTURE_2D, glLevel, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, glLevel, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  }
  ++mStats.textureUploads;
  return CheckGl("texture upload");
}

Result GlDeviceImpl::BackendReadTexture(Texture& texture, std::uint32_t level, std::uint8_t* out) {
  EnsureCurrent();
  auto* data = texture.Backend<GlTexture>();
  // DXT levels are never read back from GL: whether compressed or decoded, the texture keeps them
  // itself.
  if (!data || level >= texture.LevelCount() || IsDxt(texture.GetFormat())) return Result::InvalidCall;
  BindWorkTexture(data->name);
  // Writes every pixel of the level, 4 bytes each, rows in upload order.
  glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_BGRA, GL_UNSIGNED_BYTE, out);
  return CheckGl("texture read");
}

Result GlDeviceImpl::BackendCreateShader(Shader& shader, const ShaderCode& code) {
  EnsureCurrent();
  auto data = std::make_unique<GlShader>();
  data->constants = code.constants;
  data->output = code.output;
  data->name = glCreateShader(code.stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* source = code.glsl.c_str();
  const auto length = static_cast<GLint>(code.glsl.size());
  glShaderSource(data->name, 1, &source, &length);
  glCompileShader(data->name);
  GLint ok = GL_FALSE;
  glGetShaderiv(data->name, GL_COMPILE_STATUS, &ok);
  const GLuint name = data->name;
  // The shader owns the data before the compile check, so a shader object that fails to compile is
  // still deleted on release.
  shader.SetBackend(std::move(data));
  if (!ok) {
    GLint size = 0;
    glGetShaderiv(name, GL_INFO_LOG_LENGTH, &size);
    // The log length counts the terminating NUL. At least one byte keeps data() writable, and
    // c_str() below stops at the first NUL.
    std::string log(static_cast<std::size_t>(std::max(size, 1)), '\0');
    glGetShaderInfoLog(name, size, nullptr, log.data());
    Log("shader " + code.name + " does not compile: " + log.c_str());
    return Result::Fail;
  }
  return CheckGl("CreateShader");
}

void GlDeviceImpl::ForgetProgramsOf(const Shader& shader) {
  // Programs linked from the shader end with it. Clearing the mirror and mProgram makes the next
  // draw look up a program again rather than trust a deleted name.
  std::erase_if(mPrograms, [&](const std::unique_ptr<Program>& program) {
    if (program->vertex != &shader && program->pixel != &shader) return false;
    if (mMirror.program == program->name) mMirror.program = ~0u;
    if (mProgram == program.get()) mProgram = nullptr;
    glDeleteProgram(program->name);
    return true;
  });
}

void GlDeviceImpl::BackendRelease(Resource& resource) {
  // Objects released after their window was destroyed (a renderer let go once the window
  // closed) end with the context: GL cannot be made current on a window that is gone.
  if (mGlAvailable && SDL_GetWindowFromID(mWindowId) != Window()) mGlAvailable = false;
  if (!mGlAvailable) return;
  EnsureCurrent();
  // Each kind of resource resets the mirror entries naming its objects before deleting them, since
  // GL may reuse the names.
  if (auto* buffer = dynamic_cast<Buffer*>(&resource)) {
    if (auto* data = buffer->Backend<GlBuffer>()) {
      if (mMirror.attribBuffer == data->name) mMirror.attribBuffer = ~0u;
      if (mMirror.arrayBuffer == data->name) mMirror.arrayBuffer = ~0u;
      if (mMirror.elementBuffer == data->name) mMirror.elementBuffer = ~0u;
      glDeleteBuffers(1, &data->name);
    }
  } else if (auto* texture = dynamic_cast<Texture*>(&resource)) {
    if (auto* data = texture->Backend<GlTexture>()) {
      for (GLuint& bound : mMirror.unitTexture) {
        if (bound == data->name) bound = ~0u;
      }
      if (data->fbo) {
        if (mMirror.drawFbo == data->fbo) mMirror.drawFbo = ~0u;
        if (mMirror.readFbo == data->fbo) mMirror.readFbo = ~0u;
        glDeleteFramebuffers(1, &data->fbo);
      }
      glDeleteTextures(1, &data->name);
    }
  } else if (auto* shader = dynamic_cast<Shader*>(&resource)) {
    ForgetProgramsOf(*shader);
    if (auto* data = shader->Backend<GlShader>()) glDeleteShader(data->name);
  }
}

GLuint GlDeviceImpl::TargetFbo(const Surface& surface) const {
  // A render target returns its own framebuffer; a texture without backend data gives 0, the
  // window's.
  if (const Texture* texture = surface.GetContainer()) {
    const auto* data = texture->Backend<GlTexture>();
    return data ? data->fbo : 0;
  }
  // The back buffer is the window's framebuffer when direct, and the offscreen one otherwise.
  return mDirect ? 0 : mBackFbo;
}

GLuint GlDeviceImpl::SurfaceTexture(const Surface& surface) const {
  if (const Texture* texture = surface.GetContainer()) {
    const auto* data = texture->Backend<GlTexture>();
    return data ? data->name : 0;
  }
  // Returns 0 when direct, because the window's framebuffer has no texture; BackendWrite takes
  // another path there.
  return mBackColor;
}

// ---- state ------------------------------------------------------------------------------

void GlDeviceImpl::BindDrawFbo(GLuint fbo) {
  // Each bind helper skips GL when the mirror already holds the value, and counts each real call
  // in mStats.stateCalls.
  if (mMirror.drawFbo == fbo) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  mMirror.drawFbo = fbo;
  ++mStats.stateCalls;
}

void GlDeviceImpl::BindReadFbo(GLuint fbo) {
  if (mMirror.readFbo == fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  mMirror.readFbo = fbo;
  ++mStats.stateCalls;
}

void GlDeviceImpl::UseProgram(GLuint program) {
  if (mMirror.program == program) return;
  glUseProgram(program);
  mMirror.program = program;
  ++mStats.stateCalls;
}

void GlDeviceImpl::ActivateUnit(GLuint unit) {
  if (mMirror.activeUnit == unit) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  mMirror.activeUnit = unit;
  ++mStats.stateCalls;
}

void GlDeviceImpl::BindTexture(GLuint unit, GLuint texture) {
  if (mMirror.unitTexture[unit] == texture) return;
  ActivateUnit(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  mMirror.unitTexture[unit] = texture;
  ++mStats.stateCalls;
}

void GlDeviceImpl::BindWorkTexture(GLuint texture) {
  ActivateUnit(kWorkUnit);
  BindTexture(kWorkUnit, texture);
}

void GlDeviceImpl::BindArrayBuffer(GLuint buffer) {
  if (mMirror.arrayBuffer == buffer) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  mMirror.arrayBuffer = buffer;
  ++mStats.stateCalls;
}

void GlDeviceImpl::SetScissor(bool on, GLint x, GLint y, GLint w, GLint h) {
  if (mMirror.scissor != static_cast<int>(on)) {
    if (on) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    mMirror.scissor = on;
    ++mStats.stateCalls;
  }
  // Turning the test off leaves the box as it was in GL and in the mirror; the box is compared
  // again when the test comes back on.
  if (!on) return;
  const GLint box[4] = {x, y, w, h};
  if (std::equal(box, box + 4, mMirror.scissorBox)) return;
  glScissor(x, y, w, h);
  std::copy(box, box + 4, mMirror.scissorBox);
  ++mStats.stateCalls;
}

void GlDeviceImpl::SetDepthMask(bool on) {
  if (mMirror.depthMask == static_cast<int>(on)) return;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  mMirror.depthMask = on;
  ++mStats.stateCalls;
}

void GlDeviceImpl::SyncState(std::uint32_t dirty) {
  const State& s = CurrentState();
  auto rs = [&](RenderState state) { return s.render[static_cast<std::size_t>(state)]; };
  const Surface& target = *s.renderTarget;
  if (dirty & kDirtyTarget) {
    BindDrawFbo(TargetFbo(target));
    // The window's own framebuffer counts its rows from the bottom. There GL is told to put
    // the picture's top at the top, as framebuffer objects have it, so that it rasterizes
    // the very same pixels; viewport and scissor boxes stay counted from the bottom.
    const int origin = RowsRunUp(target) ? 1 : 0;
    if (mClipControl && mMirror.clipOrigin != origin) {
      glClipControl(origin ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
      mMirror.clipOrigin = origin;
      ++mStats.stateCalls;
    }
    // Targets can differ in row direction and size, so the boxes computed through GlY and the
    // culling are applied again on every target change.
    dirty |= kDirtyViewport | kDirtyScissor | kDirtyCull;
  }
  if (dirty & kDirtyViewport) {
    const Viewport& vp = s.viewport;
    // Row 0 of every target is its top: window y runs down like the target's rows, except on
    // the window's own framebuffer.
    const GLint box[4] = {static_cast<GLint>(vp.x),
                          GlY(target, static_cast<GLint>(vp.y), static_cast<GLint>(vp.height)),
                          static_cast<GLint>(vp.width), static_cast<GLint>(vp.height)};
    if (!std::equal(box, box + 4, mMirror.viewport)) {
      glViewport(box[0], box[1], box[2], box[3]);
      std::copy(box, box + 4, mMirror.viewport);
      ++mStats.stateCalls;
    }
    if (mMirror.depthRange[0] != vp.minZ || mMirror.depthRange[1] != vp.maxZ) {
      glDepthRange(vp.minZ, vp.maxZ);
      mMirror.depthRange[0] = vp.minZ;
      mMirror.depthRange[1] = vp.maxZ;
      ++mStats.stateCalls;
    }
  }
  if (dirty & kDirtyScissor) {
    const Rect& r = s.scissor;
    SetScissor(rs(RenderState::ScissorTestEnable) != 0, r.left, GlY(target, r.top, r.bottom - r.top),
               r.right - r.left, r.bottom - r.top);
  }
  if (dirty & kDirtyBlend) {
    const bool on = rs(RenderState::AlphaBlendEnable) != 0;
    if (mMirror.blend != static_cast<int>(on)) {
      if (on) glEnable(GL_BLEND);
      else glDisable(GL_BLEND);
      mMirror.blend = on;
      ++mStats.stateCalls;
    }
    const bool separate = rs(RenderState::SeparateAlphaBlendEnable) != 0;
    // Without separate alpha blending, the alpha factors repeat the colour ones.
    const GLenum func[4] = {
        GlBlend(rs(RenderState::SrcBlend)), GlBlend(rs(RenderState::DestBlend)),
        GlBlend(rs(separate ? RenderState::SrcBlendAlpha : RenderState::SrcBlend)),
        GlBlend(rs(separate ? RenderState::DestBlendAlpha : RenderState::DestBlend))};
    // Factors are sent only while blending is on. The mirror keeps the last ones sent, so turning
    // blending on later compares against them.
    if (on && !std::equal(func, func + 4, mMirror.blendFunc)) {
      glBlendFuncSeparate(func[0], func[1], func[2], func[3]);
      std::copy(func, func + 4, mMirror.blendFunc);
      ++mStats.stateCalls;
    }
  }
  if (dirty & kDirtyDepth) {
    const bool test = rs(RenderState::ZEnable) != 0;
    if (mMirror.depthTest != static_cast<int>(test)) {
      if (test) glEnable(GL_DEPTH_TEST);
      else glDisable(GL_DEPTH_TEST);
      mMirror.depthTest = test;
      ++mStats.stateCalls;
    }
    SetDepthMask(rs(RenderState::ZWriteEnable) != 0);
  }
  if (dirty & kDirtyCull) {
    const auto cull = static_cast<Cull>(rs(RenderState::CullMode));
    const bool on = cull != Cull::None;
    if (mMirror.cull != static_cast<int>(on)) {
      if (on) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
      mMirror.cull = on;
      ++mStats.stateCalls;
    }
    // Window y runs down, so a triangle turning counter-clockwise on the target turns
    // clockwise for GL: culling it means it is GL's back face with GL_CCW in front.
    const GLenum front = cull == Cull::Clockwise ? GL_CW : GL_CCW;
    // The front face is sent only while culling is on.
    if (on && mMirror.frontFace != front) {
      glFrontFace(front);
      mMirror.frontFace = front;
      ++mStats.stateCalls;
    }
  }
}

void GlDeviceImpl::SyncSamplers(std::uint32_t mask) {
  const State& s = CurrentState();
  for (std::uint32_t i = 0; i < kMaxSamplers; ++i) {
    // Only samplers whose bit is set in mask are looked at.
    if (!(mask & (1u << i))) continue;
    const auto& state = s.sampler[i];
    auto filter = [&](SamplerState which) {
      return static_cast<TextureFilter>(state[static_cast<std::size_t>(which)]);
    };
    const TextureFilter min = filter(SamplerState::MinFilter);
    const TextureFilter mag = filter(SamplerState::MagFilter);
    const TextureFilter mip = filter(SamplerState::MipFilter);
    // Any minification filter but Point counts as linear, anisotropic included.
    const bool minLinear = min != TextureFilter::Point;
    GLint glMin;
    // The mip filter picks the GL mode: None means no mipmapping, Point the nearest level, and
    // anything else a blend of two levels. For example, a Linear min filter with a Point mip
    // filter gives GL_LINEAR_MIPMAP_NEAREST.
    if (mip == TextureFilter::None) glMin = minLinear ? GL_LINEAR : GL_NEAREST;
    else if (mip == TextureFilter::Point) glMin = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else glMin = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    const GLint glMag = mag == TextureFilter::Point ? GL_NEAREST : GL_LINEAR;
    auto wrap = [&](SamplerState which) {
      // Clamp maps to clamp-to-edge, and every other address mode to repeat.
      return static_cast<TextureAddress>(state[static_cast<std::size_t>(which)]) == TextureAddress::Clamp
                 ? GL_CLAMP_TO_EDGE
                 : GL_REPEAT;
    };
    // The sampler's own maximum applies only while an anisotropic filter is chosen.
    float anisotropy = 1.0f;
    // A MaxAnisotropy of 16 on a driver that allows 8 sends 8; without an anisotropic filter, 1 is
    // sent.
    if (mAnisotropy && (min == TextureFilter::Anisotropic || mag == TextureFilter::Anisotropic))
      anisotropy = std::min(static_cast<float>(state[static_cast<std::size_t>(SamplerState::MaxAnisotropy)]),
                            mMaxAnisotropy);
    Mirror::Sampler& m = mMirror.samplers[i];
    auto set = [&](GLint& mirror, GLenum name, GLint value) {
      if (mirror == value) return;
      glSamplerParameteri(mSamplers[i], name, value);
      mirror = value;
      ++mStats.stateCalls;
    };
    set(m.min, GL_TEXTURE_MIN_FILTER, glMin);
    set(m.mag, GL_TEXTURE_MAG_FILTER, glMag);
    set(m.wrapS, GL_TEXTURE_WRAP_S, wrap(SamplerState::AddressU));
    set(m.wrapT, GL_TEXTURE_WRAP_T, wrap(SamplerState::AddressV));
    // Without anisotropic filtering support the parameter is never set.
    if (mAnisotropy && m.anisotropy != anisotropy) {
      glSamplerParameterf(mSamplers[i], GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
      m.anisotropy = anisotropy;
      ++mStats.stateCalls;
    }
  }
}

void GlDeviceImpl::SyncVertexInput() {
  const State& s = CurrentState();
  const auto* data = s.stream ? s.stream->Backend<GlBuffer>() : nullptr;
  const GLuint buffer = data ? data->name : 0;
  // Nothing is specified again while buffer, FVF, stride and offset match what was last set.
  if (mMirror.attribBuffer == buffer && mMirror.attribFvf == s.fvf &&
      mMirror.attribStride == s.streamStride && mMirror.attribOffset == s.streamOffset)
    return;
  // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the call, so the
  // bind comes first.
  BindArrayBuffer(buffer);
  const VertexLayout& layout = s.layout;
  const auto stride = static_cast<GLsizei>(s.streamStride);
  std::uint32_t enabled = 0;
  auto attrib = [&](VertexInput input, GLint size, GLenum type, GLboolean normalised,
                    std::uint32_t offset) {
    const auto slot = static_cast<GLuint>(input);
    glVertexAttribPointer(slot, size, type, normalised, stride,
                          reinterpret_cast<const void*>(std::uintptr_t{s.streamOffset} + offset));
    enabled |= 1u << slot;
    ++mStats.stateCalls;
  };
  // An invalid layout or a missing buffer leaves enabled at 0, so every attribute gets disabled
  // below.
  if (layout.valid && buffer) {
    attrib(VertexInput::Position, static_cast<GLint>(layout.positionComponents), GL_FLOAT, GL_FALSE, 0);
    if (layout.normalOffset >= 0)
      attrib(VertexInput::Normal, 3, GL_FLOAT, GL_FALSE, static_cast<std::uint32_t>(layout.normalOffset));
    // Colours are stored B, G, R, A in memory.
    if (layout.diffuseOffset >= 0)
      attrib(VertexInput::Color0, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<std::uint32_t>(layout.diffuseOffset));
    if (layout.specularOffset >= 0)
      attrib(VertexInput::Color1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<std::uint32_t>(layout.specularOffset));
    for (std::uint32_t set = 0; set < layout.texSets; ++set)
      attrib(static_cast<VertexInput>(static_cast<std::uint32_t>(VertexInput::TexCoord0) + set),
             static_cast<GLint>(layout.texComponents[set]), GL_FLOAT, GL_FALSE, layout.texOffset[set]);
  }
  // Only slots whose state flips get a call: enabled 0b0111 against 0b0101 gives 0b0010, which
  // enables slot 1.
  const std::uint32_t changed = enabled ^ mMirror.enabledAttribs;
  for (GLuint slot = 0; slot < static_cast<GLuint>(VertexInput::Count); ++slot) {
    if (!(changed & (1u << slot))) continue;
    if (enabled & (1u << slot)) glEnableVertexAttribArray(slot);
    else glDisableVertexAttribArray(slot);
    ++mStats.stateCalls;
  }
  mMirror.enabledAttribs = enabled;
  mMirror.attribBuffer = buffer;
  mMirror.attribFvf = s.fvf;
  mMirror.attribStride = s.streamStride;
  mMirror.attribOffset = s.streamOffset;
}

Program* GlDeviceImpl::FindProgram(const Shader* vertex, const Shader* pixel) {
  // A linear search over every pair linked so far.
  for (auto& program : mPrograms) {
    if (program->vertex == vertex && program->pixel == pixel) return program.get();
  }
  auto program = std::make_unique<Program>();
  program->vertex = vertex;
  program->pixel = pixel;
  // A pair that fails to link is stored too, so later draws with it fail at once instead of
  // linking again.
  program->failed = LinkProgram(*program) != Result::Ok;
  mPrograms.push_back(std::move(program));
  return mPrograms.back().get();
}

Result GlDeviceImpl::LinkProgram(Program& program) {
  const auto* vs = program.vertex->Backend<GlShader>();
  const auto* ps = program.pixel->Backend<GlShader>();
  // In one GL program a uniform name is a single variable across both stages, so two stages
  // declaring the same name would share one location. Such pairs are refused before linking, which
  // leaves name 0.
  for (const ConstantInfo& v : vs->constants) {
    for (const ConstantInfo& p : ps->constants) {
      if (v.name == p.name) {
        Log("shaders " + program.vertex->Name() + " and " + program.pixel->Name() +
            " both declare '" + v.name + "'");
        return Result::Fail;
      }
    }
  }
  program.name = glCreateProgram();
  ++mStats.programLinks;
  glAttachShader(program.name, vs->name);
  glAttachShader(program.name, ps->name);
  // Attribute locations are the VertexInput slot numbers that SyncVertexInput enables. They take
  // effect only at link time, so they are bound before it.
  for (std::uint32_t slot = 0; slot < static_cast<std::uint32_t>(VertexInput::Count); ++slot)
    glBindAttribLocation(program.name, slot, VertexInputName(static_cast<VertexInput>(slot)));
  // The pixel shader's output variable writes to colour attachment 0.
  glBindFragDataLocation(program.name, 0, ps->output.c_str());
  glLinkProgram(program.name);
  GLint ok = GL_FALSE;
  glGetProgramiv(program.name, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint size = 0;
    glGetProgramiv(program.name, GL_INFO_LOG_LENGTH, &size);
    std::string log(static_cast<std::size_t>(std::max(size, 1)), '\0');
    glGetProgramInfoLog(program.name, size, nullptr, log.data());
    Log("shaders " + program.vertex->Name() + " and " + program.pixel->Name() +
        " do not link: " + log.c_str());
    return Result::Fail;
  }
  // glUniform acts on the program in use, so the program is made current before the sampler units
  // are set.
  UseProgram(program.name);
  auto add = [&](const GlShader& shader, ShaderStage stage) {
    for (const ConstantInfo& info : shader.constants) {
      const GLint location = glGetUniformLocation(program.name, info.name.c_str());
      if (location < 0) continue;  // unused: GL dropped it
      if (info.type == ConstantType::Sampler2D) {
        // A sampler uniform is fixed once to texture unit registerIndex; BackendDraw binds sampler
        // i's texture on unit i.
        glUniform1i(location, static_cast<GLint>(info.registerIndex));
        continue;
      }
      // uploaded starts at 0, so the first SyncUniforms sends every register stamped since.
      program.uniforms.push_back({location, info.type, stage, info.registerIndex, info.registerCount, 0});
    }
  };
  add(*vs, ShaderStage::Vertex);
  add(*ps, ShaderStage::Pixel);
  // Gets -1 when the shaders do not use the pixel offset, and SyncUniforms then skips it.
  program.offsetLocation = glGetUniformLocation(program.name, "gpu_PixelOffset");
  return CheckGl("LinkProgram");
}

Result GlDeviceImpl::SyncProgram() {
  const State& s = CurrentState();
  Program* program = FindProgram(s.vertexShader, s.pixelShader);
  // On a failed link, mProgram and the program in use stay as they were, and the draw returns
  // Fail.
  if (program->failed) return Result::Fail;
  mProgram = program;
  UseProgram(program->name);
  return Result::Ok;
}

void GlDeviceImpl::SyncUniforms(Program& program) {
  const Viewport& vp = CurrentState().viewport;
  // The reciprocals of the viewport's width and height: 800 × 600 gives 0.00125 and about 0.00167.
  const float offset[2] = {1.0f / static_cast<float>(vp.width), 1.0f / static_cast<float>(vp.height)};
  if (program.offsetLocation >= 0 && (offset[0] != program.offset[0] || offset[1] != program.offset[1])) {
    glUniform2f(program.offsetLocation, offset[0], offset[1]);
    program.offset[0] = offset[0];
    program.offset[1] = offset[1];
    ++mStats.uniformUploads;
  }
  const std::uint64_t generation = ConstantGeneration();
  // When no constant has changed since this program's last sync, no register needs checking.
  if (program.seenGeneration == generation) return;
  for (Program::Uniform& uniform : program.uniforms) {
    const std::uint64_t* stamps = ConstantStamps(uniform.stage);
    std::uint64_t newest = 0;
    // A uniform is sent when any of its registers is stamped after its last upload: a Mat4 at
    // registers 4..7 is sent again if only register 6 changed.
    for (std::uint32_t r = 0; r < uniform.count; ++r) newest = std::max(newest, stamps[uniform.reg + r]);
    if (newest <= uniform.uploaded) continue;
    const float* reg = Constants(uniform.stage)[uniform.reg].data();
    switch (uniform.type) {
      case ConstantType::Float: glUniform1f(uniform.location, reg[0]); break;
      case ConstantType::Vec2: glUniform2fv(uniform.location, 1, reg); break;
      case ConstantType::Vec3: glUniform3fv(uniform.location, 1, reg); break;
      case ConstantType::Vec4: glUniform4fv(uniform.location, 1, reg); break;
      // Four registers, one column each, are the matrix in GL's column order.
      case ConstantType::Mat4: glUniformMatrix4fv(uniform.location, 1, GL_FALSE, reg); break;
      case ConstantType::Sampler2D: break;
    }
    uniform.uploaded = generation;
    ++mStats.uniformUploads;
  }
  program.seenGeneration = generation;
}

// ---- drawing ----------------------------------------------------------------------------

Result GlDeviceImpl::BackendDraw(const DrawCall& call) {
  EnsureCurrent();
  const State& s = CurrentState();
  // Dirty bits taken from the device are added to those still pending, so a draw that returns
  // early on a failed program keeps them for the next draw.
  mPending |= TakeDirty();
  mPendingSamplers |= TakeDirtySamplers();
  mPendingTextures |= TakeDirtyTextures();
  // The program is settled first, so a draw whose program fails changes no other state.
  if ((mPending & kDirtyShaders) || !mProgram) {
    if (Result result = SyncProgram(); result != Result::Ok) return result;
  }
  SyncState(mPending);
  if (mPending & kDirtyTextures) {
    for (std::uint32_t i = 0; i < kMaxSamplers; ++i) {
      // Only units whose texture changed are rebound; a texture without backend data binds 0.
      if (!(mPendingTextures & (1u << i))) continue;
      const auto* data = s.textures[i] ? s.textures[i]->Backend<GlTexture>() : nullptr;
      BindTexture(i, data ? data->name : 0);
    }
    mPendingTextures = 0;
  }
  if (mPending & kDirtySamplers) {
    SyncSamplers(mPendingSamplers);
    mPendingSamplers = 0;
  }
  if (mPending & kDirtyVertexInput) SyncVertexInput();
  if (mPending & kDirtyIndices) {
    const auto* data = s.indices ? s.indices->Backend<GlBuffer>() : nullptr;
    const GLuint name = data ? data->name : 0;
    if (mMirror.elementBuffer != name) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
      mMirror.elementBuffer = name;
      ++mStats.stateCalls;
    }
  }
  // Everything pending has been applied; uniforms are still checked on every draw, because
  // constants carry their own generation.
  mPending = 0;
  SyncUniforms(*mProgram);

  // A buffer still locked gives the draw the bytes it reads, as written so far.
  if (s.stream->IsLocked()) UploadRange(*s.stream, call.vertexBytesBegin, call.vertexBytesEnd);
  // The index bytes go up only for indexed draws.
  if (call.indexed && s.indices->IsLocked())
    UploadRange(*s.indices, call.indexBytesBegin, call.indexBytesEnd);

  const GLenum mode = GlPrimitive(call.type);
  const auto count = static_cast<GLsizei>(call.elementCount);
  if (!call.indexed) {
    glDrawArrays(mode, static_cast<GLint>(call.first), count);
  } else {
    // 4-byte indices draw as GL_UNSIGNED_INT, and any other size as GL_UNSIGNED_SHORT.
    const GLenum type = s.indices->IndexSize() == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // The range gives the smallest and largest index used: minIndex 10 with 20 vertices gives
    // 10..29. baseVertex is added to each index, and the pointer argument is a byte offset into
    // the element buffer.
    glDrawRangeElementsBaseVertex(mode, call.minIndex, call.minIndex + call.numVertices - 1, count,
                                  type, reinterpret_cast<const void*>(std::uintptr_t{call.indexBytesBegin}),
                                  call.baseVertex);
  }
  ++mStats.draws;
  // Unless each call is checked, errors wait for Present's check.
  return CheckCall("draw");
}

Result GlDeviceImpl::BackendClear(std::uint32_t flags, const Rect& rect, std::uint32_t argb,
                                  float z, std::uint32_t stencil) {
  EnsureCurrent();
  const State& s = CurrentState();
  const Surface& target = *s.renderTarget;
  BindDrawFbo(TargetFbo(target));
  const GLint h = rect.bottom - rect.top;
  // glClear obeys the scissor box, which here limits the clear to rect. On a window 600 rows high,
  // rect top 10 and bottom 50 clear GL rows 550..589.
  SetScissor(true, rect.left, GlY(target, rect.top, h), rect.right - rect.left, h);
  GLbitfield bits = 0;
  if (flags & clear::kTarget) {
    if (!mMirror.clearColorSet || mMirror.clearColor != argb) {
      // The ARGB word splits into red at bits 16..23, green at 8..15, blue at 0..7 and alpha at
      // 24..31, each scaled to 0..1.
      glClearColor(static_cast<float>((argb >> 16) & 255) / 255.0f,
                   static_cast<float>((argb >> 8) & 255) / 255.0f,
                   static_cast<float>(argb & 255) / 255.0f,
                   static_cast<float>(argb >> 24) / 255.0f);
      mMirror.clearColor = argb;
      mMirror.clearColorSet = true;
    }
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & clear::kZBuffer) {
    glClearDepth(z);
    SetDepthMask(true);  // GL's clear obeys the depth mask, the device's does not
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & clear::kStencil) {
    glClearStencil(static_cast<GLint>(stencil));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(bits);
  // The clear left a scissor box and a depth mask that differ from the state, so the next draw
  // restores both.
  mPending |= kDirtyScissor | kDirtyDepth;
  return CheckCall("Clear");
}

Result GlDeviceImpl::BackendPresent() {
  EnsureCurrent();
  const WindowState window = QueryWindow();
  if (!mDirect) {
    BindReadFbo(mBackFbo);
    BindDrawFbo(0);
    SetScissor(false, 0, 0, 0, 0);
    const auto w = static_cast<GLint>(mBackWidth), h = static_cast<GLint>(mBackHeight);
    const auto dw = static_cast<GLint>(window.width), dh = static_cast<GLint>(window.height);
    // Row 0 of the back buffer is the top of the picture: GL's window has it at the bottom.
    glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                      (w == dw && h == dh) ? GL_NEAREST : GL_LINEAR);
    ++mStats.presentBlits;
    // The blit left the window bound for drawing and scissoring off, so the next draw restores
    // target and scissor.
    mPending |= kDirtyTarget | kDirtyScissor;
  }
  SDL_GL_SwapWindow(Window());
  // A window that shows nothing swaps without flushing, and the frames would pile up queued.
  glFlush();
  const Result frame = CheckGl(mCheckEachCall ? "Present" : "the frame");
  // The frames to come are drawn straight into the window while it has the back buffer's
  // size, else offscreen and scaled.
  const Result chosen = ChooseBackBuffer(window);
  // A GL error from the frame takes precedence over a failure to make the next back buffer.
  return frame != Result::Ok ? frame : chosen;
}

Result GlDeviceImpl::BackendRead(Surface& surface, const Rect& rect, std::uint32_t* rows) {
  EnsureCurrent();
  const GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
  BindReadFbo(TargetFbo(surface));
  // On the window, GlY turns the rect's top into GL's bottom row, and GL writes the rows bottom
  // first.
  glReadPixels(rect.left, GlY(surface, rect.top, h), w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows);
  if (RowsRunUp(surface)) {
    const auto width = static_cast<std::size_t>(w);
    // Reversing the rows in place puts the top row first: with h = 5, rows 0 and 4 swap, then 1
    // and 3, and row 2 stays.
    for (GLsizei top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(rows + top * width, rows + (top + 1) * width, rows + bottom * width);
    // A window with alpha holding an X8R8G8B8 back buffer: reads see alpha 1.
    if (!mBackAlpha) {
      for (std::size_t i = 0; i < width * static_cast<std::size_t>(h); ++i) rows[i] |= 0xFF000000u;
    }
  }
  return CheckGl("ReadSurface");
}

Result GlDeviceImpl::BackendWrite(Surface& surface, const Rect& rect, const std::uint32_t* rows) {
  EnsureCurrent();
  const GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
  // A texture's rows run top first, like rect's, so the pixels go straight into it at rect.left
  // and rect.top.
  if (!RowsRunUp(surface)) {
    BindWorkTexture(SurfaceTexture(surface));
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows);
    return CheckGl("WriteSurface");
  }
  // The window's framebuffer takes pixels only by drawing or copying: through a texture,
  // turned upside down on the way.
  GLuint texture = 0, fbo = 0;
  glGenTextures(1, &texture);
  BindWorkTexture(texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, rows);
  glGenFramebuffers(1, &fbo);
  BindReadFbo(fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  BindDrawFbo(0);
  SetScissor(false, 0, 0, 0, 0);
  const GLint bottom = GlY(surface, rect.top, h);
  // Swapping the destination's y0 and y1 flips the copy so that the first row lands at the rect's
  // top. With top 10, h 40 and 600 rows, the copy spans GL y 590 down to 550.
  glBlitFramebuffer(0, 0, w, h, rect.left, bottom + h, rect.left + w, bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The temporary objects are unbound before they are deleted, so the mirror never holds their
  // names.
  BindReadFbo(0);
  BindWorkTexture(0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &texture);
  // The draw framebuffer and the scissor were changed, so the next draw restores them.
  mPending |= kDirtyTarget | kDirtyScissor;
  return CheckGl("WriteSurface");
}

// ---- factory ----------------------------------------------------------------------------

class GlFactory final : public Factory {
 public:
  Result GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out) override {
    // Only adapter 0 exists, backed by SDL's display 0.
    if (adapter != 0) return Result::InvalidCall;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return Result::NotAvailable;
    out.width = static_cast<std::uint32_t>(mode.w);
    out.height = static_cast<std::uint32_t>(mode.h);
    // A negative refresh rate becomes 0.
    out.refreshRate = static_cast<std::uint32_t>(std::max(mode.refresh_rate, 0));
    out.format = Format::X8R8G8B8;
    return Result::Ok;
  }

  Result CheckDeviceFormat(std::uint32_t adapter, Format adapterFormat, std::uint32_t usageBits,
                           Format check) override {
    if (adapter != 0) return Result::InvalidCall;
    if (adapterFormat != Format::X8R8G8B8 && adapterFormat != Format::A8R8G8B8)
      return Result::NotAvailable;
    // DXT blocks are decoded here when the driver lacks them.
    const bool texture = check == Format::A8R8G8B8 || check == Format::Dxt1 ||
                         check == Format::Dxt3 || check == Format::Dxt5;
    if (!texture) return Result::NotAvailable;
    // Render targets take only A8R8G8B8, matching the RGBA8 storage that BackendCreateTexture
    // gives them.
    if ((usageBits & usage::kRenderTarget) && check != Format::A8R8G8B8) return Result::NotAvailable;
    return Result::Ok;
  }

 protected:
  Result DoCreateDevice(SDL_Window* window, std::uint32_t behaviour, PresentParameters& params,
                        std::unique_ptr<Device>& out) override {
    if (!window) return Result::InvalidCall;
    auto device = std::make_unique<GlDeviceImpl>(window, behaviour, params, Log());
    // The device is handed out only after it initialises; on failure it is destroyed here.
    if (Result result = InitializeDevice(*device, params); result != Result::Ok) return result;
    out = std::move(device);
    return Result::Ok;
  }
};

}  // namespace

std::unique_ptr<Factory> CreateGlFactory() {
  // Returns no factory unless SDL's video subsystem has been initialised.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
  return std::make_unique<GlFactory>();
}

}  // namespace gpu
