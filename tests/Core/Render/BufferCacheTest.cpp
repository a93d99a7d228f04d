/*
 * Tests the per-frame vertex and index caches of the recording render. Begin opens a frame and
 * Alloc hands out ranges that append in the primary buffer, then in overflow buffers of a fixed
 * step. End unlocks everything. Overflow buffers are kept across frames, and each frame starts
 * again at the primary's start. The scene calls drive the same caches: RecordBeginScene opens
 * them, buffers lock on first use, and RecordEndScene unlocks them all before Replay.
 */
#include <gtest/gtest.h>

#include "tests/Core/Render/RenderFixture.h"

namespace {

using render::BufferRange;
using render::SVertex2D;
using test::RenderTest;

class BufferCacheTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    vertices = render::GetVertexCache<SVertex2D>(render);
    indices = render.GetIndexCache16();
    ASSERT_NE(vertices, nullptr);
  }

  render::VertexCache<SVertex2D>* vertices = nullptr;
  render::IndexCache16* indices = nullptr;
  SVertex2D* out = nullptr;
  // Shared by the tests for the range of the latest allocation.
  BufferRange range;
};

TEST_F(BufferCacheTest, AllocationsAppendWithinAFrame) {
  ASSERT_EQ(vertices->Begin(), QS_OK);
  BufferRange first;
  SVertex2D* firstOut = nullptr;
  // The pointer is into the locked buffer memory; the range start counts elements, not bytes.
  ASSERT_EQ(vertices->Alloc(4, firstOut, &first), QS_OK);
  ASSERT_EQ(vertices->Alloc(4, out, &range), QS_OK);
  EXPECT_EQ(first.start, 0u);
  EXPECT_EQ(range.start, 4u);
  EXPECT_EQ(range.count, 4u);
  EXPECT_EQ(first.buffer, range.buffer);
  EXPECT_EQ(first.buffer, vertices->GetPrimaryBuffer());
  // The second block of 4 vertices lies right after the first.
  EXPECT_EQ(out, firstOut + 4);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(firstOut), first.buffer->GetMemory());
  EXPECT_EQ(vertices->End(), QS_OK);
  EXPECT_FALSE(first.buffer->IsLocked());
}

TEST_F(BufferCacheTest, FullPrimaryOverflowsAndTheNextFrameStartsOverInThePrimary) {
  ASSERT_EQ(vertices->Begin(), QS_OK);
  // 40960 fills the 2D-vertex primary exactly, so the next 4 go to a new overflow buffer of 10240
  // vertices, starting at 0.
  ASSERT_EQ(vertices->Alloc(40960, out, &range), QS_OK);
  EXPECT_EQ(range.buffer, vertices->GetPrimaryBuffer());
  ASSERT_EQ(vertices->Alloc(4, out, &range), QS_OK);
  ASSERT_EQ(vertices->GetOverflowCount(), 1u);
  EXPECT_EQ(range.buffer, vertices->GetOverflowBuffer(0));
  EXPECT_EQ(range.start, 0u);
  EXPECT_EQ(range.buffer->GetCount(), 10240u);
  ASSERT_EQ(vertices->End(), QS_OK);

  // The next frame starts over at primary offset 0 while keeping the overflow buffer.
  ASSERT_EQ(vertices->Begin(), QS_OK);
  ASSERT_EQ(vertices->Alloc(4, out, &range), QS_OK);
  EXPECT_EQ(range.buffer, vertices->GetPrimaryBuffer());
  EXPECT_EQ(range.start, 0u);
  EXPECT_EQ(vertices->GetOverflowCount(), 1u) << "overflow buffers are kept";
  ASSERT_EQ(vertices->End(), QS_OK);
}

TEST_F(BufferCacheTest, RequestLargerThanTheOverflowStepFails) {
  ASSERT_EQ(vertices->Begin(), QS_OK);
  // With the primary full, 10241 is more than one overflow step and fails without making a buffer;
  // exactly 10240 fits in a new one.
  ASSERT_EQ(vertices->Alloc(40960, out), QS_OK);
  EXPECT_EQ(vertices->Alloc(10241, out, &range), QS_FAIL);
  EXPECT_EQ(vertices->GetOverflowCount(), 0u);
  ASSERT_EQ(vertices->Alloc(10240, out, &range), QS_OK);
  EXPECT_EQ(vertices->GetOverflowCount(), 1u);
  EXPECT_EQ(range.start, 0u);
  ASSERT_EQ(vertices->End(), QS_OK);
}

