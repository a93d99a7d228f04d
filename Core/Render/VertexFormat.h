#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/Base/Result.h"

namespace render {

class BufferDoubleCacheBase;
class Render;

enum VertexElementKind : int {
  ElementPositionXYZ = 0,   // adds 0x2
  ElementPositionXYZW = 1,  // adds 0x4002
  ElementNormal = 2,        // adds 0x10
  ElementDiffuse = 3,       // adds 0x40
  ElementSpecular = 4,      // adds 0x80
  ElementTexCoord = 5,      // the n-th adds its size code at bit 16 + 2n; their number at bit 8
};

struct VertexElement {
  std::string name;
  VertexElementKind kind = ElementPositionXYZ;
  int components = 0;
  std::uint32_t size = 0;  // bytes
  std::uint32_t offset = 0;
};

struct TexCoordElement {
  int components = 0;
  std::uint32_t offset = 0;
};

// The description of one vertex type: its index selects the device layout and the
// renderer's vertex cache.
struct VertexFormat {
  int index = 0;
  std::uint32_t vertexCapacity = 0;  // vertices per primary cache buffer; 0: no cache
  std::uint32_t overflowStep = 0;    // vertices per overflow buffer
  std::uint32_t stride = 0;
  std::uint32_t formatBits = 0;  // the flexible-vertex-format code
  VertexElement position;
  std::vector<VertexElement> elements;
  std::vector<TexCoordElement> texCoords;
};

// The flexible-vertex-format code of a list of elements. At most 8 texture-coordinate
// sets count; further ones are ignored.
std::uint32_t ComputeFormatBits(std::span<const VertexElement> elements);

// A format record: the bits, the position element and the texture-coordinate list come
// from the elements.
VertexFormat MakeVertexFormat(int index, std::uint32_t vertexCapacity, std::uint32_t overflowStep,
                              std::uint32_t stride, std::vector<VertexElement> elements);

// Makes the vertex cache of one vertex type for a renderer.
class BufferDoubleCacheCreator {
 public:
  virtual ~BufferDoubleCacheCreator() = default;
  virtual QSResultEnum Create(Render* render, std::uint32_t vertexCapacity, std::uint32_t overflowStep,
                              std::unique_ptr<BufferDoubleCacheBase>& out) const = 0;
};

// The registered formats, by index: SVertex2D 0, SVertexGeom 1, SVertexRT 2.
std::size_t VertexFormatCount();
// Null for an index that is not registered.
const VertexFormat* GetVertexFormat(int index);
const BufferDoubleCacheCreator* GetCacheCreator(int index);

}  // namespace render
