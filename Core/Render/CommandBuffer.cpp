/*
 * Grows the frame's command buffer and reads a recorded stream back, copying at most the bytes
 * left before its recorded end.
 */
#include "Core/Render/CommandBuffer.h"

#include <algorithm>
#include <cstdint>

namespace render {

void CommandBuffer::Resize(std::uint32_t size, bool keep) {
  const std::uint32_t capacity = GetSize();
  if (size <= capacity) return;
  const std::uint64_t grown = std::uint64_t{capacity} * 3 / 2;
  // With a capacity of 1000, a need of 1200 gets 1500; a need of 2000 gets 3024, because 1.5 times
  // falls short.
  std::uint64_t wanted = grown >= size ? grown : std::uint64_t{size} + 1024;
  wanted = std::min<std::uint64_t>(wanted, UINT32_MAX);
  MemoryStream::Resize(static_cast<std::uint32_t>(wanted), keep);
}

std::uint32_t CommandReader::Read(void* buffer, std::uint32_t count) {
  const std::uint32_t n = std::min(count, mSize - mPosition);
  if (n > 0) std::memcpy(buffer, mData + mPosition, n);
  mPosition += n;
  return n;
}

std::uint32_t CommandReader::Seek(std::int64_t offset, int origin) {
  mPosition = ClampedSeek(mPosition, mSize, offset, origin);
  return mPosition;
}

}  // namespace render
