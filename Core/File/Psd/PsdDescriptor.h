#pragma once
// Photoshop action descriptors, as carried by fill-layer and layer-effect blocks. Nothing
// reads their values, so the walker only steps over them, type by type, within its reader.

#include "Core/File/Psd/ByteReader.h"

namespace psd {

// Nesting of objects and lists beyond this is refused: real documents stay far below it.
inline constexpr int kMaxDescriptorDepth = 32;

// Steps over one descriptor (Unicode name, class, items) starting at the reader's position.
// kOk, or kShortData for a descriptor that runs past its reader or nests too deeply. A
// value type (or reference item) the walker does not know has no known size: the walk
// stops right after its key with kOk, and the caller's block bounds what is left.
int SkipDescriptor(ByteReader& reader);

}  // namespace psd
