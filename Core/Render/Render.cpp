/*
 * Records each frame as a byte stream of opcodes and payloads in mCommands, then replays it
 * against the device calls. Callers set requested state through SetState and RequestRenderTarget.
 * RecordDraw and RecordDrawIndexed compare that state with the mDevice cache and write only what
 * differs, through RecordStateChanges. They hold the latest draw in mPending so that adjacent
 * ranges of the same list merge into one record. Replay appends End, rewinds the stream and
 * dispatches every record in ReplayRecords; on failure it resets the caches so that the next frame
 * records its state in full. Registered buffers, textures and shader impls are tracked so that
 * removing one clears any cached pointer to it.
 */
#include "Core/Render/Render.h"

#include <algorithm>
#include <cstring>

#include "Core/Base/LogStatement.h"
#include "Core/Render/Buffer.h"
#include "Core/Render/BufferDoubleCache.h"
#include "Core/Render/Shaders/Shader.h"
#include "Core/Render/Shaders/ShaderImpl.h"
#include "Core/Render/Texture.h"
#include "Core/Render/VertexFormat.h"
#include "Core/Resource/ResourcePtr.h"

namespace render {

namespace {

// Vertices (or indices) per primitive of the lists that can merge; 0 for the rest.
std::uint32_t MergeStep(int type) {
  // Only list types merge: each of their primitives has its own vertices, so two ranges that touch
  // form one longer draw. Any other type gets 0, which the merge tests in RecordDraw and
  // RecordDrawIndexed treat as never mergeable.
  switch (type) {
    case PrimitiveTriangleList: return 3;
    case PrimitiveLineList: return 2;
    case PrimitivePointList: return 1;
    default: return 0;
  }
}

// True when `start` begins right after the pending range: pending start 30 with 4 triangles (step
// 3) is followed only by start 42. The 64-bit sum cannot wrap, so a huge pending range never
// matches a small start by overflow.
bool Follows(std::uint32_t start, std::uint32_t pendingStart, std::uint32_t step, std::uint32_t pendingCount) {
  return std::uint64_t{start} == std::uint64_t{pendingStart} + std::uint64_t{step} * pendingCount;
}

}  // namespace

Render::Render() = default;

Render::~Render() {
  // This releases the built-in shaders and caches and resets the state caches before the remaining
  // registered objects are detached below.
  ReleaseDeviceObjects();
  // Objects that outlive the renderer must not reach back into it.
  for (Buffer* buffer : mBuffers.Items()) static_cast<DeviceObject*>(buffer)->mRender = nullptr;
  for (Texture* texture : mTextures.Items()) static_cast<DeviceObject*>(texture)->mRender = nullptr;
  for (ShaderImpl* shader : mShaderImpls.Items()) static_cast<DeviceObject*>(shader)->mRender = nullptr;
}

QSResultEnum Render::InitRender(app::Window*, const RenderInitParam& param) {
  // Any one of these markers shows an earlier, possibly partial, initialisation, so a second call
  // releases everything first.
  if (mShaderGeom || mIndexCache16 || !mVertexCaches.empty()) ReleaseDeviceObjects();

  // A built-in shader without its variables would fail at its first draw, so a failure to
  // make them fails the start-up.
  auto makeShader = [this](auto create, auto& shader, const wchar_t* what) {
    using ShaderType = typename std::remove_reference_t<decltype(shader)>::element_type;
    std::unique_ptr<ShaderImpl> impl;
    QSResultEnum result = (this->*create)(impl);
    // A creator that reports success but yields no implementation still counts as a failure.
    if (result == QS_OK && !impl) result = QS_FAIL;
    if (result != QS_OK) return result;
    shader = std::make_unique<ShaderType>(std::move(impl), this);
    result = shader->InitVariables();
    if (result != QS_OK) QS_LOG(L"the %s shader lacks its variables\n") << std::wstring(what);
    return result;
  };
  QSResultEnum result = makeShader(&Render::CreateShaderGeom, mShaderGeom, L"geometry");
  if (result == QS_OK) result = makeShader(&Render::CreateShaderTexturedMult, mShaderMult, L"textured-multiply");
  if (result == QS_OK) result = makeShader(&Render::CreateShaderTexturedTint, mShaderTint, L"textured-tint");
  if (result != QS_OK) return result;

  // One cache slot per vertex format. A format with neither capacity nor overflow step keeps a
  // null slot, which GetVertexCache returns and ForEachCache skips.
  mVertexCaches.resize(VertexFormatCount());
  for (std::size_t i = 0; i < mVertexCaches.size(); ++i) {
    const VertexFormat* format = GetVertexFormat(static_cast<int>(i));
    if (format->vertexCapacity == 0 && format->overflowStep == 0) continue;
    result = GetCacheCreator(static_cast<int>(i))
                 ->Create(this, format->vertexCapacity, format->overflowStep, mVertexCaches[i]);
    if (result != QS_OK) return result;
  }
  // The same two arguments as the vertex caches (capacity, then overflow step), one cache for
  // 16-bit and one for 32-bit indices.
  result = IndexCache16::Create(this, 10240, 1024, mIndexCache16);
  if (result != QS_OK) return result;
  result = IndexCache32::Create(this, 61440, 10240, mIndexCache32);
  if (result != QS_OK) return result;

  if (param.buildProjection) {
    BuildProjection(static_cast<float>(param.width), static_cast<float>(param.height), mProjection);
  } else {
    mProjection = param.projection;
  }
  SetBackBufferSize(param.width, param.height);
  return QS_OK;
}

// Maps pixel coordinates to clip space with y flipped. For width 800, x 0 maps to -1 and x 800 to
// 2/800*800-1 = 1; for height 600, y 0 maps to 1 and y 600 to -2+1 = -1. The offsets go in the
// translation elements m[12] and m[13].
void Render::BuildProjection(float width, float height, math::Matrix4& out) {
  out.SetIdentity();
  out.m[0] = 2.0f / width;
  out.m[5] = -2.0f / height;
  out.m[12] = -1.0f;
  out.m[13] = 1.0f;
}

// Loaded shaders are unloaded before they are destroyed. The pending draw is dropped so that no
// flush refers to the caches freed here.
void Render::ReleaseDeviceObjects() {
  for (Shader* shader : {static_cast<Shader*>(mShaderGeom.get()), static_cast<Shader*>(mShaderMult.get()),
                         static_cast<Shader*>(mShaderTint.get())}) {
    if (shader && shader->IsLoaded()) shader->UnLoad();
  }
  mShaderGeom.reset();
  mShaderMult.reset();
  mShaderTint.reset();
  mVertexCaches.clear();
  mIndexCache16.reset();
  mIndexCache32.reset();
  mPending = {};
  ResetStateCaches();
}

// Forgets both the device and the requested state. Format index -1 matches no format, so the next
// vertex buffer writes its format. mDirty makes the next draw run RecordStateChanges, and an
// unknown recorded target makes RecordTarget write one. Hints go back to 0.
void Render::ResetStateCaches() {
  mDevice = {};
  mRequested = {};
  mDeviceFormatIndex = -1;
  mDirty = true;
  mLastBlock = nullptr;
  mRecordedTarget = nullptr;
  mRecordedTargetKnown = false;
  mDeviceHints = 0;
}

QSResultEnum Render::RequestRenderTarget(Texture* target) {
  if (target != mRequested.target) {
    mRequested.target = target;
    mDirty = true;
  }
  // The block last passed may ask for another target: a context passing it unchanged must
  // have it read again, or it would draw into this one.
  mLastBlock = nullptr;
  return QS_OK;
}

// Packs the values back to back, with no padding, into one stack buffer and writes it in a single
// call. ReplayRecords must Get the same types in the same order. False when the stream takes fewer
// bytes than the record, which means it cannot grow.
template <class... T>
bool Render::Put(const T&... values) {
  constexpr std::size_t size = (sizeof(T) + ...);
  std::uint8_t bytes[size];
  std::size_t at = 0;
  ((std::memcpy(bytes + at, &values, sizeof(T)), at += sizeof(T)), ...);
  return mCommands.Write(bytes, size) == size;
}

// When the device is not ready, the stream is rewound, so whatever this frame has recorded so far
// is dropped.
bool Render::CheckDeviceReady() {
  if (CheckDevice()) return true;
  mCommands.Seek(0, base::SeekBegin);
  return false;
}

// Visits the vertex caches in format order, then the 16-bit and then the 32-bit index cache,
// skipping null ones.
template <class F>
static void ForEachCache(const std::vector<std::unique_ptr<BufferDoubleCacheBase>>& vertexCaches,
                         BufferDoubleCacheBase* index16, BufferDoubleCacheBase* index32, F&& f) {
  for (const auto& cache : vertexCaches) {
    if (cache) f(*cache);
  }
  if (index16) f(*index16);
  if (index32) f(*index32);
}

QSResultEnum Render::RecordBeginScene() {
  mInScene = true;
  QSResultEnum result = Put(Opcode::BeginScene) ? QS_OK : QS_FAIL;
  // Caches begin in that order, and the first failure stops any later cache from beginning.
  ForEachCache(mVertexCaches, mIndexCache16.get(), mIndexCache32.get(), [&](BufferDoubleCacheBase& cache) {
    if (result == QS_OK) result = cache.Begin();
  });
  if (result != QS_OK) {
    // A cache still begun means an earlier frame was left unfinished. End them all and drop
    // what that frame recorded, so that this one bad frame does not fail every later one.
    ForEachCache(mVertexCaches, mIndexCache16.get(), mIndexCache32.get(),
                 [](BufferDoubleCacheBase& cache) { cache.End(); });
    mInScene = false;
    mPending = {};
    mCommands.Seek(0, base::SeekBegin);
    QS_LOG(L"cannot begin the scene; the frame's commands are dropped\n");
  }
  return result;
}

// Every cache is ended even after one fails, and the first error is the one reported. The pending
// draw is flushed before the EndScene record so that it stays inside the scene.
QSResultEnum Render::RecordEndScene() {
  mInScene = false;
  QSResultEnum result = QS_OK;
  ForEachCache(mVertexCaches, mIndexCache16.get(), mIndexCache32.get(), [&](BufferDoubleCacheBase& cache) {
    const QSResultEnum ended = cache.End();
    if (result == QS_OK) result = ended;
  });
  const QSResultEnum flushed = FlushPendingDraw();
  if (result == QS_OK) result = flushed;
  if (!Put(Opcode::EndScene) && result == QS_OK) result = QS_FAIL;
  return result;
}

QSResultEnum Render::RecordPresent() { return Put(Opcode::Present) ? QS_OK : QS_FAIL; }

// Tracks the target last written to the stream, apart from mDevice.target, and writes only a
// change. It also marks the state dirty, so the next draw runs RecordStateChanges. The recorded
// target is updated even when the write fails; the false return carries that failure.
bool Render::RecordTarget() {
  if (mRecordedTargetKnown && mRequested.target == mRecordedTarget) return true;
  const bool written = mRequested.target ? Put(Opcode::SetTarget, mRequested.target) : Put(Opcode::SetBackBuffer);
  mRecordedTarget = mRequested.target;
  mRecordedTargetKnown = true;
  mDirty = true;
  return written;
}

// The pending draw is flushed first so that it lands before the clear. The target is recorded so
// that the clear reaches the requested target and not the last one written.
QSResultEnum Render::RecordClear(std::uint32_t flags, const Color& colour, float z, std::uint32_t stencil) {
  QSResultEnum result = FlushPendingDraw();
  if (!RecordTarget() && result == QS_OK) result = QS_FAIL;
  if (!Put(Opcode::Clear, flags, colour.r, colour.g, colour.b, colour.a, z, stencil) && result == QS_OK) {
    result = QS_FAIL;
  }
  return result;
}

// A block passed again by pointer is skipped unless `force`, so a block changed in place needs
// `force`. The scissor rectangle is taken only when the block enables scissor, and depth writing
// only when it enables depth; a disabled block keeps the earlier values.
void Render::SetState(const RenderState* block, bool force) {
  if (!block || (block == mLastBlock && !force)) return;
  mLastBlock = block;
  auto take = [this](auto& requested, const auto& wanted) {
    if (requested == wanted) return;
    requested = wanted;
    mDirty = true;
  };
  take(mRequested.target, block->target);
  take(mRequested.shader, block->shader);
  take(mRequested.vertexBuffer, block->vertexBuffer);
  take(mRequested.indexBuffer, block->indexBuffer);
  take(mRequested.blend, block->blend);
  take(mRequested.scissorEnable, block->scissorEnable);
  if (block->scissorEnable) take(mRequested.scissor, block->scissor);
  take(mRequested.depthEnable, block->depthEnable);
  if (block->depthEnable) take(mRequested.depthWrite, block->depthWrite);
}

bool Render::VariablesChanged() const { return mRequested.shader && mRequested.shader->VariablesChanged(); }

// Writes only the fields that differ from mDevice, and updates mDevice even when a write fails;
// the failure is gathered in `ok`. On a shader change the old shader is unbound before the new one
// is bound. Shader variables are written whenever the shader reports a change, dirty or not.
QSResultEnum Render::RecordStateChanges() {
  bool ok = true;
  if (mDirty) {
    ok = RecordTarget() && ok;
    mDevice.target = mRequested.target;

    if (mRequested.shader != mDevice.shader) {
      ok = Put(Opcode::SetShader, mRequested.shader) && ok;
      if (mDevice.shader) mDevice.shader->OnUnbind();
      if (mRequested.shader) mRequested.shader->OnBind();
      mDevice.shader = mRequested.shader;
    }
    if (mRequested.vertexBuffer != mDevice.vertexBuffer) {
      Buffer* buffer = mRequested.vertexBuffer;
      // A null buffer sets the format index to -1, so the next real buffer always writes its
      // format.
      const int formatIndex = buffer ? buffer->GetFormatIndex() : -1;
      if (buffer && formatIndex != mDeviceFormatIndex) {
        ok = Put(Opcode::VertexFormat, static_cast<std::uint32_t>(formatIndex)) && ok;
      }
      ok = Put(Opcode::VertexBuffer, buffer) && ok;
      mDevice.vertexBuffer = buffer;
      mDeviceFormatIndex = formatIndex;
    }
    if (mRequested.indexBuffer != mDevice.indexBuffer) {
      ok = Put(Opcode::IndexBuffer, mRequested.indexBuffer) && ok;
      mDevice.indexBuffer = mRequested.indexBuffer;
    }
    if (mRequested.blend != mDevice.blend) {
      ok = Put(Opcode::Blend, static_cast<std::uint32_t>(mRequested.blend)) && ok;
      mDevice.blend = mRequested.blend;
    }
    if (mRequested.scissorEnable != mDevice.scissorEnable) {
      ok = Put(Opcode::ScissorEnable, static_cast<std::uint8_t>(mRequested.scissorEnable)) && ok;
      mDevice.scissorEnable = mRequested.scissorEnable;
    }
    if (mRequested.scissorEnable && !(mRequested.scissor == mDevice.scissor)) {
      const ScissorRect& r = mRequested.scissor;
      ok = Put(Opcode::ScissorRect, std::int32_t{r.x}, std::int32_t{r.y}, std::int32_t{r.width},
               std::int32_t{r.height}) &&
           ok;
      mDevice.scissor = r;
    }
    if (mRequested.depthEnable != mDevice.depthEnable ||
        (mRequested.depthEnable && mRequested.depthWrite != mDevice.depthWrite)) {
      // The write flag goes into the record only when depth is enabled, which is the layout
      // ReplayRecords reads back.
      if (mRequested.depthEnable) {
        ok = Put(Opcode::Depth, std::uint8_t{1}, static_cast<std::uint8_t>(mRequested.depthWrite)) && ok;
        mDevice.depthWrite = mRequested.depthWrite;
      } else {
        ok = Put(Opcode::Depth, std::uint8_t{0}) && ok;
      }
      mDevice.depthEnable = mRequested.depthEnable;
    }
    mDirty = false;
  }
  if (VariablesChanged()) {
    ShaderImpl* shader = mRequested.shader;
    ok = Put(Opcode::ShaderVariables, shader) && ok;
    ok = shader->WriteVariables(mCommands) == QS_OK && ok;
  }
  return ok ? QS_OK : QS_FAIL;
}

// Extends the pending draw when it is a non-indexed draw of the same list type, nothing has
// changed, and `start` follows it. For example, a pending triangle list at start 0 with 2
// triangles and a draw at start 6 with 1 triangle become one draw of 3. Otherwise the pending draw
// is flushed before the state changes are recorded, so it still runs with the state it was made
// under.
QSResultEnum Render::RecordDraw(int type, std::uint32_t start, std::uint32_t count) {
  const bool changed = mDirty || VariablesChanged();
  const std::uint32_t step = MergeStep(type);
  if (!mPending.indexed && mPending.type == type && mPending.count != 0 && step != 0 && !changed &&
      Follows(start, mPending.start, step, mPending.count)) {
    mPending.count += count;
    return QS_OK;
  }
  QSResultEnum result = FlushPendingDraw();
  if (changed) {
    const QSResultEnum recorded = RecordStateChanges();
    if (result == QS_OK) result = recorded;
  }
  // Clearing mPending also sets `indexed` false and hints 0, so a flush of this draw writes hints
  // 0 if the device holds others.
  mPending = {};
  mPending.type = type;
  mPending.start = start;
  mPending.count = count;
  return result;
}

// Merges like RecordDraw, and the vertex range becomes the union of both ranges. For example,
// pending vertices 10 to 30 (minVertex 10, count 20) and new vertices 25 to 40 give minVertex 10
// and vertexCount 30. The end is summed in 64 bits so it cannot wrap. Hints are ANDed, so only
// hints that both draws carry remain.
QSResultEnum Render::RecordDrawIndexed(int type, std::uint32_t start, std::uint32_t count, std::uint32_t minVertex,
                                       std::uint32_t vertexCount, unsigned hints) {
  const bool changed = mDirty || VariablesChanged();
  const std::uint32_t step = MergeStep(type);
  if (mPending.indexed && mPending.type == type && mPending.count != 0 && step != 0 && !changed &&
      Follows(start, mPending.start, step, mPending.count)) {
    mPending.count += count;
    const std::uint32_t lowest = std::min(mPending.minVertex, minVertex);
    const std::uint64_t end = std::max(std::uint64_t{minVertex} + vertexCount,
                                       std::uint64_t{mPending.minVertex} + mPending.vertexCount);
    mPending.minVertex = lowest;
    mPending.vertexCount = static_cast<std::uint32_t>(end - lowest);
    mPending.hints &= hints;
    return QS_OK;
  }
  QSResultEnum result = FlushPendingDraw();
  if (changed) {
    const QSResultEnum recorded = RecordStateChanges();
    if (result == QS_OK) result = recorded;
  }
  mPending.indexed = true;
  mPending.type = type;
  mPending.start = start;
  mPending.count = count;
  mPending.minVertex = minVertex;
  mPending.vertexCount = vertexCount;
  // The buffer is alive now; by the flush a later state change may have dropped it.
  mPending.indexSize = mDevice.indexBuffer ? mDevice.indexBuffer->GetElementSize() : 0;
  mPending.hints = hints;
  return result;
}

// Hints are written before the draw they apply to, and only when they differ from the ones the
// device was last given. The pending draw is cleared even when a write fails.
QSResultEnum Render::FlushPendingDraw() {
  bool ok = true;
  if (mPending.count != 0) {
    if (mPending.hints != mDeviceHints) {
      ok = Put(Opcode::DrawHints, std::uint32_t{mPending.hints});
      mDeviceHints = mPending.hints;
    }
    const auto type = static_cast<std::uint32_t>(mPending.type);
    ok = (mPending.indexed ? Put(Opcode::DrawIndexed, type, mPending.indexSize, mPending.start, mPending.count,
                                 mPending.minVertex, mPending.vertexCount)
                           : Put(Opcode::Draw, type, mPending.start, mPending.count)) &&
         ok;
  }
  mPending = {};
  return ok ? QS_OK : QS_FAIL;
}

// The End record terminates the read-back. The recorded size is taken before the rewind, and the
// rewind makes the next frame record from position 0. If End itself cannot be written, nothing is
// replayed.
QSResultEnum Render::Replay() {
  const bool ended = Put(Opcode::End);
  const std::uint32_t size = mCommands.GetPosition();
  mCommands.Seek(0, base::SeekBegin);
  QSResultEnum result = QS_FAIL;
  if (ended) {
    CommandReader reader(mCommands.GetData(), size);
    result = ReplayRecords(reader);
  } else {
    QS_LOG(L"the command stream cannot grow; the frame is dropped\n");
  }
  if (result != QS_OK) {
    // The device is left in an unknown state: close the scene the stream opened and have
    // the next frame record its state and shader variables in full.
    if (mDeviceInScene) {
      mDeviceInScene = false;
      EndScene();
    }
    // The caches now take the back end to have no hints: so it must.
    SetDrawHints(0);
    ResetStateCaches();
    for (ShaderImpl* shader : mShaderImpls.Items()) shader->MarkAllVariables();
    mPending = {};
  }
  return result;
}

// Reads each record with the same types Put wrote. A record cut short fails with a log line. The
// first device call that fails stops the replay and returns its result.
QSResultEnum Render::ReplayRecords(CommandReader& reader) {
  auto shortRecord = [](std::uint32_t opcode) {
    QS_LOG(L"the command stream ends inside a record of opcode %d\n") << static_cast<int>(opcode);
    return QS_FAIL;
  };
  for (;;) {
    std::uint32_t opcode = 0;
    if (!reader.Get(opcode)) return shortRecord(opcode);
    QSResultEnum result = QS_OK;
    switch (static_cast<Opcode>(opcode)) {
      case Opcode::Clear: {
        std::uint32_t flags = 0, stencil = 0;
        Color colour;
        float z = 0.0f;
        if (!reader.Get(flags) || !reader.Get(colour.r) || !reader.Get(colour.g) || !reader.Get(colour.b) ||
            !reader.Get(colour.a) || !reader.Get(z) || !reader.Get(stencil)) {
          return shortRecord(opcode);
        }
        result = Clear(flags, colour, z, stencil);
        break;
      }
      case Opcode::BeginScene:
        result = BeginScene();
        if (result == QS_OK) mDeviceInScene = true;
        break;
      case Opcode::EndScene:
        mDeviceInScene = false;
        result = EndScene();
        break;
      case Opcode::Present: result = DoPresent(); break;
      case Opcode::SetTarget: {
        Texture* target = nullptr;
        if (!reader.Get(target)) return shortRecord(opcode);
        result = SetRenderTarget(target);
        break;
      }
      case Opcode::SetBackBuffer: result = SetRenderTarget(nullptr); break;
      case Opcode::SetShader: {
        ShaderImpl* shader = nullptr;
        if (!reader.Get(shader)) return shortRecord(opcode);
        result = SetShader(shader);
        break;
      }
      case Opcode::ShaderVariables: {
        ShaderImpl* shader = nullptr;
        if (!reader.Get(shader)) return shortRecord(opcode);
        // A null shader fails the record, because its variable payload cannot be read and skipped
        // without it.
        result = shader ? shader->ReadVariables(reader) : QS_FAIL;
        break;
      }
      case Opcode::VertexFormat: {
        std::uint32_t index = 0;
        if (!reader.Get(index)) return shortRecord(opcode);
        result = SetVertexFormat(static_cast<int>(index));
        break;
      }
      case Opcode::VertexBuffer: {
        Buffer* buffer = nullptr;
        if (!reader.Get(buffer)) return shortRecord(opcode);
        result = SetStreamSource(buffer);
        break;
      }
      case Opcode::IndexBuffer: {
        Buffer* buffer = nullptr;
        if (!reader.Get(buffer)) return shortRecord(opcode);
        result = SetIndices(buffer);
        break;
      }
      case Opcode::Blend: {
        std::uint32_t mode = 0;
        if (!reader.Get(mode)) return shortRecord(opcode);
        result = SetBlendMode(static_cast<int>(mode));
        break;
      }
      case Opcode::ScissorEnable: {
        std::uint8_t enable = 0;
        if (!reader.Get(enable)) return shortRecord(opcode);
        result = EnableScissor(enable != 0);
        break;
      }
      case Opcode::ScissorRect: {
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        if (!reader.Get(x) || !reader.Get(y) || !reader.Get(width) || !reader.Get(height)) {
          return shortRecord(opcode);
        }
        result = SetScissorRect({x, y, width, height});
        break;
      }
      case Opcode::Depth: {
        std::uint8_t enable = 0, write = 0;
        // The write byte exists only when `enable` is nonzero, which mirrors RecordStateChanges.
        if (!reader.Get(enable) || (enable != 0 && !reader.Get(write))) return shortRecord(opcode);
        result = EnableDepth(enable != 0, write != 0);
        break;
      }
      case Opcode::Draw: {
        std::uint32_t type = 0, start = 0, count = 0;
        if (!reader.Get(type) || !reader.Get(start) || !reader.Get(count)) return shortRecord(opcode);
        result = DrawPrimitive(static_cast<int>(type), start, count);
        break;
      }
      case Opcode::DrawIndexed: {
        std::uint32_t type = 0, indexSize = 0, start = 0, count = 0, minVertex = 0, vertexCount = 0;
        if (!reader.Get(type) || !reader.Get(indexSize) || !reader.Get(start) || !reader.Get(count) ||
            !reader.Get(minVertex) || !reader.Get(vertexCount)) {
          return shortRecord(opcode);
        }
        result = DrawIndexedPrimitive(static_cast<int>(type), indexSize, start, count, minVertex, vertexCount);
        break;
      }
      case Opcode::DrawHints: {
        std::uint32_t hints = 0;
        if (!reader.Get(hints)) return shortRecord(opcode);
        result = SetDrawHints(hints);
        break;
      }
      case Opcode::End: return QS_OK;
      default: break;  // unused and unknown opcodes carry no payload
    }
    if (result != QS_OK) return result;
  }
}

// `out` is set in every case, to null when the shader was never made; the result tells which. The
// pointer holds no reference count, so it is valid only while the renderer keeps the shader.
QSResultEnum Render::GetShaderGeom(resource::ResourcePtr& out) const {
  out.SetUncounted(mShaderGeom.get());
  return mShaderGeom ? QS_OK : QS_FAIL;
}

QSResultEnum Render::GetShaderTexturedMult(resource::ResourcePtr& out) const {
  out.SetUncounted(mShaderMult.get());
  return mShaderMult ? QS_OK : QS_FAIL;
}

QSResultEnum Render::GetShaderTexturedTint(resource::ResourcePtr& out) const {
  out.SetUncounted(mShaderTint.get());
  return mShaderTint ? QS_OK : QS_FAIL;
}

bool Render::IsBuiltInTextured(const Shader* shader) const {
  return shader && (shader == mShaderMult.get() || shader == mShaderTint.get());
}

// Null for an index out of range and for a format that was given no cache in InitRender.
BufferDoubleCacheBase* Render::GetVertexCache(int formatIndex) const {
  if (formatIndex < 0 || static_cast<std::size_t>(formatIndex) >= mVertexCaches.size()) return nullptr;
  return mVertexCaches[static_cast<std::size_t>(formatIndex)].get();
}

// A removed object leaves the state caches too: a new object made at its address must not
// pass for one the device already has.
void Render::AddBuffer(Buffer* buffer) { mBuffers.Add(buffer); }

// Clearing the vertex buffer also forgets its format, so a buffer made later at the same address
// rewrites the format. mDirty makes the next draw compare the state again.
void Render::RemoveBuffer(Buffer* buffer) {
  mBuffers.Remove(buffer);
  if (mDevice.vertexBuffer == buffer) {
    mDevice.vertexBuffer = nullptr;
    mDeviceFormatIndex = -1;
  }
  if (mDevice.indexBuffer == buffer) mDevice.indexBuffer = nullptr;
  if (mRequested.vertexBuffer == buffer) mRequested.vertexBuffer = nullptr;
  if (mRequested.indexBuffer == buffer) mRequested.indexBuffer = nullptr;
  mDirty = true;
}

void Render::AddTexture(Texture* texture) { mTextures.Add(texture); }

// Marking the recorded target unknown makes RecordTarget write a target again, even if a new
// texture takes this address. Every shader drops its reference to the texture.
void Render::RemoveTexture(Texture* texture) {
  mTextures.Remove(texture);
  if (mRecordedTarget == texture) mRecordedTargetKnown = false;
  if (mDevice.target == texture) mDevice.target = nullptr;
  for (ShaderImpl* shader : mShaderImpls.Items()) shader->ForgetTexture(texture);
}

void Render::AddShaderImpl(ShaderImpl* shader) { mShaderImpls.Add(shader); }

// Clears the shader from both the device and the requested state and marks the state dirty, so the
// next draw binds whichever shader is requested by then.
void Render::RemoveShaderImpl(ShaderImpl* shader) {
  mShaderImpls.Remove(shader);
  if (mDevice.shader == shader) mDevice.shader = nullptr;
  if (mRequested.shader == shader) mRequested.shader = nullptr;
  mDirty = true;
}

}  // namespace render
