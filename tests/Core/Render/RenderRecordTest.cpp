/*
 * Checks how the recording renderer turns SetState, draw and clear calls into device calls once a
 * frame is replayed. Each test records frames through the fixture's Frame helper and compares the
 * strings left in render.calls, either all of them or those with a given prefix. Device state
 * carries over from frame to frame within a test, so a later frame shows only what differs from
 * what the device already holds. The tests cover draw merging, skipping unchanged state,
 * render-target switches around clears, shader variables, objects reborn at a freed address, the
 * projection, built-in shader setup and the lists of live device objects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/Core/Render/RenderFixture.h"

namespace {

using render::PrimitiveLineList;
using render::PrimitivePointList;
using render::PrimitiveTriangleFan;
using render::PrimitiveTriangleList;
using render::PrimitiveTriangleStrip;
using test::RenderTest;

// One draw of a merge case. type, start and count go to RecordDraw, or to RecordDrawIndexed
// together with minVertex and vertexCount when indexed is set. blendChangesBefore flips the
// block's blend and sets the block again just before this draw.
struct Draw {
  int type;
  std::uint32_t start, count;
  bool indexed = false;
  std::uint32_t minVertex = 0, vertexCount = 0;
  bool blendChangesBefore = false;
};

TEST_F(RenderTest, DrawsMergeOnlyWhenContiguousSameTypeListsAndUnchangedState) {
  struct Case {
    const char* label;
    std::vector<Draw> draws;
    std::vector<std::string> expected;
  };
  // The expected strings print this type as 3. A list merges only when its start equals the end of
  // the pending draw. Example: two triangles at 0 cover vertices 0 to 5, so a draw at 6 joins them
  // and 2+2+1 gives count 5. Lines take two vertices each, so 0 plus 1 line ends at 2. Points at
  // 10 with 5 end at 15.
  const auto T = PrimitiveTriangleList;
  // Strips and fans stay apart even when they touch. For indexed draws only index contiguity is
  // checked, and the vertex range becomes the union: 0..4 with 4..8 gives min 0 and 8 vertices,
  // and 0..12, 2..6 with 20..24 gives 0 and 24.
  const std::vector<Case> cases = {
      {"contiguous triangle lists", {{T, 0, 2}, {T, 6, 2}, {T, 12, 1}}, {"DrawPrimitive 3 0 5"}},
      {"a gap", {{T, 0, 2}, {T, 9, 2}}, {"DrawPrimitive 3 0 2", "DrawPrimitive 3 9 2"}},
      {"an overlap", {{T, 0, 2}, {T, 3, 2}}, {"DrawPrimitive 3 0 2", "DrawPrimitive 3 3 2"}},
      {"a type change", {{T, 0, 2}, {PrimitiveLineList, 6, 1}}, {"DrawPrimitive 3 0 2", "DrawPrimitive 1 6 1"}},
      {"strips", {{PrimitiveTriangleStrip, 0, 2}, {PrimitiveTriangleStrip, 4, 2}},
       {"DrawPrimitive 4 0 2", "DrawPrimitive 4 4 2"}},
      {"fans", {{PrimitiveTriangleFan, 0, 2}, {PrimitiveTriangleFan, 4, 2}},
       {"DrawPrimitive 5 0 2", "DrawPrimitive 5 4 2"}},
      {"line lists", {{PrimitiveLineList, 0, 1}, {PrimitiveLineList, 2, 3}}, {"DrawPrimitive 1 0 4"}},
      {"point lists", {{PrimitivePointList, 10, 5}, {PrimitivePointList, 15, 1}}, {"DrawPrimitive 0 10 6"}},
      {"a state change", {{T, 0, 2}, {T, 6, 2, false, 0, 0, true}}, {"DrawPrimitive 3 0 2", "DrawPrimitive 3 6 2"}},
      {"indexed widens the vertex range",
       {{T, 0, 2, true, 4, 4}, {T, 6, 2, true, 0, 4}},
       {"DrawIndexedPrimitive 3 2 0 4 0 8"}},
      {"indexed range inside the pending one",
       {{T, 0, 2, true, 0, 12}, {T, 6, 2, true, 2, 4}, {T, 12, 2, true, 20, 4}},
       {"DrawIndexedPrimitive 3 2 0 6 0 24"}},
      {"indexed after plain", {{T, 0, 2}, {T, 6, 2, true, 4, 4}},
       {"DrawPrimitive 3 0 2", "DrawIndexedPrimitive 3 2 6 2 4 4"}},
      {"indexed with a gap", {{T, 0, 2, true, 0, 4}, {T, 12, 2, true, 4, 4}},
       {"DrawIndexedPrimitive 3 2 0 2 0 4", "DrawIndexedPrimitive 3 2 12 2 4 4"}},
  };
  // Each case's frame starts with a forced SetState. The device already has the block from the
  // earlier cases, so only the draw calls are compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Frame([&] {
                render.SetState(&block, true);
                for (const Draw& d : c.draws) {
                  if (d.blendChangesBefore) {
                    // Toggling between two blend modes makes the block really differ, which must
                    // flush the pending draw instead of merging across the change.
                    block.blend = block.blend == render::BlendAlpha ? render::BlendAdditive : render::BlendAlpha;
                    render.SetState(&block, true);
                  }
                  if (d.indexed) {
                    render.RecordDrawIndexed(d.type, d.start, d.count, d.minVertex, d.vertexCount);
                  } else {
                    render.RecordDraw(d.type, d.start, d.count);
                  }
                }
              }),
              QS_OK);
    // Only the Draw calls are compared, because the state calls depend on what earlier cases left
    // on the device.
    EXPECT_EQ(Calls("Draw"), c.expected);
  }
}

// The first frame after Init sends every state field. Later SetState calls within the frame add
// nothing: the same pointer is skipped, a forced re-read finds no difference, and a distinct block
// with equal contents matches what the device holds.
TEST_F(RenderTest, FirstDrawRecordsTheWholeStateAndTheSameBlockAgainNothing) {
  // A copy at another address, so the fourth SetState cannot be skipped by pointer and must be
  // compared by contents.
  render::RenderState sameContents = block;
  ASSERT_EQ(Frame([&] {
              render.SetState(&block, false);
              render.RecordDraw(PrimitiveTriangleList, 0, 2);
              render.SetState(&block, false);  // skipped by pointer
              render.RecordDraw(PrimitiveTriangleList, 12, 2);
              render.SetState(&block, true);  // read again, nothing differs
              render.RecordDraw(PrimitiveTriangleList, 24, 2);
              render.SetState(&sameContents, false);  // another block asking for the same
              render.RecordDraw(PrimitiveTriangleList, 36, 2);
            }),
            QS_OK);
  // The draw starts are 12 apart while each covers 6 vertices. The draws therefore never merge,
  // and any stray state call would show up between them.
  const std::vector<std::string> expected = {
      "BeginScene",
      "SetShader mult",
      "SetVertexFormat 0",
      "SetStreamSource v0#1",
      "SetIndices i16#5",
      "SetBlendMode 1",
      "SetTexture mult.TextureSampler null",  // the projection was never given: it sets nothing
      "DrawPrimitive 3 0 2",
      "DrawPrimitive 3 12 2",
      "DrawPrimitive 3 24 2",
      "DrawPrimitive 3 36 2",
      "EndScene",
      "Present",
  };
  EXPECT_EQ(render.calls, expected);

  // The device state persists into the next frame.
  ASSERT_EQ(Frame([&] {
              // Even a forced set in the next frame records nothing, because the renderer still
              // knows the device holds this block.
              render.SetState(&block, true);
              render.RecordDraw(PrimitiveTriangleList, 0, 2);
            }),
            QS_OK);
  EXPECT_EQ(render.calls, (std::vector<std::string>{"BeginScene", "DrawPrimitive 3 0 2", "EndScene", "Present"}));
}

// Each step changes one field of the shared block and expects only that field's calls in the
// following frame. The changes build on each other, so the order of the steps matters.
TEST_F(RenderTest, StateFieldsRecordOnlyWhatChanged) {
  // Judging by the expected calls, a buffer made with 0 in the fourth argument shares the primary
  // buffer's vertex format and the one made with 1 does not. Only the stream source changes for
  // the first, and both format and stream change for the second.
  auto secondVertexBuffer = std::make_unique<test::MemoryBuffer>(&render, 32, 16, 0, true, "other2D");
  auto geomBuffer = std::make_unique<test::MemoryBuffer>(&render, 16, 16, 1, true, "geom");
  // A warm-up frame puts the whole block on the device so that the steps below see only their own
  // differences.
  ASSERT_EQ(Frame([&] { render.SetState(&block, true), render.RecordDraw(PrimitiveTriangleList, 0, 1); }), QS_OK);

  struct Step {
    const char* label;
    std::function<void(render::RenderState&)> change;
    std::vector<std::string> expected;
  };
  // A scissor rectangle changed while scissoring is off is not sent. The depth write flag is also
  // not sent while depth is off, and it comes back with the next EnableDepth 1.
  const std::vector<Step> steps = {
      {"same format, other buffer", [&](auto& b) { b.vertexBuffer = secondVertexBuffer.get(); },
       {"SetStreamSource other2D"}},
      {"other format", [&](auto& b) { b.vertexBuffer = geomBuffer.get(); }, {"SetVertexFormat 1", "SetStreamSource geom"}},
      {"scissor on", [](auto& b) { b.scissorEnable = true, b.scissor = {1, 2, 30, 40}; },
       {"EnableScissor 1", "SetScissorRect 1 2 30 40"}},
      {"scissor rectangle", [](auto& b) { b.scissor = {5, 6, 7, 8}; }, {"SetScissorRect 5 6 7 8"}},
      {"scissor off keeps the rectangle", [](auto& b) { b.scissorEnable = false, b.scissor = {0, 0, 1, 1}; },
       {"EnableScissor 0"}},
      {"depth with writes", [](auto& b) { b.depthEnable = true; }, {"EnableDepth 1 1"}},
      {"depth write off", [](auto& b) { b.depthWrite = false; }, {"EnableDepth 1 0"}},
      {"depth off: no write byte", [](auto& b) { b.depthEnable = false; }, {"EnableDepth 0 0"}},
      {"write flag alone while off", [](auto& b) { b.depthWrite = true; }, {}},
      {"depth on again", [](auto& b) { b.depthEnable = true; }, {"EnableDepth 1 1"}},
      {"opaque", [](auto& b) { b.blend = render::BlendOpaque; }, {"SetBlendMode 0"}},
      {"no index buffer", [](auto& b) { b.indexBuffer = nullptr; }, {"SetIndices null"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    step.change(block);
    ASSERT_EQ(Frame([&] {
                render.SetState(&block, true);
                render.RecordDraw(PrimitiveTriangleList, 0, 1);
              }),
              QS_OK);
    // Each frame is expected to be BeginScene, then the step's calls, then the one draw, EndScene
    // and Present.
    std::vector<std::string> expected = {"BeginScene"};
    expected.insert(expected.end(), step.expected.begin(), step.expected.end());
    expected.insert(expected.end(), {"DrawPrimitive 3 0 1", "EndScene", "Present"});
    EXPECT_EQ(render.calls, expected);
  }
}

// A clear must flush the pending draw before switching target, so the first draw is replayed
// before SetRenderTarget. The block that then names the same target causes no second switch.
TEST_F(RenderTest, ClearFlushesThePendingDrawAndSwitchesTargetOnce) {
  auto target = render.MakeTexture("rt");
  render::RenderState onTarget = block;
  onTarget.target = target.get();
  ASSERT_EQ(Frame([&] {
              render.SetState(&block, false);
              render.RecordDraw(PrimitiveTriangleList, 0, 2);
              render.RequestRenderTarget(target.get());
              render.RecordClear(render::kClearTarget, {0.0f, 0.5f, 0.0f, 1.0f}, 1.0f, 0);
              render.SetState(&onTarget, false);
              render.RecordDraw(PrimitiveTriangleList, 6, 2);
            }),
            QS_OK);
  std::vector<std::string> calls = render.calls;
  // Drops the six state calls of the first draw, from SetShader to SetTexture, which come right
  // after BeginScene in a fresh fixture.
  calls.erase(calls.begin() + 1, calls.begin() + 7);  // the first draw's state
  const std::vector<std::string> expected = {
      "BeginScene",  "DrawPrimitive 3 0 2", "SetRenderTarget rt", "Clear 1 0 0.5 0 1 1 0",
      "DrawPrimitive 3 6 2", "EndScene", "Present",
  };
  EXPECT_EQ(calls, expected);
}

// The block's target stays unset, so after another context's clear moves the device to rt, the
// unchanged block must still restore the back buffer. This appears as SetRenderTarget null even
// though the block was not forced.
TEST_F(RenderTest, ContextPassingItsUnchangedBlockAfterAnotherTargetsClearDrawsOnItsOwnTarget) {
  auto target = render.MakeTexture("rt");
  ASSERT_EQ(Frame([&] {
              render.SetState(&block, false);
              render.RecordDraw(PrimitiveTriangleList, 0, 2);
            }),
            QS_OK);
  // The first frame has already put the block on the device, so this frame shows only the draws,
  // the clear and the target switches.
  ASSERT_EQ(Frame([&] {
              render.SetState(&block, false);
              render.RecordDraw(PrimitiveTriangleList, 0, 2);
              // Another context clears its render target...
              render.RequestRenderTarget(target.get());
              // An empty colour prints as four zeros in the Clear record, which is followed by the
              // depth and the stencil.
              render.RecordClear(render::kClearTarget, {}, 1.0f, 0);
              // ...and this one goes on with its block, unchanged and not forced.
              render.SetState(&block, false);
              render.RecordDraw(PrimitiveTriangleList, 6, 2);
            }),
            QS_OK);
  const std::vector<std::string> expected = {
      "BeginScene", "DrawPrimitive 3 0 2", "SetRenderTarget rt", "Clear 1 0 0 0 0 1 0",
      "SetRenderTarget null", "DrawPrimitive 3 6 2", "EndScene", "Present",
  };
  EXPECT_EQ(render.calls, expected);
}

// Opcode 7 records a pair's variables once per change of their values.
TEST_F(RenderTest, ShaderVariablesRecordOncePerChange) {
  auto a = render.MakeTexture("A");
  auto b = render.MakeTexture("B");
  const math::Matrix4& projection = render.GetProjection();
  // Each texture gets one indexed quad: 2 triangles, 6 indices and 4 vertices. start / 6 * 4 turns
  // the index start into the quad's first vertex (0 to 0, 6 to 4, 12 to 8).
  auto quads = [&](std::vector<render::Texture*> textures) {
    return Frame([&] {
      std::uint32_t start = 0;
      for (render::Texture* texture : textures) {
        render.SetState(&block, false);
        mult->SetTexture(texture);
        mult->SetProjection(&projection);
        render.RecordDrawIndexed(PrimitiveTriangleList, start, 2, start / 6 * 4, 4);
        start += 6;
      }
    });
  };
  // Two quads with the same texture give one SetTexture, one SetMatrix and a single merged draw
  // over 4 indices and 8 vertices.
  ASSERT_EQ(quads({a.get(), a.get()}), QS_OK);
  EXPECT_EQ(Calls("SetTexture"), std::vector<std::string>{"SetTexture mult.TextureSampler A"});
  // The first two printed values match 2 / 800 and -2 / 600 for the fixture's 800 x 600 target.
  EXPECT_EQ(Calls("SetMatrix"), std::vector<std::string>{"SetMatrix mult.Proj 0.0025 -0.00333333 -1 1"});
  EXPECT_EQ(Calls("Draw"), std::vector<std::string>{"DrawIndexedPrimitive 3 2 0 4 0 8"});

  // The device keeps texture A and the matrix from the previous frame, so no Set call of any kind
  // is recorded.
  ASSERT_EQ(quads({a.get(), a.get()}), QS_OK);
  EXPECT_TRUE(Calls("Set").empty()) << "values the device already has are not recorded again";

  // A stays on the device from before, so only the switch to B and back to A is recorded. Each
  // variable change splits the draws, giving three.
  ASSERT_EQ(quads({a.get(), b.get(), a.get()}), QS_OK);
  EXPECT_EQ(Calls("SetTexture"), (std::vector<std::string>{"SetTexture mult.TextureSampler B",
                                                           "SetTexture mult.TextureSampler A"}));
  EXPECT_EQ(Calls("Draw").size(), 3u);
}

// Binding the mult pair in between means that rebinding the tint pair resends all its variables,
// even though none of the tint pair's values changed.
TEST_F(RenderTest, PairBoundAgainRecordsAllItsVariables) {
  auto a = render.MakeTexture("A");
  auto b = render.MakeTexture("B");
  render::RenderState tinted = block;
  tinted.shader = tint->GetImpl();
  const math::Matrix4& projection = render.GetProjection();
  ASSERT_EQ(Frame([&] {
              render.SetState(&tinted, false);
              tint->SetTexture(a.get());
              tint->SetProjection(&projection);
              render.RecordDraw(PrimitiveTriangleList, 0, 2);
              render.SetState(&block, false);
              mult->SetTexture(b.get());
              mult->SetProjection(&projection);
              render.RecordDraw(PrimitiveTriangleList, 6, 2);
              render.SetState(&tinted, false);  // nothing of the tint pair changed
              render.RecordDraw(PrimitiveTriangleList, 12, 2);
            }),
            QS_OK);
  // Between the last bind of the tint pair and its draw the device gets its texture back.
  std::vector<std::string> last(render.calls.end() - 6, render.calls.end());
  const std::vector<std::string> expected = {
      "SetShader tint", "SetMatrix tint.Proj 0.0025 -0.00333333 -1 1", "SetTexture tint.TextureSampler A",
      "DrawPrimitive 3 12 2", "EndScene", "Present",
  };
  EXPECT_EQ(last, expected);
}

// One object at a time in the same storage, so that a new one has its predecessor's address.
template <class T>
class Slot {
 public:
  // Destroys a held object when the slot goes out of scope.
  ~Slot() { reset(); }
  template <class... A>
  void emplace(A&&... arguments) {
    // The previous object is destroyed first, so the new one is built in the same bytes and gets
    // the same address.
    reset();
    mObject = std::construct_at(reinterpret_cast<T*>(mStorage), std::forward<A>(arguments)...);
  }
  void reset() {
    // mObject is cleared before the destructor runs, so a second reset does nothing.
    if (mObject) std::destroy_at(std::exchange(mObject, nullptr));
  }
  T& operator*() { return *mObject; }

 private:
  // Raw storage sized and aligned for T; an object lives here only between emplace and reset.
  alignas(T) unsigned char mStorage[sizeof(T)];
  T* mObject = nullptr;
};

// A texture and a vertex buffer built at the address of deleted ones must be sent to the device
// again rather than taken as already bound.
TEST_F(RenderTest, ObjectMadeWhereADeletedOneLivedIsBoundAfresh) {
  Slot<test::MemoryTexture> texture;
  Slot<test::MemoryBuffer> vertices;
  render::RenderState onTarget = block;
  const math::Matrix4& projection = render.GetProjection();
  auto draw = [&] {
    return Frame([&] {
      // The pointers are reassigned on each call, so the second frame hands over the new objects
      // at the old addresses.
      onTarget.target = &*texture;
      onTarget.vertexBuffer = &*vertices;
      render.SetState(&onTarget, true);
      mult->SetTexture(&*texture);
      mult->SetProjection(&projection);
      render.RecordDraw(PrimitiveTriangleList, 0, 2);
    });
  };
  texture.emplace(&render, "old");
  vertices.emplace(&render, 32, 16, 0, true, "oldVertices");
  ASSERT_EQ(draw(), QS_OK);
  // Both objects are destroyed before new ones are made, which puts the new ones at the same
  // addresses.
  texture.reset();
  vertices.reset();
  texture.emplace(&render, "new");
  vertices.emplace(&render, 32, 16, 0, true, "newVertices");
  ASSERT_EQ(draw(), QS_OK);
  // Frame clears the calls, so these lists hold only the second frame's calls. Each object is sent
  // once, under its new name.
  EXPECT_EQ(Calls("SetRenderTarget"), std::vector<std::string>{"SetRenderTarget new"});
  EXPECT_EQ(Calls("SetStreamSource"), std::vector<std::string>{"SetStreamSource newVertices"});
  EXPECT_EQ(Calls("SetTexture"), std::vector<std::string>{"SetTexture mult.TextureSampler new"});
}

// For 800 x 600, x maps to x * 2 / 800 - 1 and y to 1 - y * 2 / 600, with z unchanged. Example:
// pixel (200, 450) gives -0.5 and 1 - 1.5 = -0.5.
TEST_F(RenderTest, ProjectionMapsPixelsToClipSpace) {
  const math::Matrix4& projection = render.GetProjection();
  struct Case {
    math::Vector3 pixel, clip;
  };
  for (const Case& c : {Case{{0, 0, 0}, {-1, 1, 0}}, Case{{800, 600, 0.5f}, {1, -1, 0.5f}},
                        Case{{400, 300, 0}, {0, 0, 0}}, Case{{200, 450, 0}, {-0.5f, -0.5f, 0}}}) {
    math::Vector3 p = c.pixel;
    projection.TransformPoint(p);
    EXPECT_FLOAT_EQ(p.x, c.clip.x);
    EXPECT_FLOAT_EQ(p.y, c.clip.y);
    EXPECT_FLOAT_EQ(p.z, c.clip.z);
  }

  test::RecordingRender given;
  render::RenderInitParam param;
  // With building turned off, the projection given in the parameters is kept as it is; m[0] and
  // m[10] are diagonal entries of the scale.
  param.buildProjection = false;
  param.projection.SetScale({3, 4, 5});
  ASSERT_EQ(given.InitRender(nullptr, param), QS_OK);
  EXPECT_EQ(given.GetProjection().m[0], 3.0f);
  EXPECT_EQ(given.GetProjection().m[10], 5.0f);
}

// The built-in shader handles carry no reference count, so copying one gives a count of 0, and
// Release returns OK without unloading the shader.
TEST_F(RenderTest, BuiltInShadersAreUncountedAndNeedTheirVariables) {
  resource::ResourcePtr geom;
  ASSERT_EQ(render.GetShaderGeom(geom), QS_OK);
  {
    resource::ResourcePtr copy = geom;
    EXPECT_EQ(copy.GetCount(), 0);
  }
  EXPECT_EQ(geom.Release(), QS_OK);
  ASSERT_EQ(render.GetShaderGeom(geom), QS_OK);
  EXPECT_TRUE(geom->IsLoaded()) << "releasing an uncounted handle leaves the shader alone";
  // The geometry pair has one variable and the textured pair has two.
  EXPECT_EQ(geom.As<render::Shader>()->GetImpl()->GetVariableCount(), 1u);
  EXPECT_EQ(mult->GetImpl()->GetVariableCount(), 2u);

  // Making any one of these shader or buffer creations fail makes Init fail as a whole.
  for (const char* failure : {"geom", "mult", "tint", "CreateVertexBuffer", "CreateIndexBuffer"}) {
    SCOPED_TRACE(failure);
    test::RecordingRender failing;
    failing.failing = {failure};
    EXPECT_EQ(failing.Init(), QS_FAIL);
  }
  // A textured pair without its sampler would crash at its first image.
  test::RecordingRender noSampler;
  noSampler.missingVariables = {"TextureSampler"};
  EXPECT_EQ(noSampler.Init(), QS_FAIL);
  // A renderer that was never initialised fails the request and leaves the handle empty.
  test::RecordingRender uninitialised;
  EXPECT_EQ(uninitialised.GetShaderTexturedTint(geom), QS_FAIL);
  EXPECT_FALSE(geom);
}

// Textures, buffers and shader pairs add themselves to the renderer's lists when made and leave
// them when destroyed.
TEST_F(RenderTest, DeviceObjectsListThemselvesForTheirLifetime) {
  const std::size_t textures = render.GetTextures().size();
  auto a = render.MakeTexture("A");
  auto b = render.MakeTexture("B");
  auto c = render.MakeTexture("C");
  EXPECT_EQ(render.GetTextures().size(), textures + 3);
  b.reset();
  const auto& listed = render.GetTextures();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), a.get()), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), c.get()), 1);
  EXPECT_EQ(listed.size(), textures + 2);
  // 2 primary vertex buffers per cached format, 2 per index cache.
  EXPECT_EQ(render.GetBuffers().size(), 8u);
  EXPECT_EQ(render.GetShaderImpls().size(), 3u);

  // A texture that outlives its renderer lets go of it.
  std::unique_ptr<test::MemoryTexture> survivor;
  {
    // The renderer is destroyed at the end of this scope while the texture lives on. Afterwards
    // the texture reports no renderer.
    test::RecordingRender shortLived;
    survivor = shortLived.MakeTexture("survivor");
    ASSERT_EQ(survivor->GetRender(), &shortLived);
  }
  EXPECT_EQ(survivor->GetRender(), nullptr);
}

}  // namespace
