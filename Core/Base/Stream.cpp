/*
 * Implements the stream helpers: a seek clamped to the stream's bounds, a chunked copy between
 * streams, and little-endian u32s and length-prefixed strings. Each string reader checks the
 * length it reads against Remaining before allocating for it. Each transfer is compared with the
 * count the stream reports, and a short one becomes false or QS_FAIL.
 */
#include "Core/Base/Stream.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Core/Base/Encoding.h"

namespace base {
namespace {

// 1 MiB, the largest buffer CopyFrom allocates, whatever the count.
constexpr std::uint32_t kCopyChunk = 0x100000;

// Bytes between the stream's position and its end; sizes read from a stream are checked
// against this before anything is allocated for them.
std::uint64_t Remaining(Stream& stream) {
  const std::uint32_t size = stream.GetSize();
  const std::uint32_t position = stream.Seek(0, SeekCurrent);
  // Example: size 100 at position 96 gives 4; a position at or past the end gives 0.
  return position < size ? size - position : 0;
}

}  // namespace

bool ReadU32(Stream& stream, std::uint32_t& value) {
  std::uint8_t bytes[4] = {};
  if (stream.Read(bytes, 4) != 4) return false;
  value = LoadU32Le(bytes);
  return true;
}

bool WriteU32(Stream& stream, std::uint32_t value) {
  std::uint8_t bytes[4];
  StoreU32Le(bytes, value);
  return stream.Write(bytes, 4) == 4;
}

std::uint32_t Stream::ClampedSeek(std::uint32_t position, std::uint32_t size, std::int64_t offset,
                                  int origin) {
  // An offset beyond +-2^33 lands outside [0, size] from any base, so bounding it there
  // changes no result and keeps the sum from overflowing.
  constexpr std::int64_t kBound = std::int64_t{1} << 33;
  offset = std::clamp(offset, -kBound, kBound);
  // Examples with size 10 and position 4: SeekEnd -2 gives 10 - 1 - 2 = 7; SeekCurrent +20 gives
  // 24, clamped to 10; SeekBegin -3 clamps to 0.
  std::int64_t target = position;
  switch (origin) {
    case SeekBegin: target = offset; break;
    case SeekCurrent: target = std::int64_t{position} + offset; break;
    case SeekEnd: target = std::int64_t{size} - 1 + offset; break;
    default: break;
  }
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(target, 0, size));
}

QSResultEnum Stream::CopyFrom(Stream& source, std::uint32_t count) {
  if (count == 0) return QS_OK;
  std::uint32_t left = 0;
  // The source's current position does not matter here; a seek that does not reach 0 fails before
  // anything is written.
  if (count == kCopyAll) {
    left = source.GetSize();
    if (source.Seek(0, SeekBegin) != 0) return QS_FAIL;
  } else {
    // Example: asking 3 MiB of a source with 2.5 MiB left copies 2.5 MiB, in reads of 1, 1 and 0.5
    // MiB.
    left = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, Remaining(source)));
  }
  const std::uint32_t chunk = std::min(left, kCopyChunk);
  auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(chunk);
  while (left > 0) {
    // A source that delivers nothing before its promised end would otherwise loop forever.
    const std::uint32_t got = std::min(source.Read(buffer.get(), std::min(left, chunk)), left);
    if (got == 0 || Write(buffer.get(), got) != got) return QS_FAIL;
    left -= got;
  }
  return QS_OK;
}

QSResultEnum ReadString(Stream& stream, std::string& text) {
  text.clear();
  std::uint32_t length = 0;
  // Example: a length of 5 with 4 bytes left after the prefix fails here, before the string is
  // resized.
  if (!ReadU32(stream, length) || length > Remaining(stream)) return QS_FAIL;
  text.resize(length);
  const std::uint32_t got = stream.Read(text.data(), length);
  text.resize(got);
  return got == length ? QS_OK : QS_FAIL;
}

QSResultEnum ReadWideString(Stream& stream, std::wstring& text) {
  text.clear();
  std::uint32_t units = 0;
  if (!ReadU32(stream, units)) return QS_FAIL;
  const std::uint64_t byteCount = std::uint64_t{units} * 2;
  if (byteCount > Remaining(stream)) return QS_FAIL;
  std::vector<std::uint8_t> bytes(byteCount);
  const std::uint32_t got = stream.Read(bytes.data(), static_cast<std::uint32_t>(byteCount));
  // Only whole units are decoded, so an odd byte count from a short read drops its last byte.
  text = DecodeUtf16Le(bytes.data(), got / 2);
  return got == byteCount ? QS_OK : QS_FAIL;
}

QSResultEnum WriteString(Stream& stream, const std::string& text) {
  if (text.size() > UINT32_MAX - 4) return QS_FAIL;
  std::vector<std::uint8_t> bytes(4);
  StoreU32Le(bytes.data(), static_cast<std::uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  const auto size = static_cast<std::uint32_t>(bytes.size());
  return stream.Write(bytes.data(), size) == size ? QS_OK : QS_FAIL;
}

QSResultEnum WriteWideString(Stream& stream, const std::wstring& text) {
  std::vector<std::uint8_t> bytes(4);  // the unit count, filled in at the end
  bytes.reserve(4 + 2 * text.size());
  // Code points above U+FFFF take two units, so the count can exceed text.size() and is taken from
  // the encoded bytes: one such code point gives 8 bytes, and (8 - 4) / 2 = 2 units.
  AppendUtf16Le(text, bytes);
  if (bytes.size() > UINT32_MAX) return QS_FAIL;
  const auto size = static_cast<std::uint32_t>(bytes.size());
  StoreU32Le(bytes.data(), (size - 4) / 2);
  return stream.Write(bytes.data(), size) == size ? QS_OK : QS_FAIL;
}

}  // namespace base
