// Particle drawing over the recording back end: the quads each rendered list writes into the
// caches, the blend per list and the one in force afterwards, the colour product, the bounds,
// and the lists that cannot be drawn.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Math/BoundingBox.h"
#include "Core/Particles/ParticleEmitter.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/Graphics.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/Core/Particles/RecordingLibrary.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

namespace {

using render::Graphics;
using render::ParticleEmitter;
using render::ParticleSystem;
using render::SVertex2D;
using Strings = std::vector<std::string>;

// A square particle of side `size` at (x, y), corners clockwise from the top-left.
ptc::ParticleVertices Square(float x, float y, float size, std::uint32_t colour) {
  // Texture coordinates span 0 to 1 across the square, so each corner's expected u and v are
  // fixed.
  ptc::ParticleVertices p;
  p.corners[0] = {x, y, 0.0f, 0.0f};
  p.corners[1] = {x + size, y, 1.0f, 0.0f};
  p.corners[2] = {x + size, y + size, 1.0f, 1.0f};
  p.corners[3] = {x, y + size, 0.0f, 1.0f};
  p.color = colour;
  return p;
}

// Loads one particle library through a RecordingLibrary that plays back script, creates a playing
// spark emitter, and records every back-end call for the tests to inspect.
class ParticleDrawTest : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    LayeredImageTest::SetUp();
    // The render back end is initialised before Load receives it below.
    ASSERT_EQ(render.Init(), QS_OK);
    Put("fx/effects.ptc", "particles");
    // Two 8 by 8 all-white images, 64 pixels each, back atlases 0 and 1.
    const std::vector<std::uint32_t> pixels(64, 0xFFFFFFFFu);
    Put("fx/a.png", test::PngFile(pixels, 8, 8));
    Put("fx/b.png", test::PngFile(pixels, 8, 8));
    script.folders[""] = {{"spark", true}};
    // Atlas 2 names a file never written and atlas 3 has an empty name. These are the undrawable
    // atlases the skip test uses, yet all four still count in GetAtlasCount.
    script.atlases = {"a.png", "b.png", "missing.png", ""};
    ParticleSystem& system = *ParticleSystem::Instance();
    // Names resolve under fx/, which is why the load failure is logged as fx/missing.png.
    system.SetBaseFolder("fx/");
    system.Load("effects", &render);
    ASSERT_EQ(system.GetAtlasCount(), 4u);
    spark = system.CreateEmitter("spark");
    ASSERT_NE(spark, nullptr);
    // Every test starts with the emitter playing; tests that want nothing drawn change the state
    // themselves.
    spark->SetState(ParticleEmitter::StatePlaying);
  }
  void TearDown() override {
    spark.reset();
    LayeredImageTest::TearDown();
  }

  // One frame around `draw` on a context of the back buffer, replayed into render.calls.
  QSResultEnum Frame(const std::function<void(Graphics&)>& draw) {
    // Calls from earlier frames are dropped, so each check sees only this frame.
    render.calls.clear();
    EXPECT_EQ(render.RecordBeginScene(), QS_OK);
    {
      // The context lives in its own scope so it ends before RecordEndScene.
      Graphics graphics(&render);
      draw(graphics);
    }
    EXPECT_EQ(render.RecordEndScene(), QS_OK);
    // The frame's result is what Replay reports, so a failing back-end call surfaces here.
    return render.Replay();
  }
  // Keeps the calls that begin with prefix, in recorded order.
  Strings Calls(const std::string& prefix) const {
    Strings found;
    for (const std::string& call : render.calls) {
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
  }
  // What the last frame left at the start of the primary caches.
  std::vector<SVertex2D> Vertices(std::size_t count) const {
    return Read<SVertex2D>(render::GetVertexCache<SVertex2D>(render)->GetPrimaryBuffer(), count);
  }
  std::vector<std::uint32_t> Indices(std::size_t count) const {
    return Read<std::uint32_t>(render.GetIndexCache32()->GetPrimaryBuffer(), count);
  }
  template <class T>
  static std::vector<T> Read(render::Buffer* buffer, std::size_t count) {
    // Assumes the recording back end hands out test::MemoryBuffer objects; count must not exceed
    // the bytes they hold.
    const std::vector<std::uint8_t>& bytes = static_cast<test::MemoryBuffer*>(buffer)->Bytes();
    std::vector<T> out(count);
    // A byte copy is enough because SVertex2D and uint32_t are plain values.
    std::memcpy(out.data(), bytes.data(), count * sizeof(T));
    return out;
  }
  int Occurrences(const std::string& text) const {
    int n = 0;
    // Resumes one character after each hit, so overlapping occurrences are counted too.
    for (std::size_t at = system.debugOutput.find(text); at != std::string::npos;
         at = system.debugOutput.find(text, at + 1)) {
      ++n;
    }
    return n;
  }

  test::ParticleScript script;
  // Every Load during the fixture gets a RecordingLibrary that reads script, which the tests fill
  // before drawing.
  ParticleSystem::ScopedLibrary scope{[this] { return std::make_unique<test::RecordingLibrary>(script); }};
  test::RecordingRender render;
  std::unique_ptr<ParticleEmitter> spark;
};

