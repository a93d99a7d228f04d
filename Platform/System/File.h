#pragma once
// An open operating-system file: sequential and positioned transfers on one descriptor.
// Paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class FileAccess { Read, Write, ReadWrite };

enum class FileDisposition {
  CreateAlways,  // create, truncating an existing file
  CreateNew,     // create; fails when the file exists
  OpenExisting,  // open; fails when the file is missing
};

enum class SeekOrigin { Begin, Current, End };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Closes any open file first. False when the file cannot be opened (a directory included).
  bool Open(const std::string& path, FileAccess access, FileDisposition disposition);
  // False when no file was open or closing failed.
  bool Close();
  bool IsOpen() const { return mFd >= 0; }

  // Transfers at the current position and advance it; -1 on failure, else the byte count
  // (a short count only at the end of the file or on a full device).
  std::int64_t Read(void* buffer, std::size_t count);
  std::int64_t Write(const void* buffer, std::size_t count);
  // Transfers at an absolute offset without moving the current position, so readers that
  // share one file never disturb each other.
  std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

  // The new position, or -1 when the seek fails (the position is then unchanged).
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin);
  std::int64_t Position() const;
  // -1 when no file is open.
  std::int64_t Size() const;
  // Forces the written bytes to the device (before a rename that must not lose them).
  bool Sync();

 private:
  int mFd = -1;
};

// The whole file, read to its end (files that report no size, as under /proc, read whole).
// False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
