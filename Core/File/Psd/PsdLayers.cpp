// The layer and mask section: layer records, their tagged blocks, channel data and the
// trailing blocks of the section.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Core/File/Psd/PsdBlocks.h"
#include "Core/File/Psd/PsdDecode.h"
#include "Core/File/Psd/PsdInternal.h"

namespace psd {
namespace {

// Bounds, channel count, "8BIM", blend key, opacity, clipping, flags, filler, extra length.
constexpr std::size_t kMinRecordBytes = 16 + 2 + 4 + 4 + 4 + 4;
// Each channel entry is a 16-bit identifier and a 32-bit data length. ReadRecord uses this size to
// check that the claimed channel count fits before it resizes.
constexpr std::size_t kChannelInfoBytes = 6;
// A mask block of exactly 20 bytes holds the 18 bytes of fields plus padding, so it is never read
// in its longer form.
constexpr std::uint32_t kShortMaskLength = 20;
// The top, left, bottom and right bounds (16 bytes), then the default colour and the flags bytes.
constexpr std::uint32_t kMaskFieldsLength = 18;
// The 18 bytes of fields, then a second flags byte, default colour and four bounds: 18 + 1 + 1 +
// 16 = 36.
constexpr std::uint32_t kRealMaskFieldsLength = 36;
// The grey ranges take 8 bytes and each channel step another 8, so anything shorter than 16 cannot
// hold even one channel's ranges.
constexpr std::uint32_t kMinBlendingRangesLength = 16;
// A section type of 4 bytes, the "8BIM" signature of 4 bytes and the blend key of 4 bytes.
constexpr std::uint32_t kSectionBlendLength = 12;

enum ChannelId : std::int16_t { kTransparency = -1, kUserMask = -2 };

// A size given by two signed coordinates: negative is empty.
std::uint32_t Extent(std::int32_t from, std::int32_t to) {
  // The subtraction is done in 64 bits, so it cannot overflow. For example, from = −2147483648 and
  // to = 2147483647 gives 4294967295, which is then clamped to 0xFFFFFFFF.
  const std::int64_t extent = static_cast<std::int64_t>(to) - from;
  return extent > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(extent, 0xFFFFFFFF)) : 0;
}

// NaN gives 0, values at or below the int range give INT32_MIN, and values at or above its top
// give INT32_MAX. Everything else truncates toward zero, so 3.9 gives 3 and −3.9 gives −3.
std::int32_t TruncateToInt(double value) {
  if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(value);
}

// Skips up to `n` padding bytes: a block's padding may be missing at its container's end.
void SkipPadding(ByteReader& reader, std::size_t n) { reader.Skip(std::min(n, reader.Remaining())); }

// Reads from a sub-reader holding only the mask data, so none of its reads can move the record's
// reader.
void ReadMask(ByteReader& mask, LayerRecord& record) {
  const std::size_t length = mask.Size();
  auto readBounds = [&] {
    record.maskTop = mask.ReadI32();
    record.maskLeft = mask.ReadI32();
    record.maskBottom = mask.ReadI32();
    record.maskRight = mask.ReadI32();
  };
  auto readFlags = [&](std::uint8_t flags) {
    record.maskPositionRelative = flags & 1;
    record.maskDisabled = (flags >> 1) & 1;
    record.invertMask = (flags >> 2) & 1;
  };
  if (length < kMaskFieldsLength) return;  // skipped whole by the caller
  readBounds();
  record.maskDefaultColor = mask.ReadU8();
  readFlags(mask.ReadU8());
  // In the longer form, the second set of fields overwrites flags, default colour and bounds, read
  // in that order, so the second set wins.
  if (length != kShortMaskLength && length >= kRealMaskFieldsLength) {
    readFlags(mask.ReadU8());
    record.maskDefaultColor = mask.ReadU8();
    readBounds();
  }
  // Sizes come from whichever bounds were read last. A block shorter than 18 bytes returns earlier
  // and leaves both sizes as they were.
  record.maskWidth = Extent(record.maskLeft, record.maskRight);
  record.maskHeight = Extent(record.maskTop, record.maskBottom);
}

// Reads a 32-bit length, then the grey ranges and the per-channel ranges from a sub-reader of that
// length.
int ReadBlendingRanges(ByteReader& extra, LayerRecord& record) {
  const std::uint32_t length = extra.ReadU32();
  // Length 0: no ranges, as many editors write.
  if (length == 0) return kOk;
  if (length < kMinBlendingRangesLength) return kTooFewBlendingRanges;
  // The length sizes four arrays: it has to fit in the record before anything is allocated.
  if (length > extra.Remaining()) return kShortData;
  // The sub-reader bounds every read, and `extra` moves past the whole length whatever is read
  // from it.
  ByteReader ranges = extra.Sub(length);
  for (std::uint16_t& value : record.greyBlendingRanges) value = ranges.ReadU16();
  // The first 8 bytes are the grey ranges; each further 8 bytes make one step. For example, length
  // 40 gives (40 − 8) / 8 = 4 entries in every channelRanges vector.
  const std::size_t count = (length - 8) / 8;
  for (std::vector<std::uint16_t>& range : record.channelRanges) range.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    for (std::vector<std::uint16_t>& range : record.channelRanges) range[i] = ranges.ReadU16();
  return kOk;
}

// Dispatches one tagged block by key. A key nothing handles returns kOk without reading, because
// the caller has already moved past the block. The caller checks the block for an overrun after
// this returns.
int ReadTaggedBlock(std::uint32_t key, ByteReader& block, LayerRecord& record, Context& context) {
  auto flagThenPadding = [&block](std::uint8_t& field) {
    field = block.ReadBool();
    SkipPadding(block, 3);
  };
  switch (key) {
    case Key("lsct"): {
      const std::uint32_t type = block.ReadU32();
      record.sectionType = static_cast<std::int32_t>(type);
      // Types 1 and 2 make the record a group start and 3 a group end. Any other value keeps
      // record.type and is kept only in sectionType.
      if (type == 1 || type == 2) record.type = kGroupStart;
      else if (type == 3) record.type = kGroupEnd;
      // The signature and blend key follow only in blocks of at least 12 bytes; a shorter block
      // holds just the type.
      if (block.Size() >= kSectionBlendLength) {
        if (block.ReadKey() != Key("8BIM")) return kBadSectionDivider;
        record.sectionBlendMode = ReadBlendMode(block);
      }
      return kOk;
    }
    case Key("luni"): record.unicodeName = ReadUnicodeString(block); return kOk;
    case Key("lyid"): record.layerId = block.ReadU32(); return kOk;
    case Key("lyvr"): record.layerVersion = block.ReadU32(); return kOk;
    case Key("lnsr"): record.nameSourceId = block.ReadU32(); return kOk;
    case Key("clbl"): flagThenPadding(record.blendClippedElements); return kOk;
    case Key("infx"): flagThenPadding(record.blendInteriorElements); return kOk;
    case Key("knko"): flagThenPadding(record.knockout); return kOk;
    case Key("tsly"): flagThenPadding(record.transparencyShapes); return kOk;
    case Key("lmgm"): flagThenPadding(record.layerMaskHidesEffects); return kOk;
    case Key("vmgm"): flagThenPadding(record.vectorMaskHidesEffects); return kOk;
    case Key("iOpa"):
      record.fillOpacity = block.ReadU8();
      SkipPadding(block, 3);
      return kOk;
    case Key("lspf"): {
      const std::uint32_t flags = block.ReadU32();
      record.transparencyProtection = flags & 1;
      record.compositeProtection = (flags >> 1) & 1;
      record.positionProtection = (flags >> 2) & 1;
      return kOk;
    }
    case Key("lclr"): {
      const std::uint32_t r = block.ReadU8(), g = block.ReadU8(), b = block.ReadU8();
      block.ReadU8();
      // The fourth byte is read and dropped. For example, bytes 0x12, 0x34, 0x56 give 0xFF123456.
      record.sheetColor = 0xFF000000u | r << 16 | g << 8 | b;
      return kOk;
    }
    case Key("fxrp"):
      record.referenceX = TruncateToInt(block.ReadDouble());
      record.referenceY = TruncateToInt(block.ReadDouble());
      return kOk;
    case Key("brst"):
      // Each whole 4-byte identifier marks every channel with that id, and a trailing 1 to 3 bytes
      // are left unread. An id matching no channel changes nothing.
      for (std::size_t i = block.Size() / 4; i > 0; --i) {
        const std::int32_t id = block.ReadI32();
        for (ChannelInfo& channel : record.channels)
          if (channel.id == id) channel.blendingRestricted = true;
      }
      return kOk;
    default:
      if (IsLayerBlockKey(key)) return ReadLayerBlock(key, block, record, context);
      return kOk;
  }
}

// Order matters here: bounds, channel table, blend fields, then the extra data, which holds the
// mask, blending ranges, name and tagged blocks. Each part is read from `info` or from a
// sub-reader of it.
int ReadRecord(Context& context, ByteReader& info, LayerRecord& record) {
  record.top = info.ReadI32();
  record.left = info.ReadI32();
  record.bottom = info.ReadI32();
  record.right = info.ReadI32();
  record.width = Extent(record.left, record.right);
  record.height = Extent(record.top, record.bottom);
  if (record.width > kMaxDimension || record.height > kMaxDimension) return kTooLarge;
  const std::size_t channels = info.ReadU16();
  // The table must fit in what remains before the vector is resized, so a huge count cannot
  // allocate.
  if (channels * kChannelInfoBytes > info.Remaining()) return kShortData;
  record.channels.resize(channels);
  for (ChannelInfo& channel : record.channels) {
    channel.id = info.ReadI16();
    channel.length = info.ReadU32();
  }
  if (info.ReadKey() != Key("8BIM")) return kBadBlendSignature;
  record.blendMode = ReadBlendMode(info);
  record.opacity = info.ReadU8();
  record.clipping = info.ReadBool();
  const std::uint8_t flags = info.ReadU8();
  record.transparencyProtected = flags & 1;
  record.visible = (flags & 2) == 0;
  record.obsolete = (flags >> 2) & 1;
  // Bit 4 counts only when bit 3 is set; otherwise pixelDataIrrelevant is 0.
  record.pixelDataIrrelevant = flags & 8 ? (flags >> 4) & 1 : 0;
  info.Skip(1);  // filler
  // Sub takes the length from `info` even when too long, so the overrun check right after it is
  // what refuses a short record.
  ByteReader extra = info.Sub(info.ReadU32());
  if (info.Overrun()) return kShortData;

  // Mask data of any length is skipped to its end.
  ByteReader mask = extra.Sub(extra.ReadU32());
  // ReadMask reads only from its own sub-reader, so `extra` already sits at the end of the mask
  // data, whatever its length.
  ReadMask(mask, record);
  if (record.maskWidth > kMaxDimension || record.maskHeight > kMaxDimension) return kTooLarge;
  int status = ReadBlendingRanges(extra, record);
  if (status != kOk) return status;
  // The length byte and name are padded to a multiple of 4. For example, a 5-character name takes
  // 6 bytes, padded to 8.
  record.name = ReadPascalString(extra, 4);
  if (extra.Overrun()) return kShortData;

  // Tagged blocks fill the rest of `extra`. Each has a signature, key and length, and its length
  // is padded to even.
  while (!extra.AtEnd()) {
    if (extra.ReadKey() != Key("8BIM")) return kBadTaggedBlock;
    const std::uint32_t key = extra.ReadKey();
    const std::uint32_t length = extra.ReadU32();
    ByteReader block = extra.Sub(length);
    if (extra.Overrun()) return kShortData;
    // Only odd lengths get one padding byte, and padding missing at the end of `extra` is
    // tolerated.
    SkipPadding(extra, length % 2);
    if ((status = ReadTaggedBlock(key, block, record, context)) != kOk) return status;
    // A handler that reads past its own block fails the record even though `extra` stayed in
    // bounds.
    if (block.Overrun()) return kShortData;
  }
  return kOk;
}

// Walking down from the top: a group start opens a group, a group end closes it, image
// layers record the group they are in. Nesting is not tracked.
void LinkGroups(std::vector<LayerRecord>& layers) {
  // Walks from the last record to the first. For example, records [image, end, image, start] seen
  // in order 3, 2, 1, 0 give the image at 1 group 3, and the image at 0 group −1.
  std::int32_t group = -1;
  for (std::size_t i = layers.size(); i-- > 0;) {
    LayerRecord& record = layers[i];
    record.enclosingGroup = -1;
    if (record.type == kGroupStart) group = static_cast<std::int32_t>(i);
    else if (record.type == kGroupEnd) group = -1;
    else if (record.type == kImageLayer) record.enclosingGroup = group;
  }
}

// A channel of the layer that feeds the composition or the mask.
struct UsedChannel {
  std::uint16_t compression = 0;
  ByteReader data;
  bool hasData = false;
};

}  // namespace