TEST_F(ParticleDrawTest, EachListIsOneIndexedDrawOfItsAtlasAdditiveWhenIntense) {
  // Atlas 0 gets two squares and atlas 1 one; the lists differ in their second field, which
  // selects the blend.
  script.lists = {{0, 0, {Square(10, 20, 4, 0xFFFFFFFFu), Square(30, 40, 2, 0xFFFFFFFFu)}},
                  {1, 1, {Square(50, 60, 8, 0xFFFFFFFFu)}}};
  std::uint32_t drawn = 0;
  ASSERT_EQ(Frame([&](Graphics& g) {
              // The context starts opaque, so the recorded calls show the particle path setting
              // its own blend for each list.
              g.SetBlendMode(render::BlendOpaque);
              auto param = g.DrawParticles(spark.get());
              param->drawnCount = &drawn;
            }),
            QS_OK);
  // 2 + 1 particles across the two lists.
  EXPECT_EQ(drawn, 3u);
  EXPECT_EQ(Calls("SetBlendMode"), (Strings{"SetBlendMode 1", "SetBlendMode 2"}));
  // Atlas 0 binds t1 and atlas 1 binds t2, one bind per list.
  EXPECT_EQ(Calls("SetTexture"), (Strings{"SetTexture mult.TextureSampler t1", "SetTexture mult.TextureSampler t2"}));
  // The second draw starts at index 12 and vertex 8, right after the first list's two quads of 6
  // indices and 4 vertices each.
  EXPECT_EQ(Calls("DrawIndexedPrimitive"),
            (Strings{"DrawIndexedPrimitive 3 4 0 4 0 8", "DrawIndexedPrimitive 3 4 12 2 8 4"}));

  const std::vector<SVertex2D> v = Vertices(12);
  struct Expected {
    float x, y, u, v;
  };
  // The half-pixel offset moves every corner.
  const Expected corners[12] = {{9.5f, 19.5f, 0, 0},  {13.5f, 19.5f, 1, 0}, {13.5f, 23.5f, 1, 1}, {9.5f, 23.5f, 0, 1},
                                {29.5f, 39.5f, 0, 0}, {31.5f, 39.5f, 1, 0}, {31.5f, 41.5f, 1, 1}, {29.5f, 41.5f, 0, 1},
                                {49.5f, 59.5f, 0, 0}, {57.5f, 59.5f, 1, 0}, {57.5f, 67.5f, 1, 1}, {49.5f, 67.5f, 0, 1}};
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].x, corners[i].x);
    EXPECT_EQ(v[i].y, corners[i].y);
    EXPECT_EQ(v[i].z, 0.0f);
    EXPECT_EQ(v[i].w, 1.0f);
    EXPECT_EQ(v[i].u, corners[i].u);
    EXPECT_EQ(v[i].v, corners[i].v);
    // White particles times the default context colour stay white in both colour fields.
    EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[i].specular, 0xFFFFFFFFu);
  }
  // Indices are absolute across lists: quad q uses 4q to 4q+3 as the triangles (0,1,2) and
  // (0,2,3).
  EXPECT_EQ(Indices(18), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
}

