#pragma once
// A file's bytes mapped read-only into memory: readers that take a whole file at once see
// it in place instead of copying it. Paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the regular file at `path` (unmapping any earlier one). False when it cannot be
  // opened or mapped, or is not a regular file; an empty file maps to no bytes. The bytes
  // stay valid while this object holds them; a file cut short meanwhile by another process
  // is the one thing a mapping cannot survive, as with any reader of a changing file.
  bool Open(const std::string& path);
  void Close();

  std::span<const std::uint8_t> Bytes() const { return {mData, mSize}; }

 private:
  const std::uint8_t* mData = nullptr;
  std::size_t mSize = 0;
};

}  // namespace platform
