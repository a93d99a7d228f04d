/*
 * Backs the renderer's vertex and index buffers with device buffers. Create sizes the device
 * buffer as count times element size in 64-bit arithmetic, and rejects zero bytes or anything over
 * 32 bits. Lock maps the whole buffer, discarding a dynamic one's old contents, and hands the
 * pointer to the base Buffer. Unlock reports to the device only the bytes covered by the used
 * elements. OnLost drops dynamic buffers, and OnRestore recreates them through Create; managed
 * ones are kept across a reset.
 */
#include "Core/Render/DX9/BufferDX9.h"

#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/VertexFormat.h"

namespace render {

namespace {

std::uint32_t Usage(bool dynamic) {
  // Every buffer is write-only; dynamic ones also take the dynamic usage that pairs with the
  // discard lock in LockDevice.
  return dynamic ? (gpu::usage::kDynamic | gpu::usage::kWriteOnly) : gpu::usage::kWriteOnly;
}

// Dynamic buffers go in the default pool, which a device reset does not keep; static ones go in
// the managed pool, which the device restores itself.
gpu::Pool PoolOf(bool dynamic) { return dynamic ? gpu::Pool::Default : gpu::Pool::Managed; }

// Locks a device buffer whole, discarding what a dynamic one held.
template <class B>
QSResultEnum LockDevice(B* buffer, bool dynamic, void** data) {
  if (!buffer) return QS_FAIL;
  const std::uint32_t flags = dynamic ? gpu::lock::kDiscard : gpu::lock::kNone;
  // A lock that succeeds but yields a null pointer still counts as a failure.
  return gpu::Succeeded(buffer->Lock(flags, data)) && *data ? QS_OK : QS_FAIL;
}

// The caches fill a buffer from its start: only the elements taken reach the device.
std::uint32_t WrittenBytes(const Buffer& buffer) { return buffer.GetUsed() * buffer.GetElementSize(); }

}  // namespace

VertexBufferImplDX9::VertexBufferImplDX9(RenderDX9* render, const VertexFormat& format, std::uint32_t count,
                                         bool dynamic)
    : Buffer(render, format.stride, count, format.index),
      mDynamic(dynamic),
      mFormatBits(format.formatBits) {}

VertexBufferImplDX9::~VertexBufferImplDX9() = default;

QSResultEnum VertexBufferImplDX9::Create() {
  gpu::Device* device = RenderDX9::DeviceOf(GetRender());
  // Fails when a device buffer already exists, so Create builds a buffer once per loss; OnRestore
  // calls it only after OnLost has cleared mBuffer.
  if (mBuffer || !device) return QS_FAIL;
  const std::uint64_t bytes = std::uint64_t{GetCount()} * GetElementSize();
  // For example, 70,000 vertices of 32 bytes make 2,240,000 bytes. A count of zero fails instead
  // of creating an empty buffer.
  if (bytes == 0 || bytes > 0xFFFFFFFFu) return QS_FAIL;
  return gpu::Succeeded(device->CreateVertexBuffer(static_cast<std::uint32_t>(bytes), Usage(mDynamic), mFormatBits,
                                                   PoolOf(mDynamic), mBuffer))
             ? QS_OK
             : QS_FAIL;
}

QSResultEnum VertexBufferImplDX9::Lock() {
  if (IsLocked()) return QS_FAIL;
  void* data = nullptr;
  const QSResultEnum result = LockDevice(mBuffer.Get(), mDynamic, &data);
  if (result == QS_OK) SetLocked(static_cast<std::uint8_t*>(data));
  return result;
}

QSResultEnum VertexBufferImplDX9::Unlock() {
  if (!IsLocked()) return QS_FAIL;
  // For example, 100 used elements of 32 bytes pass 3200 to the device's Unlock.
  const std::uint32_t written = WrittenBytes(*this);
  SetUnlocked();
  return mBuffer && gpu::Succeeded(mBuffer->Unlock(written)) ? QS_OK : QS_FAIL;
}

QSResultEnum VertexBufferImplDX9::OnLost() {
  // A buffer lost in the middle of a frame comes back unlocked: its memory is gone.
  if (IsLocked()) {
    if (mBuffer) mBuffer->Unlock();
    SetUnlocked();
  }
  // Managed buffers survive the reset and are kept. Dynamic ones are released so that the device
  // Reset can succeed.
  if (mDynamic) mBuffer = nullptr;
  return QS_OK;
}

QSResultEnum VertexBufferImplDX9::OnRestore() {
  if (!mDynamic || mBuffer) return QS_OK;
  return Create();
}

IndexBufferImplDX9::IndexBufferImplDX9(RenderDX9* render, std::uint32_t indexSize, std::uint32_t count, bool dynamic)
    : Buffer(render, indexSize, count, -1), mDynamic(dynamic) {}

IndexBufferImplDX9::~IndexBufferImplDX9() = default;

QSResultEnum IndexBufferImplDX9::Create() {
  gpu::Device* device = RenderDX9::DeviceOf(GetRender());
  if (mBuffer || !device) return QS_FAIL;
  // Only 16- and 32-bit indices map to a device index format.
  if (GetElementSize() != 2 && GetElementSize() != 4) return QS_FAIL;
  const std::uint64_t bytes = std::uint64_t{GetCount()} * GetElementSize();
  if (bytes == 0 || bytes > 0xFFFFFFFFu) return QS_FAIL;
  const gpu::Format format = GetElementSize() == 2 ? gpu::Format::Index16 : gpu::Format::Index32;
  return gpu::Succeeded(device->CreateIndexBuffer(static_cast<std::uint32_t>(bytes), Usage(mDynamic), format,
                                                  PoolOf(mDynamic), mBuffer))
             ? QS_OK
             : QS_FAIL;
}

QSResultEnum IndexBufferImplDX9::Lock() {
  if (IsLocked()) return QS_FAIL;
  void* data = nullptr;
  const QSResultEnum result = LockDevice(mBuffer.Get(), mDynamic, &data);
  if (result == QS_OK) SetLocked(static_cast<std::uint8_t*>(data));
  return result;
}

QSResultEnum IndexBufferImplDX9::Unlock() {
  if (!IsLocked()) return QS_FAIL;
  const std::uint32_t written = WrittenBytes(*this);
  SetUnlocked();
  return mBuffer && gpu::Succeeded(mBuffer->Unlock(written)) ? QS_OK : QS_FAIL;
}

QSResultEnum IndexBufferImplDX9::OnLost() {
  if (IsLocked()) {
    if (mBuffer) mBuffer->Unlock();
    SetUnlocked();
  }
  if (mDynamic) mBuffer = nullptr;
  return QS_OK;
}

QSResultEnum IndexBufferImplDX9::OnRestore() {
  if (!mDynamic || mBuffer) return QS_OK;
  return Create();
}

}  // namespace render
