/*
 * ComputeFormatBits turns a list of vertex elements into a bit mask, and three registered formats
 * describe SVertex2D, SVertexGeom and SVertexRT with their elements packed in order. The first
 * test's 2D, geometry and render target cases give the same masks as those registered formats.
 * CommandBuffer's growth rule is traced write by write: capacity grows to one and a half times
 * when that is enough, otherwise to the need plus 1024, and seeking back or resizing never shrinks
 * it.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "Core/Render/CommandBuffer.h"
#include "Core/Render/Vertex.h"
#include "Core/Render/VertexFormat.h"

namespace {

using namespace render;

TEST(VertexFormatTest, FormatBitsComeFromTheElements) {
  struct Case {
    const char* label;
    std::vector<VertexElement> elements;
    std::uint32_t bits;
  };
  // Texture-set elements differ only in their component count, which picks the size code.
  auto tex = [](int components) { return VertexElement{"t", ElementTexCoord, components, 0, 0}; };
  const VertexElement xyz{"pos", ElementPositionXYZ, 3, 12, 0};
  const VertexElement xyzw{"pos", ElementPositionXYZW, 4, 16, 0};
  const VertexElement diffuse{"diff", ElementDiffuse, 1, 4, 0};
  const VertexElement specular{"spec", ElementSpecular, 1, 4, 0};
  const VertexElement normal{"n", ElementNormal, 3, 12, 0};
  const std::vector<Case> cases = {
      {"2D", {xyzw, diffuse, specular, tex(2)}, 0x41C2},
      {"geometry", {xyz, diffuse}, 0x42},
      {"render target", {xyzw, tex(2)}, 0x4102},
      {"position only", {xyz}, 0x2},
      {"normal", {xyz, normal}, 0x12},
      // Size codes 1 -> 3, 2 -> 0, 3 -> 1, 4 -> 2 at bits 16 + 2n, then the set count at bit 8.
      {"texture sets of every size", {xyz, tex(1), tex(3), tex(4), tex(2)},
       0x2 | 3u << 16 | 1u << 18 | 2u << 20 | 0u << 22 | 4u << 8},
      {"eight sets at most", std::vector<VertexElement>(10, tex(1)), 0xFFFF0000u | 8u << 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ComputeFormatBits(c.elements), c.bits);
  }
}

TEST(VertexFormatTest, RegisteredFormatsDescribeTheVertexTypes) {
  ASSERT_EQ(VertexFormatCount(), 3u);
  struct Expected {
    int index;
    std::uint32_t stride, bits, capacity, step;
    std::size_t elements, texOffset;
    int positionComponents;
  };
  // The render target format has capacity and step 0. Geometry's texOffset of 0 marks no texture
  // set, which cannot clash with a real offset because the position sits at offset 0 in every
  // format.
  const Expected expected[] = {
      {SVertex2D::kFormatIndex, sizeof(SVertex2D), 0x41C2, 40960, 10240, 4, offsetof(SVertex2D, u), 4},
      {SVertexGeom::kFormatIndex, sizeof(SVertexGeom), 0x42, 5120, 1024, 2, 0, 3},
      {SVertexRT::kFormatIndex, sizeof(SVertexRT), 0x4102, 0, 0, 2, offsetof(SVertexRT, u), 4},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const VertexFormat* format = GetVertexFormat(i);
    ASSERT_NE(format, nullptr);
    const Expected& e = expected[i];
    EXPECT_EQ(format->index, i);
    EXPECT_EQ(e.index, i);
    EXPECT_EQ(format->stride, e.stride);
    EXPECT_EQ(format->formatBits, e.bits);
    EXPECT_EQ(format->vertexCapacity, e.capacity);
    EXPECT_EQ(format->overflowStep, e.step);
    EXPECT_EQ(format->elements.size(), e.elements);
    EXPECT_EQ(format->position.name, "pos");
    EXPECT_EQ(format->position.components, e.positionComponents);
    EXPECT_EQ(format->position.offset, 0u);
    if (e.texOffset != 0) {
      ASSERT_EQ(format->texCoords.size(), 1u);
      EXPECT_EQ(format->texCoords[0].offset, e.texOffset);
      EXPECT_EQ(format->texCoords[0].components, 2);
    } else {
      EXPECT_TRUE(format->texCoords.empty());
    }
    // Each element must start where the previous one ended, and the last must end at the stride.
    std::uint32_t end = 0;
    for (const VertexElement& element : format->elements) {
      EXPECT_EQ(element.offset, end) << element.name << ": elements are packed in order";
      end = element.offset + element.size;
    }
    EXPECT_EQ(end, e.stride);
    EXPECT_NE(GetCacheCreator(i), nullptr);
  }
  // Indices outside 0 to 2 give null.
  EXPECT_EQ(GetVertexFormat(3), nullptr);
  EXPECT_EQ(GetVertexFormat(-1), nullptr);
  EXPECT_EQ(GetCacheCreator(3), nullptr);
}

TEST(CommandBufferTest, GrowsByHalfOrToTheNeedPlus1024AndNeverShrinks) {
  CommandBuffer buffer;
  const std::uint8_t bytes[4000] = {1, 2, 3, 4};
  ASSERT_EQ(buffer.Write(bytes, 4), 4u);
  EXPECT_EQ(buffer.GetCapacity(), 4u + 1024u);
  ASSERT_EQ(buffer.Write(bytes, 1024), 1024u);
  EXPECT_EQ(buffer.GetCapacity(), 1028u) << "it fitted";
  ASSERT_EQ(buffer.Write(bytes, 1), 1u);
  // 1028 bytes are full, so one more byte needs 1029, and 1028 * 1.5 = 1542 covers it.
  EXPECT_EQ(buffer.GetCapacity(), 1542u) << "one and a half times";
  ASSERT_EQ(buffer.Write(bytes, 4000), 4000u);
  // 5029 bytes are needed, and 1542 * 1.5 = 2313 falls short, so the capacity becomes 5029 + 1024
  // = 6053.
  EXPECT_EQ(buffer.GetCapacity(), 1029u + 4000u + 1024u) << "half would not have been enough";
  EXPECT_EQ(buffer.GetData()[1], 2) << "growing keeps what was written";

  buffer.Seek(0, base::SeekBegin);
  // Seeking back and Resize keep all 6053 bytes.
  buffer.Resize(16, true);
  EXPECT_EQ(buffer.GetCapacity(), 6053u);
  ASSERT_EQ(buffer.Write(bytes, 8), 8u);
  EXPECT_EQ(buffer.GetCapacity(), 6053u) << "the next frame overwrites from the start";
}

}  // namespace