TEST_F(BufferCacheTest, AllocationTakesTheFirstBufferWithRoom) {
  // Quads of six 16-bit indices leave 4 unused at the end of every buffer: 10240 = 1706 * 6
  // + 4 in the primary, 1024 = 170 * 6 + 4 in each overflow buffer.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(indices->Begin(), QS_OK);
    std::uint16_t* index = nullptr;
    // 1706 quads fill the primary up to 10236, and the next 510 fill three overflow buffers with
    // 170 quads each, 1020 indices apiece.
    for (int quad = 0; quad < 1706 + 3 * 170; ++quad) ASSERT_EQ(indices->Alloc(6, index, &range), QS_OK);
    // Overflow buffers are made once, for the first frame's peak, and kept.
    EXPECT_EQ(indices->GetOverflowCount(), frame == 0 ? 3u : 4u);
    // The last quad is the 170th in overflow buffer 2, at 169 * 6 = 1014.
    EXPECT_EQ(range.buffer, indices->GetOverflowBuffer(2));
    EXPECT_EQ(range.start, 1014u);
    // No buffer has 6 free, so frame 0 makes a fourth overflow buffer; frame 1 reuses the empty
    // fourth it kept.
    ASSERT_EQ(indices->Alloc(6, index, &range), QS_OK);
    EXPECT_EQ(indices->GetOverflowCount(), 4u);
    EXPECT_EQ(range.start, 0u);

    // Each request of 4 goes to the first buffer still holding 4 free indices: the primary's tail,
    // each full overflow buffer's tail, then the fourth buffer after its 6.
    const std::pair<render::Buffer*, std::uint32_t> smallOnes[] = {
        {indices->GetPrimaryBuffer(), 10236}, {indices->GetOverflowBuffer(0), 1020},
        {indices->GetOverflowBuffer(1), 1020}, {indices->GetOverflowBuffer(2), 1020},
        {indices->GetOverflowBuffer(3), 6}};
    for (const auto& [buffer, start] : smallOnes) {
      ASSERT_EQ(indices->Alloc(4, index, &range), QS_OK);
      EXPECT_EQ(range.buffer, buffer);
      EXPECT_EQ(range.start, start);
    }
    ASSERT_EQ(indices->End(), QS_OK);
  }
}

TEST_F(BufferCacheTest, BeginAndEndMisuseFails) {
  EXPECT_EQ(vertices->Alloc(4, out), QS_FAIL) << "outside a frame";
  ASSERT_EQ(vertices->Begin(), QS_OK);
  EXPECT_EQ(vertices->Begin(), QS_FAIL);
  EXPECT_EQ(vertices->End(), QS_OK);
  // End without Begin still unlocks what is locked, then fails.
  ASSERT_EQ(vertices->GetPrimaryBuffer()->Lock(), QS_OK);
  // End without a Begin still unlocks the buffer that was locked, then fails.
  EXPECT_EQ(vertices->End(), QS_FAIL);
  EXPECT_FALSE(vertices->GetPrimaryBuffer()->IsLocked());
}

TEST_F(BufferCacheTest, SceneLocksOnFirstUseAndUnlocksEverythingBeforeReplay) {
  auto* geometry = render::GetVertexCache<render::SVertexGeom>(render);
  std::uint32_t* index32 = nullptr;
  render::SVertexGeom* geom = nullptr;
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(render.RecordBeginScene(), QS_OK);
    // Even in a scene, one request larger than the 40960-vertex primary fails.
    ASSERT_EQ(vertices->Alloc(40960 + 8, out), QS_FAIL) << "nothing larger than the primary";
    ASSERT_EQ(vertices->Alloc(40960, out), QS_OK);
    ASSERT_EQ(vertices->Alloc(8, out), QS_OK);
    ASSERT_EQ(geometry->Alloc(4, geom), QS_OK);
    ASSERT_EQ(render.GetIndexCache32()->Alloc(6, index32), QS_OK);
    ASSERT_EQ(render.RecordEndScene(), QS_OK);
    // Every buffer is unlocked once RecordEndScene returns, before Replay.
    for (render::Buffer* buffer : render.GetBuffers()) EXPECT_FALSE(buffer->IsLocked());
    ASSERT_EQ(render.Replay(), QS_OK);
  }
  // Each buffer used was locked once per frame, with discard; the 16-bit cache was never used.
  EXPECT_EQ(static_cast<test::MemoryBuffer*>(vertices->GetPrimaryBuffer())->LockCount(), 2);
  EXPECT_EQ(static_cast<test::MemoryBuffer*>(vertices->GetOverflowBuffer(0))->LockCount(), 2);
  EXPECT_EQ(static_cast<test::MemoryBuffer*>(indices->GetPrimaryBuffer())->LockCount(), 0);
  EXPECT_EQ(render.GetBuffers().size(), 10u) << "one overflow pair added";
  EXPECT_TRUE(static_cast<test::MemoryBuffer*>(vertices->GetPrimaryBuffer())->IsDynamic());
  EXPECT_EQ(vertices->GetPrimaryBuffer()->GetCount(), 40960u);
  EXPECT_EQ(geometry->GetPrimaryBuffer()->GetCount(), 5120u);
  EXPECT_EQ(indices->GetPrimaryBuffer()->GetCount(), 10240u);
  EXPECT_EQ(indices->GetPrimaryBuffer()->GetElementSize(), 2u);
  EXPECT_EQ(render.GetIndexCache32()->GetPrimaryBuffer()->GetCount(), 61440u);
  EXPECT_EQ(render.GetIndexCache32()->GetPrimaryBuffer()->GetElementSize(), 4u);
  // SVertexRT's format index has no vertex cache.
  EXPECT_EQ(render.GetVertexCache(render::SVertexRT::kFormatIndex), nullptr);
}

}  // namespace
