#pragma once
// The command stream of a frame: u32 opcodes, each followed by its payload, recorded by
// the renderer and replayed into the device operations at the end of the frame. Pointers
// are written at native size and mean something only within the frame that wrote them.

#include <bit>
#include <cstdint>
#include <cstring>

#include "Core/Base/MemoryStream.h"

namespace render {

static_assert(std::endian::native == std::endian::little, "the command stream is little-endian");

enum class Opcode : std::uint32_t {
  Clear = 0,           // u32 flags; f32 r, g, b, a; f32 z; u32 stencil
  BeginScene = 1,      //
  EndScene = 2,        //
  Present = 3,         //
  SetTarget = 4,       // texture pointer
  SetBackBuffer = 5,   //
  SetShader = 6,       // shader implementation pointer
  ShaderVariables = 7, // shader implementation pointer; u8 n; n x (u8 index, the variable's record)
  VertexFormat = 8,    // u32 format index
  VertexBuffer = 9,    // buffer pointer
  IndexBuffer = 10,    // buffer pointer
  Blend = 11,          // u32 mode
  ScissorEnable = 12,  // u8
  ScissorRect = 13,    // i32 x, y, width, height
  Depth = 14,          // u8 enable; u8 write only when enable is non-zero
  // 15 is not used; the replay skips it like any other unknown value
  Draw = 16,           // u32 type, start vertex, primitive count
  DrawIndexed = 17,    // u32 type, index size, start index, primitive count, min vertex, vertex count
  End = 18,            // stops the replay
  DrawHints = 19,      // u32 hints of the draws that follow
};

// Grows to 1.5 times its capacity, or to the need plus 1024 bytes when that is not enough,
// and never shrinks: a replay rewinds it and the next frame overwrites it from the start,
// so the steady state allocates nothing.
class CommandBuffer final : public base::MemoryStream {
 public:
  void Resize(std::uint32_t size, bool keep) override;
  std::uint32_t GetCapacity() const { return GetSize(); }
};

// Reads a recorded stream up to where the recording ended, never into the stale bytes of
// earlier frames behind it.
class CommandReader final : public base::Stream {
 public:
  CommandReader(const std::uint8_t* data, std::uint32_t size) : mData(data), mSize(size) {}

  std::uint32_t GetSize() const override { return mSize; }
  bool IsEof() const override { return mPosition == mSize; }
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t Write(const void*, std::uint32_t) override { return 0; }
  std::uint32_t Seek(std::int64_t offset, int origin) override;

  // One value; false (and nothing read) when fewer bytes remain.
  template <class T>
  bool Get(T& value) {
    if (mSize - mPosition < sizeof(T)) return false;
    std::memcpy(&value, mData + mPosition, sizeof(T));
    mPosition += sizeof(T);
    return true;
  }

 private:
  const std::uint8_t* mData;
  std::uint32_t mSize;
  std::uint32_t mPosition = 0;
};

}  // namespace render
