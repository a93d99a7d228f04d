#include "Core/Base/Stream.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace base {
namespace {

constexpr std::uint32_t kCopyChunk = 0x100000;
constexpr char32_t kReplacement = 0xFFFD;

// Bytes between the stream's position and its end; sizes read from a stream are checked
// against this before anything is allocated for them.
std::uint64_t Remaining(Stream& stream) {
  const std::uint32_t size = stream.GetSize();
  const std::uint32_t position = stream.Seek(0, SeekCurrent);
  return position < size ? size - position : 0;
}

bool ReadU32(Stream& stream, std::uint32_t& value) {
  std::uint8_t bytes[4] = {};
  if (stream.Read(bytes, 4) != 4) return false;
  value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return true;
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Decodes `units` little-endian UTF-16 units into code points.
std::wstring DecodeUtf16(const std::uint8_t* bytes, std::size_t units) {
  auto unitAt = [bytes](std::size_t i) -> char32_t { return bytes[2 * i] | bytes[2 * i + 1] << 8; };
  std::wstring text;
  text.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    char32_t unit = unitAt(i);
    if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      unit = kReplacement;
    }
    text.push_back(static_cast<wchar_t>(unit));
  }
  return text;
}

void AppendUtf16(std::vector<std::uint8_t>& out, char32_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

}  // namespace

std::uint32_t Stream::ClampedSeek(std::uint32_t position, std::uint32_t size, std::int64_t offset,
                                  int origin) {
  // An offset beyond +-2^33 lands outside [0, size] from any base, so bounding it there
  // changes no result and keeps the sum from overflowing.
  constexpr std::int64_t kBound = std::int64_t{1} << 33;
  offset = std::clamp(offset, -kBound, kBound);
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
  if (count == kCopyAll) {
    left = source.GetSize();
    if (source.Seek(0, SeekBegin) != 0) return QS_FAIL;
  } else {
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
  text = DecodeUtf16(bytes.data(), got / 2);
  return got == byteCount ? QS_OK : QS_FAIL;
}

QSResultEnum WriteString(Stream& stream, const std::string& text) {
  if (text.size() > UINT32_MAX - 4) return QS_FAIL;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(4 + text.size());
  AppendU32(bytes, static_cast<std::uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  const auto size = static_cast<std::uint32_t>(bytes.size());
  return stream.Write(bytes.data(), size) == size ? QS_OK : QS_FAIL;
}

QSResultEnum WriteWideString(Stream& stream, const std::wstring& text) {
  std::vector<std::uint8_t> bytes(4);  // the unit count, filled in at the end
  bytes.reserve(4 + 2 * text.size());
  for (wchar_t c : text) {
    auto codePoint = static_cast<char32_t>(c);
    if (codePoint > 0x10FFFF || IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
      codePoint = kReplacement;
    }
    if (codePoint > 0xFFFF) {
      codePoint -= 0x10000;
      AppendUtf16(bytes, 0xD800 + (codePoint >> 10));
      AppendUtf16(bytes, 0xDC00 + (codePoint & 0x3FF));
    } else {
      AppendUtf16(bytes, codePoint);
    }
  }
  if (bytes.size() > UINT32_MAX) return QS_FAIL;
  const auto size = static_cast<std::uint32_t>(bytes.size());
  const std::uint32_t units = (size - 4) / 2;
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(units >> (8 * i));
  return stream.Write(bytes.data(), size) == size ? QS_OK : QS_FAIL;
}

}  // namespace base
