#pragma once
// A stream over an owned file handle.

#include <cstdint>
#include <string>

#include "Core/Base/Stream.h"
#include "Core/File/FileHandleWin32.h"

namespace base {

// Never at its end (IsEof is false): readers stop on a short read. Over a handle that is not
// open it has size 0 and reads and writes nothing.
class FileStream : public Stream {
 public:
  FileStream() = default;

  // As file::FileHandleWin32::Open.
  QSResultEnum Open(const std::wstring& path, int access, int disposition);
  bool IsOpen() const { return mHandle.IsValid(); }
  file::FileHandleWin32& GetHandle() { return mHandle; }

  // The low 32 bits of the file's size.
  std::uint32_t GetSize() const override;
  // The count transferred, 0 when the transfer fails.
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;
  // As file::FileHandleWin32::Seek.
  std::uint32_t Seek(std::int64_t offset, int origin) override;

  // Reads at an absolute offset without moving the position, so that several readers can
  // share the file; the count read, 0 when the read fails.
  std::uint32_t ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count) const;

 private:
  file::FileHandleWin32 mHandle;
};

}  // namespace base
