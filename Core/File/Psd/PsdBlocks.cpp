#include "Core/File/Psd/PsdBlocks.h"

#include <cstdint>

#include "Core/File/Psd/PsdDescriptor.h"

namespace psd {
namespace {

enum ItemKind : std::int32_t {
  kLevelsItem = 1,
  kCurvesItem = 2,
  kBrightnessItem = 3,
  kBalanceItem = 4,
  kHueItem = 5,
  kSelectiveItem = 6,
  kThresholdItem = 7,
  kInvertItem = 8,
  kPosterizeItem = 9,
  kMixerItem = 10,
  kGradientMapItem = 11,
  kPhotoFilterItem = 12,
  kTypeToolItem = 13,
  kEffectsItem = 15,
  kEffectsDescriptorItem = 16,
  kSolidColorItem = 17,
  kGradientFillItem = 18,
  kPatternFillItem = 19,
};

// What a block makes of its record.
struct BlockKind {
  std::int32_t item;
  std::int32_t layerType;  // kUnchanged for blocks that leave the type alone
  bool adjustment;
};
constexpr std::int32_t kUnchanged = -1;

BlockKind KindOf(std::uint32_t key) {
  switch (key) {
    case Key("levl"): return {kLevelsItem, 6, true};
    case Key("curv"): return {kCurvesItem, 7, true};
    case Key("brit"): return {kBrightnessItem, 8, true};
    case Key("blnc"): return {kBalanceItem, 9, true};
    case Key("hue2"): return {kHueItem, 10, true};
    case Key("selc"): return {kSelectiveItem, 11, true};
    case Key("thrs"): return {kThresholdItem, 12, true};
    case Key("nvrt"): return {kInvertItem, 13, true};
    case Key("post"): return {kPosterizeItem, 14, true};
    case Key("mixr"): return {kMixerItem, 15, true};
    case Key("grdm"): return {kGradientMapItem, 16, true};
    case Key("phfl"): return {kPhotoFilterItem, 17, true};
    case Key("SoCo"): return {kSolidColorItem, 3, false};
    case Key("GdFl"): return {kGradientFillItem, 4, false};
    case Key("PtFl"): return {kPatternFillItem, 19, false};
    case Key("tySh"): return {kTypeToolItem, kUnchanged, false};
    case Key("lrFX"): return {kEffectsItem, kUnchanged, false};
    case Key("lfx2"): return {kEffectsDescriptorItem, kUnchanged, false};
    default: return {0, kUnchanged, false};
  }
}

constexpr int kLevelsRecords = 29;
constexpr std::size_t kLevelsRecordSize = 5 * 2;
constexpr std::uint16_t kLevelsVersion = 2;
constexpr std::uint16_t kLevelsExtraVersion = 3;
constexpr std::uint16_t kCurvesExtraVersion = 4;
constexpr std::size_t kCurvePointSize = 2 * 2;
constexpr std::uint32_t kDescriptorVersion = 16;
constexpr std::size_t kColorSize = 2 + 4 * 2;  // colour space and four components

// Levels: 29 records, then an optional "Lvls" part with the records beyond them. The
// whole block must be used exactly.
int ReadLevels(ByteReader& reader) {
  if (reader.ReadU16() != kLevelsVersion) return kBadLevelsVersion;
  reader.Skip(kLevelsRecords * kLevelsRecordSize);
  if (reader.Remaining() > 4) {
    if (reader.ReadKey() != Key("Lvls")) return kBadLevelsSignature;
    if (reader.ReadU16() != kLevelsExtraVersion) return kBadLevelsExtraVersion;
    const std::uint16_t count = reader.ReadU16();
    if (count > kLevelsRecords) reader.Skip((count - kLevelsRecords) * kLevelsRecordSize);
  }
  if (reader.Overrun() || !reader.AtEnd()) return kBadLevelsLength;
  return kOk;
}

// Curves: the channels of a 32-bit mask, each with its points; then, when there is room
// for it, the "Crv " part that repeats them with explicit channel indices.
int ReadCurves(ByteReader& reader) {
  reader.Skip(1);
  const std::uint16_t version = reader.ReadU16();
  if (version != 1 && version != 4) return kBadCurvesVersion;
  const std::uint32_t mask = reader.ReadU32();
  for (int channel = 0; channel < 32; ++channel) {
    if (mask & (1u << channel)) reader.Skip(reader.ReadU16() * kCurvePointSize);
  }
  // Anything shorter than a key is padding.
  if (reader.Remaining() < 4) return kOk;
  if (reader.ReadKey() != Key("Crv ")) return kBadCurvesSignature;
  if (reader.ReadU16() != kCurvesExtraVersion) return kBadCurvesExtraVersion;
  const std::uint32_t count = reader.ReadU32();
  for (std::uint32_t i = 0; i < count && !reader.Overrun(); ++i) {
    reader.Skip(2);  // channel index
    reader.Skip(reader.ReadU16() * kCurvePointSize);
  }
  return kOk;
}

// Blocks whose only check is a leading 16-bit version.
int CheckVersion(ByteReader& reader, std::uint16_t expected, int status) {
  if (reader.ReadU16() != expected) return status;
  return kOk;
}

int ReadDescriptorBlock(ByteReader& reader, int badVersion) {
  if (reader.ReadU32() != kDescriptorVersion) return badVersion;
  return SkipDescriptor(reader);
}

// "8BIM" and a blend key.
bool SkipBlendKey(ByteReader& reader) {
  if (reader.ReadKey() != Key("8BIM")) return false;
  reader.Skip(4);
  return true;
}

bool IsEffectVersion(std::uint32_t version) { return version == 0 || version == 2; }

// One record of a legacy effects block, up to its last check; the caller moves on by the
// record's size.
int ReadLegacyEffect(std::uint32_t key, ByteReader& record) {
  const std::uint32_t version = record.ReadU32();
  switch (key) {
    case Key("cmnS"):
      if (version != 0) return kBadCommonStateVersion;
      return kOk;
    case Key("dsdw"):
    case Key("isdw"):
      if (!IsEffectVersion(version)) return kBadShadowVersion;
      record.Skip(4 * 4 + kColorSize);  // blur, intensity, angle, distance, colour
      break;
    case Key("oglw"):
      if (!IsEffectVersion(version)) return kBadOuterGlowVersion;
      record.Skip(2 * 4 + kColorSize);  // blur, intensity, colour
      break;
    case Key("iglw"):
      if (!IsEffectVersion(version)) return kBadInnerGlowVersion;
      record.Skip(2 * 4 + kColorSize);
      break;
    case Key("bevl"):
      if (!IsEffectVersion(version)) return kBadBevelVersion;
      record.Skip(3 * 4);  // angle, strength, blur
      if (!SkipBlendKey(record)) return kBadBlendSignature;  // highlight
      break;  // the shadow's blend key follows below
    case Key("sofi"):
      if (!IsEffectVersion(version)) return kBadSolidFillVersion;
      break;
    default:
      return kUnknownEffect;
  }
  if (!SkipBlendKey(record)) return kBadBlendSignature;
  return kOk;
}

int ReadLegacyEffects(ByteReader& reader) {
  if (reader.ReadU16() != 0) return kBadEffectsVersion;
  const std::uint16_t count = reader.ReadU16();
  for (std::uint16_t i = 0; i < count; ++i) {
    if (reader.ReadKey() != Key("8BIM")) return kBadEffectSignature;
    const std::uint32_t key = reader.ReadKey();
    switch (key) {
      case Key("cmnS"): case Key("dsdw"): case Key("isdw"): case Key("oglw"):
      case Key("iglw"): case Key("bevl"): case Key("sofi"):
        break;
      default:
        return kUnknownEffect;
    }
    ByteReader record = reader.Sub(reader.ReadU32());
    const int status = ReadLegacyEffect(key, record);
    if (status != kOk) return status;
  }
  return kOk;
}

int ReadEffectsDescriptor(ByteReader& reader) {
  const std::uint32_t version = reader.ReadU32();
  if (version != 0 || reader.ReadU32() != kDescriptorVersion) return kBadEffectsVersion;
  return SkipDescriptor(reader);
}

int ReadBlock(std::uint32_t key, ByteReader& reader) {
  switch (key) {
    case Key("levl"): return ReadLevels(reader);
    case Key("curv"): return ReadCurves(reader);
    case Key("hue2"): return CheckVersion(reader, 2, kBadHueVersion);
    case Key("selc"): return CheckVersion(reader, 1, kBadSelectiveVersion);
    case Key("mixr"): return CheckVersion(reader, 1, kBadMixerVersion);
    case Key("grdm"): return CheckVersion(reader, 1, kBadGradientMapVersion);
    case Key("phfl"): return CheckVersion(reader, 3, kBadPhotoFilterVersion);
    case Key("SoCo"): return ReadDescriptorBlock(reader, kBadSolidColorVersion);
    case Key("GdFl"): return ReadDescriptorBlock(reader, kBadGradientFillVersion);
    case Key("PtFl"): return ReadDescriptorBlock(reader, kBadPatternFillVersion);
    case Key("lrFX"): return ReadLegacyEffects(reader);
    case Key("lfx2"): return ReadEffectsDescriptor(reader);
    // "brit", "blnc", "thrs", "nvrt", "post", "tySh": nothing to check.
    default: return kOk;
  }
}

}  // namespace

bool IsLayerBlockKey(std::uint32_t key) { return KindOf(key).item != 0; }

int ReadLayerBlock(std::uint32_t key, ByteReader& block, LayerRecord& record, Context&) {
  const BlockKind kind = KindOf(key);
  if (kind.item == 0) return kOk;
  // A copy reads, so that an over-read of a block without checks (zeros) leaves the
  // caller's reader clean.
  ByteReader reader = block;
  const int status = ReadBlock(key, reader);
  block.SeekTo(reader.Position());
  if (status != kOk) return status;
  if (record.items.size() < kMaxLayerItems) record.items.push_back({kind.item});
  if (kind.layerType != kUnchanged) record.type = kind.layerType;
  if (kind.adjustment) record.adjustment = 1;
  return kOk;
}

}  // namespace psd
