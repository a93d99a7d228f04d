#include "Core/File/Psd/PsdDescriptor.h"

#include <cstdint>

#include "Core/File/Psd/PsdReader.h"

namespace psd {
namespace {

// A class or key: a length and that many characters, or a four-byte key when the length
// is 0.
void SkipId(ByteReader& reader) {
  const std::uint32_t length = reader.ReadU32();
  reader.Skip(length != 0 ? length : 4);
}

// A count and that many UTF-16 units.
void SkipUnicode(ByteReader& reader) {
  const std::uint64_t count = reader.ReadU32();
  reader.Skip(static_cast<std::size_t>(count * 2));
}

// A length and that many bytes.
void SkipSized(ByteReader& reader) { reader.Skip(reader.ReadU32()); }

int Finish(const ByteReader& reader) { return reader.Overrun() ? kShortData : kOk; }

// Within the walk only: a value type or reference item whose size isn't known. Nothing
// after it can be found, but the enclosing block bounds it, so the walk ends there without
// failing the document. Never a load status.
constexpr int kUnknownType = 1;

int Unknown(const ByteReader& reader) { return reader.Overrun() ? kShortData : kUnknownType; }

int SkipBody(ByteReader& reader, int depth);
int SkipValue(ByteReader& reader, std::uint32_t type, int depth);

// The items of a reference ("obj ").
int SkipReference(ByteReader& reader) {
  const std::uint32_t count = reader.ReadU32();
  // Every item takes at least its four-byte form, so an overrun ends any count.
  for (std::uint32_t i = 0; i < count && !reader.Overrun(); ++i) {
    switch (reader.ReadKey()) {
      case Key("prop"):
        SkipUnicode(reader);
        SkipId(reader);
        SkipId(reader);
        break;
      case Key("Clss"):
        SkipUnicode(reader);
        SkipId(reader);
        break;
      case Key("Enmr"):
        SkipUnicode(reader);
        SkipId(reader);
        SkipId(reader);
        SkipId(reader);
        break;
      case Key("rele"):
        SkipUnicode(reader);
        SkipId(reader);
        reader.Skip(4);
        break;
      case Key("Idnt"):
      case Key("indx"):
        reader.Skip(4);
        break;
      case Key("name"):
        SkipUnicode(reader);
        SkipId(reader);
        SkipUnicode(reader);
        break;
      default:
        return Unknown(reader);
    }
  }
  return Finish(reader);
}

int SkipList(ByteReader& reader, int depth) {
  const std::uint32_t count = reader.ReadU32();
  for (std::uint32_t i = 0; i < count && !reader.Overrun(); ++i) {
    const int status = SkipValue(reader, reader.ReadKey(), depth);
    if (status != kOk) return status;
  }
  return Finish(reader);
}

int SkipValue(ByteReader& reader, std::uint32_t type, int depth) {
  switch (type) {
    case Key("bool"):
      reader.Skip(1);
      break;
    case Key("long"):
      reader.Skip(4);
      break;
    case Key("doub"):
    case Key("comp"):  // 64-bit integer
      reader.Skip(8);
      break;
    case Key("UntF"):
      reader.Skip(4 + 8);
      break;
    case Key("enum"):
      SkipId(reader);
      SkipId(reader);
      break;
    case Key("TEXT"):
      SkipUnicode(reader);
      break;
    case Key("alis"):
    case Key("tdta"):  // raw data
      SkipSized(reader);
      break;
    case Key("obj "):
      return SkipReference(reader);
    case Key("Objc"):
    case Key("GlbO"):
      return SkipBody(reader, depth + 1);
    case Key("VlLs"):
      if (depth + 1 > kMaxDescriptorDepth) return kShortData;
      return SkipList(reader, depth + 1);
    case Key("type"):
    case Key("GlbC"):
      SkipUnicode(reader);
      SkipId(reader);
      break;
    default:
      return Unknown(reader);
  }
  return Finish(reader);
}

int SkipBody(ByteReader& reader, int depth) {
  if (depth > kMaxDescriptorDepth) return kShortData;
  SkipUnicode(reader);
  SkipId(reader);
  const std::uint32_t count = reader.ReadU32();
  // Each item takes at least eight bytes (key and type), so a count larger than the
  // reader can hold ends at the first overrun.
  for (std::uint32_t i = 0; i < count && !reader.Overrun(); ++i) {
    SkipId(reader);
    const int status = SkipValue(reader, reader.ReadKey(), depth);
    if (status != kOk) return status;
  }
  return Finish(reader);
}

}  // namespace

int SkipDescriptor(ByteReader& reader) {
  const int status = SkipBody(reader, 1);
  return status == kUnknownType ? kOk : status;
}

}  // namespace psd
