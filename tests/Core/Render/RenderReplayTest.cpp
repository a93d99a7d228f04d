/*
 * Checks how Replay reads the command buffer. Each record is a 32-bit opcode followed by its
 * payload, and each record becomes device calls. Raw writes records byte by byte so that the tests
 * can feed malformed, truncated or unknown records, and also check the byte layout the recorder
 * itself writes. Every test expects the write position back at 0 after a replay, whether it
 * succeeded or failed. The tests also cover device failures during a frame, a frame abandoned
 * before its end, and a device that cannot draw: each of these drops what was recorded, and the
 * next frame sends the full state again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/Core/Render/RenderFixture.h"

namespace {

using render::Opcode;
using render::PrimitiveTriangleList;
using test::RenderTest;

// Raw records written straight into the command buffer, as a damaged stream would hold.
class Raw {
 public:
  // Appends the value's 4 bytes in host byte order, which is the order Replay reads them back in.
  Raw& U32(std::uint32_t value) { return Bytes(&value, 4); }
  Raw& Op(Opcode opcode) { return U32(static_cast<std::uint32_t>(opcode)); }
  Raw& U8(std::uint8_t value) { return Bytes(&value, 1); }
  Raw& Bytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    mBytes.insert(mBytes.end(), bytes, bytes + size);
    return *this;
  }
  // Passes the collected bytes to the command buffer in a single write.
  void WriteTo(render::CommandBuffer& buffer) const {
    buffer.Write(mBytes.data(), static_cast<std::uint32_t>(mBytes.size()));
  }

 private:
  std::vector<std::uint8_t> mBytes;
};

// An empty frame still replays BeginScene, EndScene and Present, and leaves the position at 0
// ready for the next frame.
TEST_F(RenderTest, EmptyFrameRunsSceneAndPresentAndRewinds) {
  ASSERT_EQ(Frame([] {}), QS_OK);
  EXPECT_EQ(render.calls, (std::vector<std::string>{"BeginScene", "EndScene", "Present"}));
  EXPECT_EQ(render.GetCommandBuffer().GetPosition(), 0u);
}

// Opcode 15 and values outside the enum are read as lone opcodes without any payload and skipped,
// so the Present that follows still runs. A payload cut short or an opcode of only one byte fails,
// after the records before it have already been replayed.
TEST_F(RenderTest, ReplayReadsEachRecordAndSkipsUnknownOpcodes) {
  struct Case {
    const char* label;
    Raw stream;
    QSResultEnum result;
    std::vector<std::string> calls;
  };
  auto target = render.MakeTexture("rt");
  render::Texture* targetPointer = target.get();
  // Only the first 20 bytes are written: four colour floats and the depth, which sit between the
  // Clear's flags and its stencil.
  const float clear[6] = {0.25f, 0.5f, 0.75f, 1.0f, 0.5f};
  // Depth carries its write byte only when its enable byte is nonzero. Draw takes type, start and
  // count. DrawIndexed takes six 32-bit values, which print in the order they were written.
  const std::vector<Case> cases = {
      {"unused 15 and unknown values carry no payload",
       Raw().Op(Opcode{15}).U32(99).U32(0xFFFFFFFF).Op(Opcode::Present), QS_OK, {"Present"}},
      {"depth off has no write byte", Raw().Op(Opcode::Depth).U8(0).Op(Opcode::Present), QS_OK,
       {"EnableDepth 0 0", "Present"}},
      {"depth on has one", Raw().Op(Opcode::Depth).U8(1).U8(0).Op(Opcode::Depth).U8(1).U8(1).Op(Opcode::Present),
       QS_OK, {"EnableDepth 1 0", "EnableDepth 1 1", "Present"}},
      {"pointers are native size",
       Raw().Op(Opcode::SetTarget).Bytes(&targetPointer, sizeof targetPointer).Op(Opcode::SetBackBuffer), QS_OK,
       {"SetRenderTarget rt", "SetRenderTarget null"}},
      {"every payload", Raw()
                            .Op(Opcode::Clear).U32(3).Bytes(clear, 20).U32(7)
                            .Op(Opcode::VertexFormat).U32(1)
                            .Op(Opcode::Blend).U32(2)
                            .Op(Opcode::ScissorEnable).U8(1)
                            .Op(Opcode::ScissorRect).U32(1).U32(2).U32(3).U32(4)
                            .Op(Opcode::Draw).U32(4).U32(5).U32(6)
                            .Op(Opcode::DrawIndexed).U32(3).U32(4).U32(6).U32(2).U32(10).U32(4),
       QS_OK,
       {"Clear 3 0.25 0.5 0.75 1 0.5 7", "SetVertexFormat 1", "SetBlendMode 2", "EnableScissor 1",
        "SetScissorRect 1 2 3 4", "DrawPrimitive 4 5 6", "DrawIndexedPrimitive 3 4 6 2 10 4"}},
      {"a short payload", Raw().Op(Opcode::Present).Op(Opcode::Draw).U32(3), QS_FAIL, {"Present"}},
      {"a record cut inside its opcode", Raw().Op(Opcode::Present).U8(16), QS_FAIL, {"Present"}},
      {"shader variables of no pair", Raw().Op(Opcode::ShaderVariables).Bytes("\0\0\0\0\0\0\0\0", 8).U8(0),
       QS_FAIL, {}},
  };
  // Each stream is written to the buffer at position 0, replayed, and must leave the position at 0
  // again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    render.calls.clear();
    c.stream.WriteTo(render.GetCommandBuffer());
    EXPECT_EQ(render.Replay(), c.result);
    EXPECT_EQ(render.calls, c.calls);
    EXPECT_EQ(render.GetCommandBuffer().GetPosition(), 0u);
  }
}

// Fifty draws leave their bytes past the end of the short record. Replay must stop at the write
// position and fail the truncated Draw, rather than taking the stale bytes as the rest of its
// payload.
TEST_F(RenderTest, ShortReplayNeverReadsTheStaleTailOfAnEarlierFrame) {
  // A long frame leaves its records behind the write position of a shorter one.
  ASSERT_EQ(Frame([&] {
              render.SetState(&block, true);
              for (std::uint32_t i = 0; i < 50; ++i) render.RecordDraw(PrimitiveTriangleList, i * 9, 1);
            }),
            QS_OK);
  render.calls.clear();
  Raw().Op(Opcode::Draw).U32(3).WriteTo(render.GetCommandBuffer());
  EXPECT_EQ(render.Replay(), QS_FAIL);
  EXPECT_TRUE(render.calls.empty());
}

// BeginScene is a bare opcode in the first 4 bytes. It is followed by the target record, which the
// test expects to be 4, and then a pointer of native size. The Clear record, expected as 0, comes
// directly after the pointer.
TEST_F(RenderTest, PointerRecordsHoldNativePointers) {
  auto target = render.MakeTexture("rt");
  ASSERT_EQ(render.RecordBeginScene(), QS_OK);
  render.RequestRenderTarget(target.get());
  ASSERT_EQ(render.RecordClear(render::kClearTarget, {}, 1.0f, 0), QS_OK);
  const std::uint8_t* data = render.GetCommandBuffer().GetData();
  std::uint32_t opcode = 0;
  render::Texture* recorded = nullptr;
  std::memcpy(&opcode, data + 4, 4);
  std::memcpy(&recorded, data + 8, sizeof recorded);
  EXPECT_EQ(opcode, 4u);
  EXPECT_EQ(recorded, target.get());
  std::memcpy(&opcode, data + 8 + sizeof recorded, 4);
  EXPECT_EQ(opcode, 0u) << "the clear follows the pointer directly";
  ASSERT_EQ(render.RecordEndScene(), QS_OK);
  EXPECT_EQ(render.Replay(), QS_OK);
}

// A failing DrawPrimitive stops the replay. EndScene is still called, Present is not, the second
// draw is never reached and the position rewinds.
TEST_F(RenderTest, DeviceErrorEndsTheSceneRewindsAndTheNextFrameRecordsStateInFull) {
  ASSERT_EQ(Frame([&] {
              render.SetState(&block, false);
              render.RecordDraw(PrimitiveTriangleList, 0, 2);
            }),
            QS_OK);
  render.failing = {"DrawPrimitive"};
  EXPECT_EQ(Frame([&] {
              render.SetState(&block, false);
              render.RecordDraw(PrimitiveTriangleList, 0, 2);
              render.RecordDraw(PrimitiveTriangleList, 9, 2);
            }),
            QS_FAIL);
  EXPECT_EQ(render.calls, (std::vector<std::string>{"BeginScene", "DrawPrimitive 3 0 2", "EndScene"}));
  EXPECT_EQ(render.GetCommandBuffer().GetPosition(), 0u);

  render.failing.clear();
  // After the failure the renderer no longer trusts what the device holds. The same block pointer
  // is read again, and every field is sent, including the back-buffer target.
  EXPECT_EQ(Frame([&] {
              render.SetState(&block, false);  // the same block: it must be read again
              render.RecordDraw(PrimitiveTriangleList, 0, 2);
            }),
            QS_OK);
  const std::vector<std::string> expected = {
      "BeginScene",   "SetRenderTarget null", "SetShader mult",
      "SetVertexFormat 0", "SetStreamSource v0#1", "SetIndices i16#5",
      "SetBlendMode 1", "SetTexture mult.TextureSampler null", "DrawPrimitive 3 0 2",
      "EndScene",     "Present",
  };
  EXPECT_EQ(render.calls, expected);
}

// If BeginScene fails on the device, neither EndScene nor Present is called. The next frame works
// normally.
TEST_F(RenderTest, FailedBeginSceneOnTheDeviceEndsNothing) {
  render.failing = {"BeginScene"};
  EXPECT_EQ(Frame([] {}), QS_FAIL);
  EXPECT_EQ(render.calls, std::vector<std::string>{"BeginScene"});
  render.failing.clear();
  EXPECT_EQ(Frame([] {}), QS_OK);
  EXPECT_EQ(render.calls, (std::vector<std::string>{"BeginScene", "EndScene", "Present"}));
}

// Leaves a frame open with a vertex allocation. The next RecordBeginScene fails, and also drops
// the records, ends every cache and unlocks the primary buffer, so the frame after it works.
TEST_F(RenderTest, UnfinishedFrameFailsOneBeginSceneOnly) {
  auto* vertices = render::GetVertexCache<render::SVertex2D>(render);
  ASSERT_EQ(render.RecordBeginScene(), QS_OK);
  render::SVertex2D* out = nullptr;
  ASSERT_EQ(vertices->Alloc(4, out), QS_OK);
  // The frame is abandoned without its end; the next one cannot begin its caches.
  EXPECT_EQ(render.RecordBeginScene(), QS_FAIL);
  EXPECT_FALSE(render.IsInScene());
  EXPECT_EQ(render.GetCommandBuffer().GetPosition(), 0u) << "the abandoned frame's records are dropped";
  EXPECT_FALSE(vertices->IsBegun());
  EXPECT_FALSE(render.GetIndexCache16()->IsBegun());
  EXPECT_FALSE(render.GetIndexCache32()->IsBegun());
  EXPECT_FALSE(vertices->GetPrimaryBuffer()->IsLocked());

  EXPECT_EQ(Frame([] {}), QS_OK);
  EXPECT_EQ(render.calls, (std::vector<std::string>{"BeginScene", "EndScene", "Present"}));
}

// A device that reports it cannot draw makes CheckDeviceReady drop the recorded commands. The
// check passes again once the device is ready.
TEST_F(RenderTest, DeviceThatCannotDrawDropsTheRecording) {
  render.SetState(&block, true);
  ASSERT_EQ(render.RecordClear(render::kClearTarget, {}, 1.0f, 0), QS_OK);
  ASSERT_GT(render.GetCommandBuffer().GetPosition(), 0u);
  render.deviceReady = false;
  EXPECT_FALSE(render.CheckDeviceReady());
  EXPECT_EQ(render.GetCommandBuffer().GetPosition(), 0u);
  render.deviceReady = true;
  EXPECT_TRUE(render.CheckDeviceReady());
}

}  // namespace
