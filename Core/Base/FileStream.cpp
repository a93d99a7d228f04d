/*
 * FileStream forwards each Stream call to its owned handle and turns the handle's out-parameter
 * transfer counts into return values. The counts start at 0, so a call whose count the handle
 * leaves unwritten returns 0. GetSize keeps only the low 32 bits.
 */
#include "Core/Base/FileStream.h"

namespace base {

QSResultEnum FileStream::Open(const std::wstring& path, int access, int disposition) {
  return mHandle.Open(path, access, disposition);
}

std::uint32_t FileStream::GetSize() const { return static_cast<std::uint32_t>(mHandle.GetSize()); }

std::uint32_t FileStream::Read(void* buffer, std::uint32_t count) {
  std::uint32_t transferred = 0;
  mHandle.Read(buffer, count, &transferred);
  return transferred;
}

std::uint32_t FileStream::Write(const void* buffer, std::uint32_t count) {
  std::uint32_t transferred = 0;
  mHandle.Write(buffer, count, &transferred);
  return transferred;
}

std::uint32_t FileStream::Seek(std::int64_t offset, int origin) { return mHandle.Seek(offset, origin); }

std::uint32_t FileStream::ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count) const {
  std::uint32_t transferred = 0;
  mHandle.ReadAt(offset, buffer, count, &transferred);
  return transferred;
}

}  // namespace base
