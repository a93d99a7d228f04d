#pragma once
// The pack archive format ("data.dat"), little-endian throughout:
//   u32 tag length, the tag "qspack", u32 entry count,
//   per entry: u32 name length in UTF-16 units, the name (UTF-16LE, relative to the mount
//   prefix, '/' separators), u32 size, u32 offset from the start of the file, u8 flag,
//   u32 reserved;
//   then the files' bytes back to back in entry order.
// Entries are sorted by their names' UTF-16 units.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "Core/Base/Encoding.h"
#include "Core/Base/Result.h"

namespace base {
class Stream;
}

namespace file {

inline constexpr std::string_view kPackSignature = "qspack";

struct ArchiveEntry {
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
  std::uint8_t flag = 0;
  std::uint32_t reserved = 0;

  static constexpr std::uint32_t kByteSize = 13;

  // QS_FAIL when a transfer is short.
  QSResultEnum Read(base::Stream& stream);
  QSResultEnum Write(base::Stream& stream) const;
};

class ArchiveIndex {
 public:
  using Entries = std::map<std::wstring, ArchiveEntry, base::Utf16Less>;

  // Reads the directory. QS_FAIL on a wrong tag or a short read; the entries read before
  // stay. A name that repeats keeps its first entry.
  QSResultEnum Read(base::Stream& stream);
  // QS_FAIL at the first short write.
  QSResultEnum Write(base::Stream& stream) const;
  // The directory's size in bytes, which is where the first file's bytes start.
  std::uint64_t GetByteSize() const;

  Entries& GetEntries() { return mEntries; }
  const Entries& GetEntries() const { return mEntries; }
  const ArchiveEntry* Find(const std::wstring& name) const;

 private:
  Entries mEntries;
};

}  // namespace file