// Channel data lies in record order in `reader`. Every channel's length is consumed, even for
// skipped channels, so the next layer starts at the right place.
int ReadLayerChannels(Context& context, LayerRecord& record, ByteReader& reader, Scratch& scratch) {
  const std::uint16_t depth = context.depth;
  const std::size_t rowBytes = static_cast<std::size_t>(RowBytes(record.width, depth));
  const std::size_t planeBytes = rowBytes * record.height;
  // At depth 1 the mask rows are 0 bytes, so no mask plane is ever made.
  const std::size_t maskRowBytes = depth == 1 ? 0 : static_cast<std::size_t>(record.maskWidth) * (depth / 8);

  // Slots: 0 alpha (-1), 1..4 colours 0..3, 5 the user mask (-2). The first channel with an
  // identifier wins; the others, and identifiers nothing composes, are skipped by length.
  constexpr std::size_t kSlots = 6, kMaskSlot = 5;
  std::array<UsedChannel, kSlots> used;
  std::array<bool, kSlots> seen{};
  bool badCompression = false;
  for (const ChannelInfo& channel : record.channels) {
    ByteReader data = reader.Sub(channel.length);
    if (reader.Overrun()) return kShortData;
    // A channel too short for its compression code holds no data at all.
    const std::uint16_t compression = data.Remaining() >= 2 ? data.ReadU16() : std::uint16_t{kRaw};
    const bool hasData = data.Remaining() > 0;
    // A bad compression code is noted here but refused only after the empty-layer return, so an
    // empty layer with one still passes.
    badCompression |= hasData && compression > kZipPredicted;
    std::size_t slot;
    // Id −1 maps to slot 0 and ids 0 to 3 map to slots 1 to 4.
    if (channel.id >= kTransparency && channel.id <= 3) slot = static_cast<std::size_t>(channel.id + 1);
    else if (channel.id == kUserMask) slot = kMaskSlot;
    else continue;
    if (seen[slot]) continue;
    seen[slot] = true;
    used[slot] = {compression, data, hasData};
  }
  // The mask bounds alone ask for nothing: only a user-mask channel with data makes a mask
  // plane (one without data would be a plane of zeros that nothing bounds).
  if (!used[kMaskSlot].hasData) seen[kMaskSlot] = false;
  const std::size_t maskBytes = seen[kMaskSlot] ? maskRowBytes * record.maskHeight : 0;
  // An empty layer consumes its channel lengths and nothing more.
  if (planeBytes == 0 && maskBytes == 0) return kOk;
  if (badCompression) return kBadCompression;

  // Refuse, before allocating, a plane the data could never fill.
  bool backed = false;
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    const UsedChannel& channel = used[slot];
    if (!seen[slot] || !channel.hasData) continue;
    const std::size_t bytes = slot == kMaskSlot ? maskBytes : planeBytes;
    // Planes only, not channel lengths, are checked against MaxDecodedBytes, so allocation happens
    // only for planes the data could fill.
    if (bytes > MaxDecodedBytes(channel.compression, channel.data.Remaining())) return kShortData;
    if (slot != kMaskSlot) backed = true;
  }
  // Without any colour or alpha data, zero planes up to kUnbackedPlaneBytes are allowed; a larger
  // layer is refused.
  if (!backed && planeBytes > kUnbackedPlaneBytes) return kShortData;

  // Raw planes are read where they lie in the document; the others are decoded into scratch.
  auto inPlace = [&](std::size_t slot) { return used[slot].hasData && used[slot].compression == kRaw; };
  std::size_t decoded = 0;
  // Scratch slots are needed for decoded channels and for seen channels without data, which become
  // zero planes.
  for (std::size_t slot = 0; slot < kSlots; ++slot) decoded += seen[slot] && !inPlace(slot) ? 1 : 0;
  // Every scratch slot is the larger size, so the same stride fits a colour plane or the mask. For
  // example, planes of 100 bytes and a mask of 400 give 400-byte slots.
  const std::size_t stride = std::max(planeBytes, maskBytes);
  const std::span<std::uint8_t> planes = scratch.Planes(stride * decoded);
  PlaneSet set;
  set.rowBytes = rowBytes;
  const std::uint8_t* maskPlane = nullptr;
  std::size_t offset = 0;
  for (std::size_t slot = 0; slot < kSlots; ++slot) {
    if (!seen[slot]) continue;
    UsedChannel& channel = used[slot];
    const bool mask = slot == kMaskSlot;
    const std::size_t bytes = mask ? maskBytes : planeBytes;
    const std::uint8_t* plane = nullptr;
    if (inPlace(slot)) {
      // Bytes gives fewer than asked when the data is short; the check below turns that into
      // kShortData.
      const std::span<const std::uint8_t> stored = channel.data.Bytes(bytes);
      if (stored.size() < bytes) return kShortData;
      plane = stored.data();
    } else {
      const std::span<std::uint8_t> target = planes.subspan(offset, bytes);
      offset += stride;
      if (!channel.hasData) {
        // Scratch keeps the last user's bytes, so a channel without data must be zeroed here.
        if (!target.empty()) std::memset(target.data(), 0, target.size());
      } else {
        const int status = DecodePlane(channel.compression, channel.data, target, mask ? record.maskHeight : record.height,
                                       mask ? maskRowBytes : rowBytes, mask ? record.maskWidth : record.width, depth);
        if (status != kOk) return status;
      }
      plane = target.data();
    }
    if (slot == 0) set.alpha = plane;
    else if (mask) maskPlane = plane;
    else set.color[slot - 1] = plane;
  }

  if (planeBytes > 0) {
    // Composition writes every pixel: no zeros first.
    record.pixels.resize(static_cast<std::size_t>(record.width) * record.height);
    // Null roles in `set` are handled by ComposePixels: a missing colour reads as 0 and a missing
    // alpha as opaque.
    ComposePixels(context.colorMode, depth, set, record.width, record.height, ContextIndexedColors(context),
                  record.pixels);
  }
  if (maskBytes > 0 && maskPlane) {
    // The first byte of each sample is kept: at depth 16, byte i × 2 holds the high byte of sample
    // i.
    const std::size_t step = depth / 8;
    record.maskPixels.resize(static_cast<std::size_t>(record.maskWidth) * record.maskHeight);
    for (std::size_t i = 0; i < record.maskPixels.size(); ++i) record.maskPixels[i] = maskPlane[i * step];
  }
  return kOk;
}

