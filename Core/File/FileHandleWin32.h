#pragma once
// The engine's file handle. Stands on platform::File: the wide path is opened as UTF-8, and
// Windows share modes have no counterpart (Linux never locks a file against other openers).

#include <cstdint>
#include <string>

#include "Core/Base/Result.h"
#include "Platform/System/File.h"

namespace file {

// Access modes of FileHandleWin32::Open.
inline constexpr int kAccessRead = 0;
inline constexpr int kAccessWrite = 1;
inline constexpr int kAccessReadWrite = 2;

// Dispositions of FileHandleWin32::Open.
inline constexpr int kCreateAlways = 0;  // create, truncating an existing file
inline constexpr int kCreateNew = 1;     // create; fails when the file exists
inline constexpr int kOpenExisting = 2;  // open; fails when the file is missing

class FileHandleWin32 {
 public:
  FileHandleWin32() = default;
  virtual ~FileHandleWin32();  // closes an open file
  FileHandleWin32(const FileHandleWin32&) = delete;
  FileHandleWin32& operator=(const FileHandleWin32&) = delete;

  // Remembers the path (even when the open fails), closes any file opened before and opens
  // this one. QS_FAIL when it cannot be opened or access or disposition is out of range.
  QSResultEnum Open(const std::wstring& path, int access, int disposition);
  // QS_FAIL when no file is open or the transfer fails; a short count at the end of the file
  // is a success. `transferred`, when given, receives the byte count (0 on failure).
  QSResultEnum Read(void* buffer, std::uint32_t count, std::uint32_t* transferred = nullptr);
  QSResultEnum Write(const void* buffer, std::uint32_t count, std::uint32_t* transferred = nullptr);
  // As Read, at an absolute offset and without moving the position.
  QSResultEnum ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count,
                      std::uint32_t* transferred = nullptr) const;
  // Origin 0 start, 1 current position, anything else the end. Returns the new position; a
  // seek that fails (before the start, or to a position beyond 32 bits) leaves the position
  // where it was and returns it. 0 when no file is open.
  std::uint32_t Seek(std::int64_t offset, int origin);
  // QS_FAIL when no file is open or closing fails; on success the path is cleared.
  QSResultEnum Close();
  // Forces what was written to the device, before a rename that must not lose it.
  bool Sync() { return mFile.Sync(); }

  bool IsValid() const { return mFile.IsOpen(); }
  // 0 when no file is open.
  std::uint64_t GetSize() const;
  const std::wstring& GetPath() const { return mPath; }

 private:
  platform::File mFile;
  std::wstring mPath;
};

}  // namespace file
