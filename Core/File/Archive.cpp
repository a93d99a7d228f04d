/*
 * Reads and writes the pack directory. The tag is a length-prefixed string, followed by the entry
 * count and, for each entry, a UTF-16 name and its fixed 13-byte record. GetByteSize computes the
 * same layout without writing it.
 */
#include "Core/File/Archive.h"

#include "Core/Base/Stream.h"

namespace file {

QSResultEnum ArchiveEntry::Read(base::Stream& stream) {
  std::uint8_t b[kByteSize];
  if (stream.Read(b, kByteSize) != kByteSize) return QS_FAIL;
  // Record layout: bytes 0-3 size, 4-7 offset, 8 the flag, 9-12 reserved.
  size = base::LoadU32Le(b);
  offset = base::LoadU32Le(b + 4);
  flag = b[8];
  reserved = base::LoadU32Le(b + 9);
  return QS_OK;
}

QSResultEnum ArchiveEntry::Write(base::Stream& stream) const {
  std::uint8_t b[kByteSize];
  base::StoreU32Le(b, size);
  base::StoreU32Le(b + 4, offset);
  b[8] = flag;
  base::StoreU32Le(b + 9, reserved);
  return stream.Write(b, kByteSize) == kByteSize ? QS_OK : QS_FAIL;
}

QSResultEnum ArchiveIndex::Read(base::Stream& stream) {
  std::string tag;
  // ReadString rejects a tag length longer than the stream before allocating, so data that is no
  // pack fails here early.
  if (base::ReadString(stream, tag) != QS_OK || tag != kPackSignature) return QS_FAIL;
  std::uint32_t count = 0;
  if (!base::ReadU32(stream, count)) return QS_FAIL;
  // The count is not trusted: entries are read until it is reached or the data ends.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::wstring name;
    ArchiveEntry entry;
    if (base::ReadWideString(stream, name) != QS_OK || entry.Read(stream) != QS_OK) return QS_FAIL;
    mEntries.emplace(std::move(name), entry);
  }
  return QS_OK;
}

QSResultEnum ArchiveIndex::Write(base::Stream& stream) const {
  // The tag goes out as its u32 length and then its bytes, the form ReadString expects.
  if (!base::WriteU32(stream, static_cast<std::uint32_t>(kPackSignature.size())) ||
      stream.Write(kPackSignature.data(), static_cast<std::uint32_t>(kPackSignature.size())) != kPackSignature.size() ||
      !base::WriteU32(stream, static_cast<std::uint32_t>(mEntries.size()))) {
    return QS_FAIL;
  }
  for (const auto& [name, entry] : mEntries) {
    if (base::WriteWideString(stream, name) != QS_OK || entry.Write(stream) != QS_OK) return QS_FAIL;
  }
  return QS_OK;
}

std::uint64_t ArchiveIndex::GetByteSize() const {
  std::uint64_t size = 4 + kPackSignature.size() + 4;
  // Example: tag "qspack" gives 4 + 6 + 4 = 14; an entry named "a/b" adds 4 + 6 + 13 = 23, for 37
  // in all.
  for (const auto& [name, entry] : mEntries) size += 4 + 2 * std::uint64_t{base::Utf16Length(name)} + ArchiveEntry::kByteSize;
  return size;
}

const ArchiveEntry* ArchiveIndex::Find(const std::wstring& name) const {
  auto it = mEntries.find(name);
  return it == mEntries.end() ? nullptr : &it->second;
}

}  // namespace file
