#pragma once
// A read-only stream that reads another stream ahead in large blocks, so that a reader of
// many small fields (a pack's directory) costs one read of the source per block, not one
// per field.

#include <cstdint>
#include <memory>

#include "Core/Base/Stream.h"

namespace base {

class ReadAheadStream : public Stream {
 public:
  static constexpr std::uint32_t kDefaultBlock = 64 * 1024;

  // Reads `source` (not owned; it must outlive this stream) from its current position. The
  // source's own position is this stream's business until it ends.
  explicit ReadAheadStream(Stream& source, std::uint32_t block = kDefaultBlock);

  bool IsEof() const override { return mPosition >= mSize; }
  std::uint32_t GetSize() const override { return mSize; }
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  // Read-only: writes nothing and returns 0.
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;
  // Over [0, size]; see Stream::ClampedSeek. Within the block read last it reads nothing.
  std::uint32_t Seek(std::int64_t offset, int origin) override;

 private:
  Stream& mSource;
  std::uint32_t mSize;
  std::uint32_t mPosition;
  std::unique_ptr<std::uint8_t[]> mBlock;
  std::uint32_t mBlockSize;
  std::uint32_t mBlockStart = 0;  // the source offset of mBlock[0]
  std::uint32_t mBlockFill = 0;   // bytes of mBlock that hold the source
};

}  // namespace base
