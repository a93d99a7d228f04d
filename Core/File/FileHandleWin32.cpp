/*
 * Maps the engine's integer access and disposition codes onto platform::File and sends each
 * transfer's signed byte count through one helper that gives the result code and the transferred
 * count. Seek keeps positions within 32 bits by moving back when a seek goes past them. Close
 * clears the remembered path only when it succeeds.
 */
#include "Core/File/FileHandleWin32.h"

#include <optional>

#include "Core/Base/Path.h"

namespace file {
namespace {

// An unknown code gives nullopt, which Open turns into QS_FAIL before opening anything.
std::optional<platform::FileAccess> ToAccess(int access) {
  switch (access) {
    case kAccessRead: return platform::FileAccess::Read;
    case kAccessWrite: return platform::FileAccess::Write;
    case kAccessReadWrite: return platform::FileAccess::ReadWrite;
    default: return std::nullopt;
  }
}

// Any code other than the three dispositions also gives nullopt.
std::optional<platform::FileDisposition> ToDisposition(int disposition) {
  switch (disposition) {
    case kCreateAlways: return platform::FileDisposition::CreateAlways;
    case kCreateNew: return platform::FileDisposition::CreateNew;
    case kOpenExisting: return platform::FileDisposition::OpenExisting;
    default: return std::nullopt;
  }
}

// Shared tail of the transfers: -1 is a failure, anything else the byte count.
QSResultEnum Report(std::int64_t result, std::uint32_t* transferred) {
  // Any negative value, not just -1, counts as failure and reports 0 bytes.
  if (transferred) *transferred = result < 0 ? 0 : static_cast<std::uint32_t>(result);
  return result < 0 ? QS_FAIL : QS_OK;
}

}  // namespace

// Only an open file is closed, so a handle that never opened ends quietly.
FileHandleWin32::~FileHandleWin32() {
  if (IsValid()) Close();
}

QSResultEnum FileHandleWin32::Open(const std::wstring& path, int access, int disposition) {
  mPath = path;
  // The close comes first, so after a failed open no earlier file stays open.
  mFile.Close();
  auto fileAccess = ToAccess(access);
  auto fileDisposition = ToDisposition(disposition);
  // This check comes after the close, so an out-of-range code also drops a file that was open
  // before.
  if (!fileAccess || !fileDisposition) return QS_FAIL;
  return mFile.Open(base::NativePath(path), *fileAccess, *fileDisposition) ? QS_OK : QS_FAIL;
}

QSResultEnum FileHandleWin32::Read(void* buffer, std::uint32_t count, std::uint32_t* transferred) {
  return Report(mFile.Read(buffer, count), transferred);
}

QSResultEnum FileHandleWin32::Write(const void* buffer, std::uint32_t count, std::uint32_t* transferred) {
  return Report(mFile.Write(buffer, count), transferred);
}

QSResultEnum FileHandleWin32::ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count,
                                     std::uint32_t* transferred) const {
  return Report(mFile.ReadAt(offset, buffer, count), transferred);
}

std::uint32_t FileHandleWin32::Seek(std::int64_t offset, int origin) {
  if (!IsValid()) return 0;
  // Saved so that a failed or refused seek can return the old position.
  const std::int64_t before = mFile.Position();
  // Any origin other than 0 or 1, for example 2 or -1, seeks from the end.
  const auto from = origin == 0   ? platform::SeekOrigin::Begin
                    : origin == 1 ? platform::SeekOrigin::Current
                                  : platform::SeekOrigin::End;
  std::int64_t after = mFile.Seek(offset, from);
  // The position is reported in 32 bits: a position beyond them is refused, not truncated.
  if (after > static_cast<std::int64_t>(UINT32_MAX)) {
    // From position 100, a seek to 5,000,000,000 moves back here and returns 100.
    mFile.Seek(before, platform::SeekOrigin::Begin);
    after = -1;
  }
  // A negative result, a seek the platform refused, also returns the old position.
  return static_cast<std::uint32_t>(after < 0 ? before : after);
}

QSResultEnum FileHandleWin32::Close() {
  // With no open file, mFile.Close is not called; a close that fails keeps mPath.
  if (!IsValid() || !mFile.Close()) return QS_FAIL;
  mPath.clear();
  return QS_OK;
}

std::uint64_t FileHandleWin32::GetSize() const {
  const std::int64_t size = mFile.Size();
  // A negative size from the platform reads as 0, as with no open file.
  return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace file
