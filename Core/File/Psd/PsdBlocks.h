#pragma once
// The adjustment, fill, type, effect and pattern blocks of a document. Nothing reads their
// contents beyond an item's kind: each block runs its version and signature checks, keeps
// what is cheap and skips the rest within its own bounds.

#include <cstdint>

#include "Core/File/Psd/ByteReader.h"
#include "Core/File/Psd/PsdReader.h"

namespace psd {

// Statuses of these blocks.
enum : int {
  kBadLevelsVersion = -503,
  kBadLevelsSignature = -505,
  kBadLevelsLength = -506,
  kBadLevelsExtraVersion = -507,
  kBadCurvesVersion = -508,
  kBadCurvesSignature = -509,
  kBadCurvesExtraVersion = -510,
  kBadHueVersion = -511,
  kBadSelectiveVersion = -512,
  kBadMixerVersion = -513,
  kBadPhotoFilterVersion = -514,
  kBadGradientMapVersion = -515,
  kBadEffectsVersion = -516,
  kBadEffectSignature = -517,
  kUnknownEffect = -518,
  kBadCommonStateVersion = -519,
  kBadShadowVersion = -520,
  kBadOuterGlowVersion = -521,
  kBadInnerGlowVersion = -522,
  kBadBevelVersion = -523,
  kBadSolidFillVersion = -524,
  kBadSolidColorVersion = -525,
  kBadGradientFillVersion = -526,
  kBadPatternFillVersion = -530,
  kBadPatternVersion = -531,
};

// Whether `key` names a block that ReadLayerBlock handles.
bool IsLayerBlockKey(std::uint32_t key);
// One tagged block of a layer record ("levl", "curv", ..., "SoCo", "GdFl", "PtFl", "tySh",
// "lrFX", "lfx2"); `block` holds exactly the block's data. Adds the item (while the record
// has fewer than kMaxLayerItems) and sets the record's type and adjustment flag where the
// block says. Returns a status.
int ReadLayerBlock(std::uint32_t key, ByteReader& block, LayerRecord& record, Context& context);
// One pattern of a "Patt"/"Pat2" block, appended to context.patterns; `block` is positioned
// at the pattern's length field and is moved past the pattern.
int ReadPattern(ByteReader& block, Context& context);

}  // namespace psd
