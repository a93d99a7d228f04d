/*
 * Serves reads from one cached block of the source. A read copies from the block while the
 * position lies inside it, and otherwise seeks the source and refills the block from the position.
 * Size and starting position are taken from the source once, at construction.
 */
#include "Core/Base/ReadAheadStream.h"

#include <algorithm>
#include <cstring>

namespace base {

// A block size of 0 becomes 1, so each refill asks for at least one byte.
ReadAheadStream::ReadAheadStream(Stream& source, std::uint32_t block)
    : mSource(source),
      mSize(source.GetSize()),
      mPosition(source.Seek(0, SeekCurrent)),
      mBlock(std::make_unique_for_overwrite<std::uint8_t[]>(std::max(block, 1u))),
      mBlockSize(std::max(block, 1u)) {}

std::uint32_t ReadAheadStream::Read(void* buffer, std::uint32_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::uint32_t done = 0;
  while (done < count && mPosition < mSize) {
    if (mPosition < mBlockStart || mPosition >= mBlockStart + mBlockFill) {
      // The source is positioned where this stream is, then read a block ahead.
      if (mSource.Seek(mPosition, SeekBegin) != mPosition) break;
      mBlockStart = mPosition;
      mBlockFill = mSource.Read(mBlock.get(), std::min(mBlockSize, mSize - mPosition));
      // A source that returns nothing ends the read short, keeping the bytes already copied.
      if (mBlockFill == 0) break;
    }
    const std::uint32_t offset = mPosition - mBlockStart;
    const std::uint32_t n = std::min(count - done, mBlockFill - offset);
    std::memcpy(out + done, mBlock.get() + offset, n);
    done += n;
    mPosition += n;
  }
  return done;
}

std::uint32_t ReadAheadStream::Write(const void*, std::uint32_t) { return 0; }

std::uint32_t ReadAheadStream::Seek(std::int64_t offset, int origin) {
  mPosition = ClampedSeek(mPosition, mSize, offset, origin);
  return mPosition;
}

}  // namespace base
