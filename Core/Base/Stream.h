#pragma once
// The engine's byte stream interface, and the length-prefixed strings read and written
// through it.

#include <cstdint>
#include <string>

#include "Core/Base/Result.h"

namespace base {

// Origins of Stream::Seek.
enum SeekOrigin : int {
  SeekBegin = 0,
  SeekCurrent = 1,
  SeekEnd = 2,
};

class Stream {
 public:
  // CopyFrom's count for "the whole source, from its start".
  static constexpr std::uint32_t kCopyAll = 0xFFFFFFFF;

  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream() = default;

  virtual bool IsEof() const { return false; }
  virtual std::uint32_t GetSize() const = 0;
  // Reads up to `count` bytes; returns the number read.
  virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
  // Returns the number of bytes written.
  virtual std::uint32_t Write(const void* buffer, std::uint32_t count) = 0;
  // `origin` is a SeekOrigin; what an unknown origin does is each stream's own. Returns the
  // new position.
  virtual std::uint32_t Seek(std::int64_t offset, int origin) = 0;

  // Copies `count` bytes from the source's position, at most what the source still holds;
  // kCopyAll copies the whole source from its start. Moves up to 1 MiB at a time. QS_FAIL
  // when the source delivers less than its size promised or this stream takes less than it
  // is given; what was copied until then stays written.
  QSResultEnum CopyFrom(Stream& source, std::uint32_t count);

 protected:
  Stream() = default;

  // Seek for streams confined to [0, size]: SeekEnd counts from the last byte (size - 1), an
  // unknown origin keeps the position, and the result is clamped to [0, size].
  static std::uint32_t ClampedSeek(std::uint32_t position, std::uint32_t size, std::int64_t offset,
                                   int origin);
};

// Little-endian u32s, the integers of every stored format the engine reads and writes.
inline std::uint32_t LoadU32Le(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
inline void StoreU32Le(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// False when the stream ends early / takes less than it is given.
bool ReadU32(Stream& stream, std::uint32_t& value);
bool WriteU32(Stream& stream, std::uint32_t value);

// A little-endian u32 byte count, then the bytes. QS_FAIL when the stream ends early (`text`
// may then hold a partial read); a count larger than what the stream still holds fails
// before anything is allocated or read, leaving `text` empty.
QSResultEnum ReadString(Stream& stream, std::string& text);
// A little-endian u32 count of UTF-16 units, then the units little-endian. Surrogate pairs
// become one code point; an unpaired surrogate becomes U+FFFD. Fails as ReadString.
QSResultEnum ReadWideString(Stream& stream, std::wstring& text);

// The counterparts of ReadString and ReadWideString; QS_FAIL when the stream takes less
// than it is given. Code points above U+FFFF are written as surrogate pairs; a wchar_t that
// is no code point (a surrogate, above U+10FFFF) is written as U+FFFD.
QSResultEnum WriteString(Stream& stream, const std::string& text);
QSResultEnum WriteWideString(Stream& stream, const std::wstring& text);

}  // namespace base
