/*
 * File owns one POSIX descriptor, mFd, where -1 means closed. Moves hand the descriptor over and
 * leave -1 behind, and the destructor closes it. Read, Write and ReadAt all pass through
 * TransferAll, which repeats partial transfers. ReadWholeFile builds on Open and Read.
 */
#include "File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

int OpenFlags(FileAccess access, FileDisposition disposition) {
  // O_CLOEXEC is always set, so the descriptor does not pass to programs started by exec. For
  // example, Write with CreateNew gives O_WRONLY|O_CREAT|O_EXCL|O_CLOEXEC.
  int flags = O_CLOEXEC;
  switch (access) {
    case FileAccess::Read: flags |= O_RDONLY; break;
    case FileAccess::Write: flags |= O_WRONLY; break;
    case FileAccess::ReadWrite: flags |= O_RDWR; break;
  }
  switch (disposition) {
    case FileDisposition::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case FileDisposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case FileDisposition::OpenExisting: break;
  }
  return flags;
}

// Loops over partial transfers; stops early only at end of file or on an error.
template <class Transfer>
std::int64_t TransferAll(std::size_t count, Transfer transfer) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = transfer(done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // An error after some bytes have moved returns that partial count, so -1 means nothing
      // moved. For example, asking for 100 bytes, moving 60 and then failing returns 60.
      return done > 0 ? static_cast<std::int64_t>(done) : -1;
    }
    // A zero-byte transfer means end of file and ends the loop with a short count.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace

File::~File() { Close(); }

File::File(File&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // Releases this object's own descriptor before taking the other one, so it is not leaked.
    Close();
    mFd = std::exchange(other.mFd, -1);
  }
  return *this;
}

bool File::Open(const std::string& path, FileAccess access, FileDisposition disposition) {
  Close();
  // The 0666 mode applies only when a file is created, and the umask narrows it further.
  int fd = ::open(path.c_str(), OpenFlags(access, disposition), 0666);
  if (fd < 0) return false;
  struct stat info {};
  // open can succeed on a directory, so the type is checked afterwards and the descriptor closed
  // again.
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  mFd = fd;
  return true;
}

bool File::Close() {
  if (mFd < 0) return false;
  // mFd becomes -1 before close runs, so even a failed close leaves the object closed.
  int result = ::close(std::exchange(mFd, -1));
  return result == 0 || errno == EINTR;  // after EINTR the descriptor is gone on Linux
}

std::int64_t File::Read(void* buffer, std::size_t count) {
  if (mFd < 0) return -1;
  auto* bytes = static_cast<char*>(buffer);
  return TransferAll(count, [&](std::size_t done, std::size_t left) {
    return ::read(mFd, bytes + done, left);
  });
}

std::int64_t File::Write(const void* buffer, std::size_t count) {
  if (mFd < 0) return -1;
  const auto* bytes = static_cast<const char*>(buffer);
  return TransferAll(count, [&](std::size_t done, std::size_t left) {
    return ::write(mFd, bytes + done, left);
  });
}

std::int64_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  // pread takes a signed off_t, so larger offsets are refused.
  if (mFd < 0 || offset > static_cast<std::uint64_t>(INT64_MAX)) return -1;
  auto* bytes = static_cast<char*>(buffer);
  return TransferAll(count, [&](std::size_t done, std::size_t left) {
    // Each partial read continues at offset + done. The descriptor's own position is never
    // touched.
    return ::pread(mFd, bytes + done, left, static_cast<off_t>(offset + done));
  });
}

std::int64_t File::Seek(std::int64_t offset, SeekOrigin origin) {
  if (mFd < 0) return -1;
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  return ::lseek(mFd, static_cast<off_t>(offset), whence);
}

std::int64_t File::Position() const {
  if (mFd < 0) return -1;
  // A zero move from SEEK_CUR reports the position without changing it.
  return ::lseek(mFd, 0, SEEK_CUR);
}

std::int64_t File::Size() const {
  if (mFd < 0) return -1;
  struct stat info {};
  if (fstat(mFd, &info) != 0) return -1;
  return info.st_size;
}

bool File::Sync() { return mFd >= 0 && ::fsync(mFd) == 0; }

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  File file;
  if (!file.Open(path, FileAccess::Read, FileDisposition::OpenExisting)) return false;
  constexpr std::size_t kChunk = 64u << 10;
  for (;;) {
    const std::size_t used = bytes.size();
    bytes.resize(used + kChunk);
    const std::int64_t got = file.Read(bytes.data() + used, kChunk);
    // The string grows by one chunk, is read into, and is then trimmed to the bytes received. For
    // example, a 100 000-byte file reads 65 536 bytes and then 34 464. The second read is short,
    // so the loop stops.
    bytes.resize(used + static_cast<std::size_t>(got < 0 ? 0 : got));
    if (got < 0) {
      bytes.clear();
      return false;
    }
    // A file whose size is an exact multiple of the chunk needs one more read, which returns 0.
    if (static_cast<std::size_t>(got) < kChunk) return true;
  }
}

}  // namespace platform
