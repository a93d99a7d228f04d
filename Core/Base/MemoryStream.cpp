/*
 * Keeps the stream's bytes in one owned buffer of exactly its size. Reads copy out from the
 * position, writes grow the buffer through the virtual Resize before copying in, and seeks are
 * clamped to the size.
 */
#include "Core/Base/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace base {

MemoryStream::MemoryStream(const void* bytes, std::uint32_t size) {
  Resize(size, false);
  if (size > 0) std::memcpy(mBuffer.get(), bytes, size);
}

std::uint32_t MemoryStream::Read(void* buffer, std::uint32_t count) {
  const std::uint32_t n = std::min(count, mSize - mPosition);
  if (n == 0) return 0;
  std::memcpy(buffer, mBuffer.get() + mPosition, n);
  mPosition += n;
  return n;
}

std::uint32_t MemoryStream::Write(const void* buffer, std::uint32_t count) {
  if (count == 0) return 0;
  const std::uint64_t end = std::uint64_t{mPosition} + count;
  // The end must fit in 32 bits: position 4294967290 plus 10 bytes would pass UINT32_MAX, so
  // nothing is written.
  if (end > UINT32_MAX) return 0;
  if (end > mSize) Resize(static_cast<std::uint32_t>(end), true);
  // An override of Resize may not reach the size asked for, and then nothing is written.
  if (end > mSize) return 0;
  std::memcpy(mBuffer.get() + mPosition, buffer, count);
  mPosition += count;
  return count;
}

std::uint32_t MemoryStream::Seek(std::int64_t offset, int origin) {
  mPosition = ClampedSeek(mPosition, mSize, offset, origin);
  return mPosition;
}

void MemoryStream::Resize(std::uint32_t size, bool keep) {
  if (keep && size == mSize) return;
  std::unique_ptr<std::uint8_t[]> buffer;
  if (size > 0) buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  if (keep && mBuffer && size > 0) std::memcpy(buffer.get(), mBuffer.get(), std::min(mSize, size));
  mBuffer = std::move(buffer);
  mSize = size;
  mPosition = std::min(mPosition, size);
}

}  // namespace base
