#include "Core/File/Archive.h"

#include "Core/Base/Stream.h"

namespace file {
namespace {

bool ReadU32(base::Stream& stream, std::uint32_t& value) {
  std::uint8_t b[4];
  if (stream.Read(b, 4) != 4) return false;
  value = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return true;
}

void PutU32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool WriteU32(base::Stream& stream, std::uint32_t value) {
  std::uint8_t b[4];
  PutU32(b, value);
  return stream.Write(b, 4) == 4;
}

// UTF-16 units of a name as stored: code points above U+FFFF take two.
std::uint64_t Utf16Units(const std::wstring& name) {
  std::uint64_t units = 0;
  for (wchar_t c : name) units += static_cast<std::uint32_t>(c) > 0xFFFF && static_cast<std::uint32_t>(c) <= 0x10FFFF ? 2 : 1;
  return units;
}

}  // namespace

QSResultEnum ArchiveEntry::Read(base::Stream& stream) {
  std::uint8_t b[kByteSize];
  if (stream.Read(b, kByteSize) != kByteSize) return QS_FAIL;
  auto u32 = [&b](int at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24; };
  size = u32(0);
  offset = u32(4);
  flag = b[8];
  reserved = u32(9);
  return QS_OK;
}

QSResultEnum ArchiveEntry::Write(base::Stream& stream) const {
  std::uint8_t b[kByteSize];
  PutU32(b, size);
  PutU32(b + 4, offset);
  b[8] = flag;
  PutU32(b + 9, reserved);
  return stream.Write(b, kByteSize) == kByteSize ? QS_OK : QS_FAIL;
}

QSResultEnum ArchiveIndex::Read(base::Stream& stream) {
  std::string tag;
  if (base::ReadString(stream, tag) != QS_OK || tag != kPackSignature) return QS_FAIL;
  std::uint32_t count = 0;
  if (!ReadU32(stream, count)) return QS_FAIL;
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
  if (!WriteU32(stream, static_cast<std::uint32_t>(kPackSignature.size())) ||
      stream.Write(kPackSignature.data(), static_cast<std::uint32_t>(kPackSignature.size())) != kPackSignature.size() ||
      !WriteU32(stream, static_cast<std::uint32_t>(mEntries.size()))) {
    return QS_FAIL;
  }
  for (const auto& [name, entry] : mEntries) {
    if (base::WriteWideString(stream, name) != QS_OK || entry.Write(stream) != QS_OK) return QS_FAIL;
  }
  return QS_OK;
}

std::uint64_t ArchiveIndex::GetByteSize() const {
  std::uint64_t size = 4 + kPackSignature.size() + 4;
  for (const auto& [name, entry] : mEntries) size += 4 + 2 * Utf16Units(name) + ArchiveEntry::kByteSize;
  return size;
}

const ArchiveEntry* ArchiveIndex::Find(const std::wstring& name) const {
  auto it = mEntries.find(name);
  return it == mEntries.end() ? nullptr : &it->second;
}

}  // namespace file