// The sampled quads 1023/1024 and 2047/2048 sit on either side of multiples of 1024, where the
// list is split into parts.
TEST_F(ParticleDrawTest, AListLongerThanOneAllocationIsDrawnInPartsThatIndexTheirOwnQuads) {
  test::ParticleScript::List list{0, 0, {}};
  for (int i = 0; i < 2500; ++i) list.particles.push_back(Square(static_cast<float>(i), 0, 1, 0xFFFFFFFFu));
  script.lists = {list};
  std::uint32_t drawn = 0;
  ASSERT_EQ(Frame([&](Graphics& g) {
              auto param = g.DrawParticles(spark.get());
              param->drawnCount = &drawn;
            }),
            QS_OK);
  EXPECT_EQ(drawn, 2500u);
  // Consecutive parts of one list merge into one device draw.
  EXPECT_EQ(Calls("DrawIndexedPrimitive"), Strings{"DrawIndexedPrimitive 3 4 0 5000 0 10000"});
  const std::vector<SVertex2D> v = Vertices(10000);
  const std::vector<std::uint32_t> indices = Indices(15000);
  for (std::size_t q : {std::size_t{0}, std::size_t{1023}, std::size_t{1024}, std::size_t{2047}, std::size_t{2048},
                        std::size_t{2499}}) {
    SCOPED_TRACE(q);
    // Quad q starts at x = q, so the half-pixel offset puts its first corner at q - 0.5.
    EXPECT_EQ(v[4 * q].x, static_cast<float>(q) - 0.5f);
    const std::uint32_t base = static_cast<std::uint32_t>(4 * q);
    // Quad 1024 must use vertices 4096 to 4099; a part whose indices restarted at 0 would fail
    // here.
    EXPECT_EQ(std::vector<std::uint32_t>(indices.begin() + static_cast<long>(6 * q),
                                         indices.begin() + static_cast<long>(6 * q + 6)),
              (std::vector<std::uint32_t>{base, base + 1, base + 2, base, base + 2, base + 3}));
  }
}

TEST_F(ParticleDrawTest, TheParticleColourIsMultipliedByTheContextColour) {
  struct Case {
    std::uint32_t particle;
    render::Color context;
    std::uint32_t expected;
  };
  // Channels are ARGB, scaled by the context's a, r, g and b with truncation. For example, 0xFF *
  // 0.25 = 63.75 gives 0x3F, so white times (0.5, 0.25, 0, 0.5) is 0x7F7F3F00.
  const Case cases[] = {
      {0xFFFFFFFFu, {1, 1, 1, 1}, 0xFFFFFFFFu},
      {0xFFFFFFFFu, {0.5f, 0.25f, 0, 0.5f}, 0x7F7F3F00u},
      {0x00FF00FFu, {1, 1, 1, 1}, 0x00FF00FFu},
      {0xFFFF0000u, {1, 1, 0.5f, 1}, 0xFFFF0000u},
      {0x000000FFu, {0.5f, 1, 1, 1}, 0x000000FFu},
      {0xFF00FF00u, {0.5f, 0.5f, 0.5f, 1}, 0xFF007F00u},
      {0xFFFFFFFFu, {2, -1, 1, 1}, 0xFFFF00FFu},  // out-of-range context channels are clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.particle << " -> " << c.expected);
    // Each case replaces the lists with a single unit square of the case's colour.
    script.lists = {{0, 0, {Square(0, 0, 1, c.particle)}}};
    ASSERT_EQ(Frame([&](Graphics& g) {
                g.color = c.context;
                g.DrawParticles(spark.get());
              }),
              QS_OK);
    for (const SVertex2D& v : Vertices(4)) EXPECT_EQ(v.diffuse, c.expected);
  }
}