int ReadLayerRecords(Context& context, ByteReader& reader, Scratch& scratch) {
  const std::int32_t length = reader.ReadI32();
  if (reader.Overrun()) return kShortData;
  // A length of 0 or below means no layer info, and nothing is read after it.
  if (length <= 0) return kOk;
  ByteReader info = reader.Sub(static_cast<std::uint32_t>(length));
  if (reader.Overrun()) return kShortData;
  SkipPadding(reader, static_cast<std::uint32_t>(length) % 2);

  // A negative count is taken as its absolute value, so −3 gives 3 records.
  const std::size_t count = static_cast<std::size_t>(std::abs(static_cast<int>(info.ReadI16())));
  // Every record takes at least kMinRecordBytes, so a count the data cannot hold is refused before
  // allocating.
  if (count * kMinRecordBytes > info.Remaining()) return kShortData;
  std::vector<LayerRecord> layers(count);
  for (LayerRecord& record : layers) {
    const int status = ReadRecord(context, info, record);
    if (status != kOk) return status;
  }
  // Channel data follows all the records, so every record is read first, then the channel data in
  // the same order.
  for (LayerRecord& record : layers) {
    const int status = ReadLayerChannels(context, record, info, scratch);
    if (status != kOk) return status;
  }
  LinkGroups(layers);
  // A second list (the 16-bit "Lr16" copy of the same layers) replaces the first.
  if (!layers.empty()) context.layers = std::move(layers);
  return kOk;
}

