#pragma once
// The renderer's vertex and index buffers on the graphics device (Platform/Gpu). Dynamic
// buffers live in the device's default pool and are given back across a device reset.

#include <cstdint>

#include "Core/Render/Buffer.h"
#include "Platform/Gpu/Device.h"

namespace render {

class RenderDX9;
struct VertexFormat;

class VertexBufferImplDX9 final : public Buffer {
 public:
  VertexBufferImplDX9(RenderDX9* render, const VertexFormat& format, std::uint32_t count, bool dynamic);
  ~VertexBufferImplDX9() override;

  QSResultEnum Lock() override;
  QSResultEnum Unlock() override;
  QSResultEnum OnRestore() override;
  QSResultEnum OnLost() override;
  QSResultEnum Create() override;

  gpu::VertexBuffer* GetDeviceBuffer() const { return mBuffer.Get(); }
  std::uint32_t GetFormatBits() const { return mFormatBits; }
  bool IsDynamic() const { return mDynamic; }

 private:
  gpu::Ref<gpu::VertexBuffer> mBuffer;
  bool mDynamic;
  std::uint32_t mFormatBits;
};

class IndexBufferImplDX9 final : public Buffer {
 public:
  // `indexSize` is 2 or 4 bytes.
  IndexBufferImplDX9(RenderDX9* render, std::uint32_t indexSize, std::uint32_t count, bool dynamic);
  ~IndexBufferImplDX9() override;

  QSResultEnum Lock() override;
  QSResultEnum Unlock() override;
  QSResultEnum OnRestore() override;
  QSResultEnum OnLost() override;
  QSResultEnum Create() override;

  gpu::IndexBuffer* GetDeviceBuffer() const { return mBuffer.Get(); }
  bool IsDynamic() const { return mDynamic; }

 private:
  gpu::Ref<gpu::IndexBuffer> mBuffer;
  bool mDynamic;
};

}  // namespace render
