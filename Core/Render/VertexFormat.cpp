/*
 * Registers each vertex type once, with its layout, cache capacities, stride and buffer-cache
 * creator, and answers lookups by format index. A format's bits are derived from its element
 * kinds, and its position and texture-coordinate sets are pulled out of the element list. The
 * table is built on the first lookup, and each type's kFormatIndex must equal its place in it.
 */
#include "Core/Render/VertexFormat.h"

#include <cassert>
#include <cstddef>
#include <utility>

#include "Core/Render/BufferDoubleCache.h"
#include "Core/Render/Vertex.h"

namespace render {

namespace {

constexpr std::uint32_t kMaxTexCoordSets = 8;

// Size code of a texture-coordinate set by its component count (1 to 4).
std::uint32_t TexCoordSizeCode(int components) {
  // One component maps to 3, three to 1, four to 2; two, and any other count, map to 0.
  switch (components) {
    case 1: return 3;
    case 3: return 1;
    case 4: return 2;
    default: return 0;  // 2 components
  }
}

struct FormatTable {
  std::vector<VertexFormat> formats;
  std::vector<std::unique_ptr<BufferDoubleCacheCreator>> creators;

  template <class V>
  void Add(std::uint32_t vertexCapacity, std::uint32_t overflowStep, std::vector<VertexElement> elements) {
    // The index is the next free slot, so Add calls must come in kFormatIndex order; the assert
    // catches a misordered call only in builds that keep asserts.
    const int index = static_cast<int>(formats.size());
    assert(index == V::kFormatIndex);
    formats.push_back(MakeVertexFormat(index, vertexCapacity, overflowStep, sizeof(V), std::move(elements)));
    // Creators grow in step with formats, so both lists share each index.
    creators.push_back(std::make_unique<BufferDoubleCacheCreatorConcrete<V>>());
  }
};

// Every vertex type is registered here, in index order; nothing depends on the order in
// which static objects of different files are built.
const FormatTable& Table() {
  // A function-local static is built once on first call, even with concurrent callers, and lives
  // for the whole program, so pointers returned from it stay valid.
  static const FormatTable table = [] {
    FormatTable t;
    // The element sizes 16 + 4 + 4 + 8 add up to the 32-byte stride.
    t.Add<SVertex2D>(40960, 10240,
                     {{"pos", ElementPositionXYZW, 4, 16, offsetof(SVertex2D, x)},
                      {"diff", ElementDiffuse, 1, 4, offsetof(SVertex2D, diffuse)},
                      {"spec", ElementSpecular, 1, 4, offsetof(SVertex2D, specular)},
                      {"tutv", ElementTexCoord, 2, 8, offsetof(SVertex2D, u)}});
    t.Add<SVertexGeom>(5120, 1024,
                       {{"pos", ElementPositionXYZ, 3, 12, offsetof(SVertexGeom, x)},
                        {"diff", ElementDiffuse, 1, 4, offsetof(SVertexGeom, diffuse)}});
    // Capacity and overflow step are both 0.
    t.Add<SVertexRT>(0, 0,
                     {{"pos", ElementPositionXYZW, 4, 16, offsetof(SVertexRT, x)},
                      {"tutv", ElementTexCoord, 2, 8, offsetof(SVertexRT, u)}});
    return t;
  }();
  return table;
}

}  // namespace

std::uint32_t ComputeFormatBits(std::span<const VertexElement> elements) {
  std::uint32_t bits = 0;
  std::uint32_t texCoordSets = 0;
  for (const VertexElement& element : elements) {
    switch (element.kind) {
      case ElementPositionXYZ: bits |= 0x2; break;
      case ElementPositionXYZW: bits |= 0x4002; break;
      case ElementNormal: bits |= 0x10; break;
      case ElementDiffuse: bits |= 0x40; break;
      case ElementSpecular: bits |= 0x80; break;
      case ElementTexCoord:
        // Only the first eight texture-coordinate elements add bits and count; set n puts its
        // two-bit code at bit 16 + 2n, so set 7 takes bits 30 and 31.
        if (texCoordSets < kMaxTexCoordSets) {
          bits |= TexCoordSizeCode(element.components) << (16 + 2 * texCoordSets);
          ++texCoordSets;
        }
        break;
    }
  }
  // The set count goes from bit 8 up; SVertex2D gives 0x4002 | 0x40 | 0x80 | 0x100 = 0x41C2, and
  // SVertexGeom gives 0x42.
  return bits | (texCoordSets << 8);
}

VertexFormat MakeVertexFormat(int index, std::uint32_t vertexCapacity, std::uint32_t overflowStep,
                              std::uint32_t stride, std::vector<VertexElement> elements) {
  VertexFormat format;
  format.index = index;
  format.vertexCapacity = vertexCapacity;
  format.overflowStep = overflowStep;
  format.stride = stride;
  format.formatBits = ComputeFormatBits(elements);
  for (const VertexElement& element : elements) {
    // When several position elements are given, the last one is kept.
    if (element.kind == ElementPositionXYZ || element.kind == ElementPositionXYZW) format.position = element;
    // texCoords keeps every texture-coordinate element, including any past the eighth.
    if (element.kind == ElementTexCoord) format.texCoords.push_back({element.components, element.offset});
  }
  // Moved only after the loop, which still reads the elements.
  format.elements = std::move(elements);
  return format;
}

std::size_t VertexFormatCount() { return Table().formats.size(); }

const VertexFormat* GetVertexFormat(int index) {
  const FormatTable& table = Table();
  // An index outside the table gives null rather than failing.
  if (index < 0 || static_cast<std::size_t>(index) >= table.formats.size()) return nullptr;
  return &table.formats[static_cast<std::size_t>(index)];
}

const BufferDoubleCacheCreator* GetCacheCreator(int index) {
  const FormatTable& table = Table();
  if (index < 0 || static_cast<std::size_t>(index) >= table.creators.size()) return nullptr;
  return table.creators[static_cast<std::size_t>(index)].get();
}

}  // namespace render
