#pragma once
// A read-only window onto a part of another stream (an entry of a pack archive).

#include <cstdint>
#include <memory>

#include "Core/Base/Stream.h"

namespace base {

class FileStream;

class FrameStream : public Stream {
 public:
  // `length` bytes from `start` in `parent`, which is not owned and must outlive the frame.
  // The position is 0.
  FrameStream(Stream& parent, std::uint32_t start, std::uint32_t length);
  // As above, sharing the ownership of the parent: the frame stays readable for as long as
  // it lives, whatever becomes of the parent's other owners.
  FrameStream(std::shared_ptr<Stream> parent, std::uint32_t start, std::uint32_t length);

  bool IsEof() const override { return mPosition == mLength; }
  std::uint32_t GetSize() const override { return mLength; }
  // Reads from the parent at start + position. Over a file stream the read is positioned
  // and leaves the file's own position alone, so frames over one file never disturb each
  // other; over any other parent it seeks the parent first and reads nothing when the seek
  // does not land there.
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  // Read-only: writes nothing and returns 0.
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;
  // Over [0, length]; see Stream::ClampedSeek.
  std::uint32_t Seek(std::int64_t offset, int origin) override;

  // Does nothing: a window keeps its length.
  void Resize(std::uint32_t size, bool keep);

 private:
  std::shared_ptr<Stream> mOwner;  // the parent when shared, else null
  Stream& mParent;
  FileStream* mFileParent;  // mParent when it is a file stream, else null
  std::uint32_t mStart;
  std::uint32_t mPosition = 0;
  std::uint32_t mLength;
};

}  // namespace base
