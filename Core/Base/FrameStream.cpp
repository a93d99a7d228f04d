/*
 * Reads a fixed window of a parent stream by mapping the frame's own position onto start plus
 * position in the parent, and seeks move only that position. A file parent is detected once, when
 * the frame is made, so each read can use its positioned read instead of seeking the parent.
 */
#include "Core/Base/FrameStream.h"

#include <algorithm>

#include "Core/Base/FileStream.h"

namespace base {

FrameStream::FrameStream(Stream& parent, std::uint32_t start, std::uint32_t length)
    : mParent(parent), mFileParent(dynamic_cast<FileStream*>(&parent)), mStart(start), mLength(length) {}

FrameStream::FrameStream(std::shared_ptr<Stream> parent, std::uint32_t start, std::uint32_t length)
    : FrameStream(*parent, start, length) {
  mOwner = std::move(parent);
}

std::uint32_t FrameStream::Read(void* buffer, std::uint32_t count) {
  // Clamps the read to the bytes left in the window; at the end n is 0 and the parent is not
  // touched.
  const std::uint32_t n = std::min(count, mLength - mPosition);
  if (n == 0) return 0;
  const std::uint64_t offset = std::uint64_t{mStart} + mPosition;
  std::uint32_t got = 0;
  if (mFileParent) {
    got = mFileParent->ReadAt(offset, buffer, n);
  } else {
    if (mParent.Seek(static_cast<std::int64_t>(offset), SeekBegin) != offset) return 0;
    got = mParent.Read(buffer, n);
  }
  got = std::min(got, n);
  mPosition += got;
  return got;
}

std::uint32_t FrameStream::Write(const void*, std::uint32_t) { return 0; }

std::uint32_t FrameStream::Seek(std::int64_t offset, int origin) {
  mPosition = ClampedSeek(mPosition, mLength, offset, origin);
  return mPosition;
}

void FrameStream::Resize(std::uint32_t, bool) {}

}  // namespace base