TEST_F(ParticleDrawTest, BoundsTakeTheVerticesBeforeAndAfterTheParameterTransform) {
  script.lists = {{0, 0, {Square(10, 20, 4, 0xFFFFFFFFu)}}, {1, 1, {Square(-6, 30, 2, 0xFFFFFFFFu)}}};
  math::BoundingBox local, moved;
  std::uint32_t drawn = 0;
  math::Transform2D shift;
  shift.Translate(100, 50);
  ASSERT_EQ(Frame([&](Graphics& g) {
              auto param = g.DrawParticles(spark.get()).Transform(shift);
              param->localBounds = &local;
              param->transformedBounds = &moved;
              param->drawnCount = &drawn;
            }),
            QS_OK);
  EXPECT_EQ(drawn, 2u);
  // Local bounds come from the raw corners: x runs from -6 to 10 + 4 = 14 and y from 20 to 30 + 2
  // = 32. Moving them by (100, 50) gives 94 to 114 and 70 to 82.
  EXPECT_EQ(local.min.x, -6.0f);
  EXPECT_EQ(local.min.y, 20.0f);
  EXPECT_EQ(local.max.x, 14.0f);
  EXPECT_EQ(local.max.y, 32.0f);
  EXPECT_EQ(moved.min.x, 94.0f);
  EXPECT_EQ(moved.min.y, 70.0f);
  EXPECT_EQ(moved.max.x, 114.0f);
  EXPECT_EQ(moved.max.y, 82.0f);
  // The transform reaches the vertices too, before the half-pixel offset.
  EXPECT_EQ(Vertices(1)[0].x, 109.5f);
  EXPECT_EQ(Vertices(1)[0].y, 69.5f);
}

