/*
 * MappedFile holds a private read-only mapping as mData and mSize. Open maps a file, Close unmaps
 * it, and moves transfer the pair and empty the source, so a region is unmapped only once.
 */
#include "Platform/System/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Close();
    mData = std::exchange(other.mData, nullptr);
    mSize = std::exchange(other.mSize, 0);
  }
  return *this;
}

bool MappedFile::Open(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // Empty regular files skip mmap, which rejects a length of 0. They return true with an empty
  // span.
  if (ok && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    // Populated at once: the readers go through the whole file.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    // The descriptor is closed below in every case, and the mapping stays valid without it.
    ok = data != MAP_FAILED;
    if (ok) {
      mData = static_cast<const std::uint8_t*>(data);
      mSize = size;
    }
  }
  ::close(fd);
  return ok;
}

void MappedFile::Close() {
  // munmap takes a non-const pointer, hence the cast.
  if (mData) ::munmap(const_cast<std::uint8_t*>(mData), mSize);
  mData = nullptr;
  mSize = 0;
}

}  // namespace platform
