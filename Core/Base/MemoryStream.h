#pragma once
// A growable stream over an owned byte buffer.

#include <cstdint>
#include <memory>

#include "Core/Base/Stream.h"

namespace base {

class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  // Copies the bytes; the position is 0.
  MemoryStream(const void* bytes, std::uint32_t size);

  bool IsEof() const override { return mPosition == mSize; }
  std::uint32_t GetSize() const override { return mSize; }
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  // Grows the stream through Resize when the bytes do not fit. Writes nothing and returns 0
  // when the stream would have to outgrow 32 bits, or when Resize leaves it too small.
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;
  // Over [0, size]; see Stream::ClampedSeek.
  std::uint32_t Seek(std::int64_t offset, int origin) override;

  // Sets the size to exactly `size` and clamps the position to it. With `keep`, the first
  // bytes up to the smaller of the two sizes are kept; every other byte is undefined.
  // Derived buffers override it to grow by their own rule (Write asks for the exact size it
  // needs; an override may give more).
  virtual void Resize(std::uint32_t size, bool keep);

  const std::uint8_t* GetData() const { return mBuffer.get(); }
  std::uint32_t GetPosition() const { return mPosition; }

 private:
  std::unique_ptr<std::uint8_t[]> mBuffer;  // exactly mSize bytes; null when empty
  std::uint32_t mPosition = 0;
  std::uint32_t mSize = 0;
};

}  // namespace base
