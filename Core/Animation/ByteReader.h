#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace animation {

// A cursor over a file's bytes: every read checks what is left and fails, leaving its
// output untouched, when the bytes run out.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : mBytes(bytes) {}

  std::uint64_t Left() const { return mBytes.size() - mPos; }
  std::uint64_t Position() const { return mPos; }

  bool U32(std::uint32_t& value) {
    if (Left() < 4) return false;
    const std::uint8_t* b = mBytes.data() + mPos;
    value = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    mPos += 4;
    return true;
  }
  bool F32(float& value) {
    std::uint32_t bits = 0;
    if (!U32(bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }
  // A u32 byte count, then the bytes.
  bool String(std::string& text) {
    std::uint32_t length = 0;
    if (Left() < 4) return false;
    const std::uint64_t start = mPos;
    U32(length);
    if (Left() < length) {
      mPos = start;
      return false;
    }
    text.assign(reinterpret_cast<const char*>(mBytes.data() + mPos), length);
    mPos += length;
    return true;
  }
  // `count` records of `size` bytes, copied out; false when fewer are left.
  bool Raw(void* out, std::uint64_t count, std::uint64_t size) {
    if (size != 0 && count > Left() / size) return false;
    if (count != 0 && size != 0) std::memcpy(out, mBytes.data() + mPos, count * size);
    mPos += count * size;
    return true;
  }
  // Whether `count` records of `size` bytes are still there.
  bool Holds(std::uint64_t count, std::uint64_t size) const { return size == 0 || count <= Left() / size; }

 private:
  std::span<const std::uint8_t> mBytes;
  std::uint64_t mPos = 0;
};

}  // namespace animation
