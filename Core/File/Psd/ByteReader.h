#pragma once
// A bounded big-endian reader over bytes in memory. Every length-delimited block of a
// document gets its own reader (Sub), so no block can read into its neighbour. Reading past
// the end delivers zeros (numbers) or fewer bytes (Read) and marks the reader overrun; the
// parser turns an overrun into a status.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace psd {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> bytes) : mBytes(bytes) {}

  std::size_t Size() const { return mBytes.size(); }
  std::size_t Position() const { return mPosition; }
  std::size_t Remaining() const { return mBytes.size() - mPosition; }
  bool AtEnd() const { return mPosition == mBytes.size(); }
  // A read or skip asked for more than remained.
  bool Overrun() const { return mOverrun; }

  // Copies up to n bytes; returns the count delivered.
  std::size_t Read(void* out, std::size_t n) {
    const std::size_t count = Take(n);
    if (count) std::memcpy(out, mBytes.data() + mPosition - count, count);
    return count;
  }
  // The next n bytes in place (fewer at the end), advancing past them.
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    const std::size_t count = Take(n);
    return mBytes.subspan(mPosition - count, count);
  }
  void Skip(std::size_t n) { Take(n); }
  // Moves to an absolute position within the reader (clamped; beyond the end is an overrun).
  void SeekTo(std::size_t position) {
    if (position > mBytes.size()) {
      mOverrun = true;
      position = mBytes.size();
    }
    mPosition = position;
  }
  // A reader over the next n bytes; this reader moves past them. Asking for more than
  // remains marks this reader overrun and gives what there is.
  ByteReader Sub(std::size_t n) { return ByteReader(Bytes(n)); }

  std::uint8_t ReadU8() {
    std::uint8_t b[1] = {};
    return Read(b, 1) == 1 ? b[0] : 0;
  }
  bool ReadBool() { return ReadU8() != 0; }
  std::uint16_t ReadU16() {
    std::uint8_t b[2];
    return Read(b, 2) == 2 ? static_cast<std::uint16_t>(b[0] << 8 | b[1]) : 0;
  }
  std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
  std::uint32_t ReadU32() {
    std::uint8_t b[4];
    if (Read(b, 4) != 4) return 0;
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
           static_cast<std::uint32_t>(b[2]) << 8 | b[3];
  }
  std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
  std::uint64_t ReadU64() {
    const std::uint64_t high = ReadU32();
    return high << 32 | ReadU32();
  }
  double ReadDouble() {
    const std::uint64_t bits = ReadU64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Four bytes as a key ("8BIM", "lsct", ...); zeros past the end.
  std::uint32_t ReadKey() { return ReadU32(); }

 private:
  std::size_t Take(std::size_t n) {
    const std::size_t count = n <= Remaining() ? n : Remaining();
    if (count < n) mOverrun = true;
    mPosition += count;
    return count;
  }

  std::span<const std::uint8_t> mBytes;
  std::size_t mPosition = 0;
  bool mOverrun = false;
};

// A key as written in a document, for comparisons: Key("8BIM").
constexpr std::uint32_t Key(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<unsigned char>(text[3]);
}

}  // namespace psd