int ReadLayerAndMaskInfo(Context& context, ByteReader& reader) {
  const std::int32_t length = reader.ReadI32();
  if (reader.Overrun()) return kShortData;
  if (length <= 0) return kOk;
  ByteReader section = reader.Sub(static_cast<std::uint32_t>(length));
  if (reader.Overrun()) return kShortData;
  // These load modes need nothing from the section, yet `reader` has already moved past it.
  if (context.loadMode == kLoadAlphaChannels || context.loadMode == kLoadThumbnail ||
      context.loadMode == kLoadResources1058)
    return kOk;

  Scratch scratch;
  int status = ReadLayerRecords(context, section, scratch);
  if (status != kOk) return status;

  // Global mask info: its own length, then an overlay colour, opacity and kind.
  if (section.Remaining() >= 4) {
    ByteReader mask = section.Sub(section.ReadU32());
    if (section.Overrun()) return kShortData;
    if (mask.Size() > 0) {
      context.maskOverlayColor = ReadColor(mask);
      context.maskOpacity = mask.ReadU16();
      context.maskKind = mask.ReadU8();
      if (mask.Overrun()) return kShortData;
    }
  }

  // A block needs more than 12 bytes for signature, key and length. An unexpected signature ends
  // the walk without failing the load.
  while (section.Remaining() > 12) {
    if (section.ReadKey() != Key("8BIM")) break;
    const std::uint32_t key = section.ReadKey();
    if (key == Key("Lr16")) {
      // Lr16 is handled by ReadLayerRecords, which reads its own length and padding from
      // `section`; a non-empty list replaces the earlier one.
      if ((status = ReadLayerRecords(context, section, scratch)) != kOk) return status;
      continue;
    }
    ByteReader block = section.Sub(section.ReadU32());
    if (section.Overrun()) return kShortData;
    if ((key == Key("Patt") || key == Key("Pat2")) && block.Size() > 3) {
      // Patterns are read one after another while at least 4 bytes of the block remain.
      while (block.Remaining() >= 4)
        if ((status = ReadPattern(block, context)) != kOk) return status;
    }
  }
  return kOk;
}

}  // namespace psd