TEST_F(ParticleDrawTest, NothingIsDrawnWhenStoppedOrOutsideTheIntervalAndTheBoundsComeBackEmpty) {
  script.lists = {{0, 0, {Square(10, 20, 4, 0xFFFFFFFFu)}}};
  struct Case {
    const char* label;
    int state;
    bool inInterval;
  };
  const Case cases[] = {{"stopped", ParticleEmitter::StateStopped, true}, {"outside the interval", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // inInterval is held true while SetState runs and takes the case's value only afterwards, so
    // only the draw sees it.
    script.inInterval = true;
    spark->SetState(c.state);
    script.inInterval = c.inInterval;
    math::BoundingBox local, moved;
    // The boxes and the count are pre-filled, so the checks prove the draw resets them to empty
    // and 0.
    local.AddPoint({1, 2, 3});
    moved.AddPoint({1, 2, 3});
    std::uint32_t drawn = 99;
    ASSERT_EQ(Frame([&](Graphics& g) {
                auto param = g.DrawParticles(spark.get());
                param->localBounds = &local;
                param->transformedBounds = &moved;
                param->drawnCount = &drawn;
              }),
              QS_OK);
    EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
    EXPECT_EQ(drawn, 0u);
    // FLT_MAX as min and -FLT_MAX as max is the empty box.
    EXPECT_EQ(local.min.x, FLT_MAX);
    EXPECT_EQ(local.max.x, -FLT_MAX);
    EXPECT_EQ(moved.min.y, FLT_MAX);
  }
}

TEST_F(ParticleDrawTest, TheBlendModeInForceBeforeTheDrawIsThereAfterItOnEveryPath) {
  struct Case {
    const char* label;
    bool inScene;  // outside a scene the caches give no room
    std::vector<test::ParticleScript::List> lists;
    QSResultEnum result;
    std::uint32_t drawn;
  };
  // The two lists use different second fields, so the blend changes between them.
  const std::vector<test::ParticleScript::List> both = {{0, 1, {Square(0, 0, 1, 0xFFFFFFFFu)}},
                                                        {1, 0, {Square(0, 0, 1, 0xFFFFFFFFu)}}};
  const Case cases[] = {
      {"drawn", true, both, QS_OK, 2},
      {"no room in the caches", false, both, QS_FAIL, 0},
      {"only lists that cannot be drawn", true, {{2, 1, {Square(0, 0, 1, 0xFFFFFFFFu)}}}, QS_OK, 0},
      {"nothing to draw", true, {}, QS_OK, 0},
  };
  for (const Case& c : cases) {
    for (int before : {render::BlendOpaque, render::BlendAlpha, render::BlendAdditive}) {
      SCOPED_TRACE(testing::Message() << c.label << ", blend " << before);
      script.lists = c.lists;
      // The no-room case skips RecordBeginScene, and the table expects QS_FAIL with nothing drawn.
      if (c.inScene) {
        ASSERT_EQ(render.RecordBeginScene(), QS_OK);
      }
      QSResultEnum result = QS_OK;
      render::ParticleDrawRecord record;
      {
        Graphics g(&render);
        g.SetBlendMode(before);
        // Draws the emitter directly with a null second argument, reading the count back from
        // record.
        result = spark->Draw(&g, nullptr, &record);
        // Checked inside the context's scope, for every outcome in the table including failure.
        EXPECT_EQ(g.GetState().blend, before);
      }
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(record.count, c.drawn);
      if (c.inScene) {
        ASSERT_EQ(render.RecordEndScene(), QS_OK);
        ASSERT_EQ(render.Replay(), QS_OK);
      }
    }
  }
}

TEST_F(ParticleDrawTest, ListsOfAMissingOrUnknownAtlasAreSkippedAndLoggedOnceEach) {
  // Atlas 2 did not load, atlas 3 had no name, 7 and -1 do not exist.
  script.lists = {{2, 0, {Square(0, 0, 1, 0xFFFFFFFFu)}}, {0, 0, {Square(5, 5, 1, 0xFFFFFFFFu)}},
                  {7, 1, {Square(0, 0, 1, 0xFFFFFFFFu)}}, {3, 0, {Square(0, 0, 1, 0xFFFFFFFFu)}},
                  {-1, 0, {Square(0, 0, 1, 0xFFFFFFFFu)}}};
  // The unloadable atlas is logged during SetUp, before any frame runs.
  EXPECT_TRUE(Logged("fx/missing.png(0): particle atlas cannot be loaded"));
  // Three frames show that each undrawable atlas is logged once in total, not once per frame.
  for (int frame = 0; frame < 3; ++frame) {
    std::uint32_t drawn = 0;
    ASSERT_EQ(Frame([&](Graphics& g) {
                auto param = g.DrawParticles(spark.get());
                param->drawnCount = &drawn;
              }),
              QS_OK);
    // Only the atlas 0 list can be drawn.
    EXPECT_EQ(drawn, 1u);
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
    // The sampler keeps its texture from one frame to the next.
    if (frame == 0) {
      EXPECT_EQ(Calls("SetTexture"), Strings{"SetTexture mult.TextureSampler t1"});
    }
  }
  for (const char* index : {"2", "3", "7", "-1"}) {
    // 7 and -1 are outside the four atlases, while 2 and 3 are in range but unusable; each must
    // appear exactly once.
    EXPECT_EQ(Occurrences(std::string("atlas ") + index + " cannot be drawn"), 1) << index;
  }
}

TEST_F(ParticleDrawTest, ReleasedAtlasesLeaveTheListsUndrawn) {
  script.lists = {{0, 0, {Square(0, 0, 1, 0xFFFFFFFFu)}}};
  ParticleSystem& system = *ParticleSystem::Instance();
  // After the release even atlas 0 cannot be drawn, yet the emitter keeps playing.
  system.ReleaseAtlases();
  EXPECT_EQ(system.GetAtlasCount(), 0u);
  ASSERT_EQ(Frame([&](Graphics& g) { g.DrawParticles(spark.get()); }), QS_OK);
  EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
  EXPECT_EQ(spark->GetState(), ParticleEmitter::StatePlaying);
}

TEST_F(ParticleDrawTest, ANullEmitterDrawsNothing) {
  // Starts at 7, so the check proves a null emitter writes 0.
  std::uint32_t drawn = 7;
  ASSERT_EQ(Frame([&](Graphics& g) {
              auto param = g.DrawParticles(nullptr);
              param->drawnCount = &drawn;
            }),
            QS_OK);
  EXPECT_EQ(drawn, 0u);
  EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
}

}  // namespace
