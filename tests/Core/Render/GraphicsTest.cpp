// The drawing context over the recording back end: image quads, their transforms and
// colours, geometry, custom draws, render-target contexts and the state they record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/MemoryStream.h"
#include "Core/File/ImageContainer.h"
#include "Core/Layer/Transform.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/ImageDataRaw.h"
#include "Core/Render/RenderTarget.h"
#include "Core/Render/Shaders/Shader.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"

namespace {

using render::Graphics;
using render::SVertex2D;
using render::SVertexGeom;
using test::MemoryBuffer;

// Fixture for the drawing-context tests: on top of the layered-image fixture (Put, files()) it
// brings up one recording back end per test, records frames through Frame, and lets each test
// inspect the recorded device calls and the bytes the frame left in the vertex and index caches.
class GraphicsTest : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    LayeredImageTest::SetUp();
    // Init has to succeed before anything is drawn: the last shader test shows that a context over
    // an uninitialised back end has no shader and SetShaderMode fails.
    ASSERT_EQ(render.Init(), QS_OK);
  }

  // Records one frame around `draw` on a context of the back buffer and replays it; the
  // device calls of that frame are in render.calls.
  QSResultEnum Frame(const std::function<void(Graphics&)>& draw) {
    // Cleared first so that every later look at render.calls sees this frame's calls only.
    render.calls.clear();
    EXPECT_EQ(render.RecordBeginScene(), QS_OK);
    {
      // The context lives in its own scope, so it is destroyed, together with whatever it still
      // holds, before RecordEndScene closes the scene.
      Graphics graphics(&render);
      draw(graphics);
    }
    EXPECT_EQ(render.RecordEndScene(), QS_OK);
    // Replay's result is returned so that callers can ASSERT on it; the two EXPECTs above only
    // report a failed begin or end.
    return render.Replay();
  }

  // A starts-with filter: "Draw" matches DrawPrimitive and DrawIndexedPrimitive alike, while the
  // trailing space in "SetShader " leaves out any call whose name merely begins with SetShader.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : render.calls) {
      // compare over the first prefix.size() characters; a call shorter than the prefix compares
      // unequal and is skipped.
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
  }

  // The first `count` elements of a cache's primary buffer, as the last frame left them.
  template <class T>
  static std::vector<T> Read(render::Buffer* buffer, std::size_t count) {
    // Assumes the recording back end's buffers are MemoryBuffers; count * sizeof(T) must not
    // exceed the bytes the buffer holds, since memcpy copies that many.
    const std::vector<std::uint8_t>& bytes = static_cast<MemoryBuffer*>(buffer)->Bytes();
    std::vector<T> out(count);
    std::memcpy(out.data(), bytes.data(), count * sizeof(T));
    return out;
  }
  std::vector<SVertex2D> Quads(std::size_t count = 1) const {
    // Four vertices per quad, read from the start of the buffer, so these are the first quads of
    // the last frame.
    return Read<SVertex2D>(render::GetVertexCache<SVertex2D>(render)->GetPrimaryBuffer(), 4 * count);
  }
  std::vector<SVertexGeom> Geometry(std::size_t count) const {
    return Read<SVertexGeom>(render::GetVertexCache<SVertexGeom>(render)->GetPrimaryBuffer(), count);
  }

  // An image of w x h over a texture of its own.
  std::unique_ptr<render::Image> MakeImage(const std::string& name, std::uint32_t width, std::uint32_t height) {
    // The name becomes the texture's name in the recorded calls, e.g. "SetTexture
    // mult.TextureSampler A".
    return std::make_unique<render::Image>(render.MakeTexture(name, width, height));
  }
  // An image over a texture made from these pixels, as loaded images are.
  std::unique_ptr<render::Image> PixelImage(std::uint32_t width, std::uint32_t height,
                                            const std::vector<std::uint32_t>& pixels) {
    std::unique_ptr<render::Texture> texture;
    EXPECT_EQ(render.CreateTexture(texture), QS_OK);
    base::ImageInfo info(L"raw", {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}, 255,
                         0, true, true);
    render::ImageDataRaw data(info);
    // Each pixel is a 32-bit value, so the stream is four bytes per pixel.
    base::MemoryStream stream(pixels.data(), static_cast<std::uint32_t>(pixels.size() * 4));
    EXPECT_EQ(data.Load(stream, L""), QS_OK);
    // Made from loaded data, the texture knows its pixels; IsFullyOpaque and the opaque hint
    // depend on that, whereas MakeImage textures have no pixels known.
    EXPECT_EQ(texture->CreateFromImage(data), QS_OK);
    return std::make_unique<render::Image>(std::move(texture));
  }

  test::RecordingRender render;
};

// Expected position and texture coordinate of one quad vertex.
struct Corner {
  float x, y, u, v;
};

// Besides x, y, u and v, every vertex must have z = 0 and w = 1.
void ExpectQuad(const std::vector<SVertex2D>& quad, const std::vector<Corner>& corners) {
  ASSERT_EQ(quad.size(), corners.size());
  for (std::size_t i = 0; i < corners.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_FLOAT_EQ(quad[i].x, corners[i].x);
    EXPECT_FLOAT_EQ(quad[i].y, corners[i].y);
    EXPECT_FLOAT_EQ(quad[i].z, 0.0f);
    EXPECT_FLOAT_EQ(quad[i].w, 1.0f);
    EXPECT_FLOAT_EQ(quad[i].u, corners[i].u);
    EXPECT_FLOAT_EQ(quad[i].v, corners[i].v);
  }
}

// The corners 0..3 (top-left, top-right, bottom-right, bottom-left) of a quad from (x0, y0)
// to (x1, y1) with texture coordinates ul, ur, vt, vb, after the half-pixel offset.
std::vector<Corner> Corners(float x0, float y0, float x1, float y1, float ul, float ur, float vt, float vb) {
  // Example: Corners(0, 0, 64, 32, 0, 1, 0, 1) puts vertex 0 at (-0.5, -0.5) with uv (0, 0) and
  // vertex 2 at (63.5, 31.5) with uv (1, 1).
  return {{x0 - 0.5f, y0 - 0.5f, ul, vt}, {x1 - 0.5f, y0 - 0.5f, ur, vt},
          {x1 - 0.5f, y1 - 0.5f, ur, vb}, {x0 - 0.5f, y1 - 0.5f, ul, vb}};
}

TEST_F(GraphicsTest, ImageQuadsByAlignmentAndFlips) {
  std::unique_ptr<render::Image> image = MakeImage("A", 64, 32);
  struct Case {
    int alignX, alignY;
    bool flipX, flipY;
    std::vector<Corner> corners;
  };
  // Alignment 0 puts the draw position at the left or top edge, 1 at the right or bottom and 2 at
  // the middle; for 64 x 32 with 2, 2 that is -32..32 by -16..16. A flip swaps the u or v pair and
  // keeps the quad.
  const std::vector<Case> cases = {
      {0, 0, false, false, Corners(0, 0, 64, 32, 0, 1, 0, 1)},
      {1, 1, false, false, Corners(-64, -32, 0, 0, 0, 1, 0, 1)},
      {2, 2, false, false, Corners(-32, -16, 32, 16, 0, 1, 0, 1)},  // centred on the position
      {0, 1, false, false, Corners(0, -32, 64, 0, 0, 1, 0, 1)},
      {2, 0, true, false, Corners(-32, 0, 32, 32, 1, 0, 0, 1)},
      {1, 2, false, true, Corners(-64, -16, 0, 16, 0, 1, 1, 0)},
      // Both flips: the same quad, the picture turned by 180 degrees.
      {2, 2, true, true, Corners(-32, -16, 32, 16, 1, 0, 1, 0)},
  };
  // The image's texture is set on the multiply shader, which gets the renderer's projection.
  ASSERT_EQ(Frame([&](Graphics& g) { g.DrawImage(image.get()); }), QS_OK);
  // One image yields one texture binding on the multiply shader and one projection.
  EXPECT_EQ(Calls("SetTexture"), std::vector<std::string>{"SetTexture mult.TextureSampler A"});
  // The projection reads as scale 2/width and -2/height with offset -1, 1: for the 32 x 16 target
  // later that is 0.0625 and -0.125, and here 0.0025 and -0.00333333 fit an 800 x 600 back buffer.
  EXPECT_EQ(Calls("SetMatrix"), std::vector<std::string>{"SetMatrix mult.Proj 0.0025 -0.00333333 -1 1"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.alignX) + std::to_string(c.alignY) + (c.flipX ? " flip x" : "") +
                 (c.flipY ? " flip y" : ""));
    ASSERT_EQ(Frame([&](Graphics& g) {
                auto param = g.DrawImage(image.get());
                param->alignX = c.alignX;
                param->alignY = c.alignY;
                param->flipX = c.flipX;
                param->flipY = c.flipY;
              }),
              QS_OK);
    // The parameters are changed after DrawImage returned, yet the quad shows them, so the draw is
    // written only after the lambda ends.
    ExpectQuad(Quads(), c.corners);
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), std::vector<std::string>{"DrawIndexedPrimitive 3 2 0 2 0 4"});
    // Two triangles over the quad's four vertices, sharing the 0-2 diagonal.
    EXPECT_EQ((Read<std::uint16_t>(render.GetIndexCache16()->GetPrimaryBuffer(), 6)),
              (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
  }
}

TEST_F(GraphicsTest, SourceRectanglesAndAtlasEntriesMapTheirTextureCoordinates) {
  std::unique_ptr<render::Image> image = MakeImage("A", 64, 32);
  ASSERT_EQ(Frame([&](Graphics& g) {
              // Source rectangle as x, y, width, height over the 64 x 32 texture: u runs 16/64 =
              // 0.25 to 48/64 = 0.75, v 8/32 = 0.25 to 24/32 = 0.75, and centring the 32-wide quad
              // gives -16..16.
              auto param = g.DrawImageRect(image.get(), {16, 8, 32, 16});
              param->alignX = 2;
            }),
            QS_OK);
  ExpectQuad(Quads(), Corners(-16, 0, 16, 16, 0.25f, 0.75f, 0.25f, 0.75f));

  // An atlas entry's quad keeps its own size; its coordinates land in its rectangle.
  Put("set/atlas.png", test::PngFile(std::vector<std::uint32_t>(8 * 4, 0xFFFFFFFF), 8, 4));
  Put("set/layers.xml",
      "<Layers><Layer name=\"e\" x=\"0\" y=\"0\" width=\"2\" height=\"2\" opacity=\"255\" ind=\"0\" "
      "atlas=\"atlas.png\" tu1=\"0.25\" tv1=\"0\" tu2=\"0.5\" tv2=\"0.5\"/></Layers>");
  std::unique_ptr<file::ImageContainer> folder = files().OpenImageContainer(L"set");
  std::unique_ptr<render::Image> entry;
  ASSERT_EQ(render.CreateImage(L"e", folder.get(), entry), QS_OK);
  ASSERT_EQ(Frame([&](Graphics& g) { g.DrawImage(entry.get()); }), QS_OK);
  ExpectQuad(Quads(), Corners(0, 0, 2, 2, 0.25f, 0.5f, 0.5f, 1.0f));
  // The bound texture is the atlas's, named t1 by the recording back end, not one of the entry's
  // own.
  EXPECT_EQ(Calls("SetTexture"), std::vector<std::string>{"SetTexture mult.TextureSampler t1"});
}

TEST_F(GraphicsTest, TintGoesToTheSpecularColourAndTheColourToTheDiffuse) {
  std::unique_ptr<render::Image> image = MakeImage("A", 4, 4);
  struct Case {
    float tint;
    std::uint32_t specular;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The specular colour carries the tint in two bytes summing to 0xFF: 0.5 gives 0x7F (0.5 * 255 =
  // 127.5, truncated) and 0x80 beside it. Values past 1 act as 1; negative values and NaN act as
  // 0.
  for (const Case& c : std::vector<Case>{{0.0f, 0x00FF}, {0.5f, 0x7F80}, {1.0f, 0xFF00}, {2.0f, 0xFF00},
                                         {-1.0f, 0x00FF}, {nan, 0x00FF}}) {
    SCOPED_TRACE(c.tint);
    ASSERT_EQ(Frame([&](Graphics& g) {
                g.tint = c.tint;
                g.SetColorRGBA(1.0f, 0.5f, 0.0f, 0.25f);
                g.DrawImage(image.get());
              }),
              QS_OK);
    for (const SVertex2D& v : Quads()) {
      EXPECT_EQ(v.specular, c.specular);
      // The diffuse colour is ARGB from the context colour, truncated: alpha 0.25 * 255 = 63.75
      // gives 0x3F, red 0xFF, green 0x7F, blue 0x00.
      EXPECT_EQ(v.diffuse, 0x3FFF7F00u);
    }
  }
}

TEST_F(GraphicsTest, ChainedTransformsIssueOneDraw) {
  std::unique_ptr<render::Image> image = MakeImage("A", 64, 32);
  struct Case {
    const char* label;
    std::function<void(Graphics&)> draw;
    std::vector<Corner> corners;
  };
  // Each case must end up as a single indexed draw however the transform was built.
  const std::vector<Case> cases = {
      {"translate", [&](Graphics& g) { g.DrawImage(image.get()).Translate({10, 20}); },
       Corners(10, 20, 74, 52, 0, 1, 0, 1)},
      // Moved by p, then scaled about the origin.
      {"translate then scale", [&](Graphics& g) { g.DrawImage(image.get()).Translate({10, 20}).Scale(2); },
       Corners(20, 40, 148, 104, 0, 1, 0, 1)},
      {"scale", [&](Graphics& g) { g.DrawImage(image.get()).Scale(0.5f); }, Corners(0, 0, 32, 16, 0, 1, 0, 1)},
      {"scale x and y", [&](Graphics& g) { g.DrawImage(image.get()).ScaleXY({2, 3}); },
       Corners(0, 0, 128, 96, 0, 1, 0, 1)},
      {"scale, then moved further",
       [&](Graphics& g) {
         auto param = g.DrawImage(image.get()).Scale(2);
         // The transform is still open after Scale: scaled to 128 x 64, then moved by 5, giving
         // 5..133 by 5..69.
         param.GetTransform().Translate(5, 5);
       },
       Corners(5, 5, 133, 69, 0, 1, 0, 1)},
      {"a quarter turn",
       [&](Graphics& g) {
         math::Transform2D turn;
         turn.Rotate(90);
         g.DrawImage(image.get()).Transform(turn);
       },
       // (x, y) -> (y, -x) within float rounding of the turn.
       {{-0.5f, -0.5f, 0, 0}, {-0.5f, -64.5f, 1, 0}, {31.5f, -64.5f, 1, 1}, {31.5f, -0.5f, 0, 1}}},
      {"handed over by a move",
       [&](Graphics& g) {
         auto first = g.DrawImage(image.get());
         // Moving the parameter hands the pending draw over: the source is no longer pending, and
         // exactly one draw is still recorded, neither lost nor doubled.
         auto second = std::move(first);
         EXPECT_FALSE(first.IsPending());
       },
       Corners(0, 0, 64, 32, 0, 1, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(Frame(c.draw), QS_OK);
    EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 1u);
    const std::vector<SVertex2D> quad = Quads();
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(quad[i].x, c.corners[i].x, 1e-4) << i;
      EXPECT_NEAR(quad[i].y, c.corners[i].y, 1e-4) << i;
      EXPECT_FLOAT_EQ(quad[i].u, c.corners[i].u) << i;
    }
  }
}

TEST_F(GraphicsTest, StretchedImagesFillTheirDestination) {
  std::unique_ptr<render::Image> image = MakeImage("A", 64, 32);
  // The source {0, 0, 32, 16} is half of each side of the texture, giving u and v 0..0.5; the
  // destination {100, 50, 64, 64} gives 100..164 by 50..114.
  ASSERT_EQ(Frame([&](Graphics& g) { g.DrawImageStretched(image.get(), {0, 0, 32, 16}, {100, 50, 64, 64}); }),
            QS_OK);
  ExpectQuad(Quads(), Corners(100, 50, 164, 114, 0, 0.5f, 0, 0.5f));
}

TEST_F(GraphicsTest, ImagesWithNothingToShowRecordNothing) {
  std::unique_ptr<render::Image> image = MakeImage("A", 64, 32);
  // A 0 x 0 texture, and below an image built only from a size with no texture behind it.
  std::unique_ptr<render::Image> empty = MakeImage("E", 0, 0);
  render::Image sizeOnly(16, 16);
  ASSERT_EQ(Frame([&](Graphics& g) {
              g.DrawImage(nullptr);
              // Transform calls on the result of an empty draw are accepted and still add nothing.
              g.DrawImage(empty.get()).Translate({1, 1});
              g.DrawImage(&sizeOnly).Scale(2);
              // Source rectangles of zero width or zero height draw nothing even with a real
              // texture.
              g.DrawImageStretched(image.get(), {0, 0, 0, 16}, {0, 0, 64, 64});
              g.DrawImageStretched(image.get(), {0, 0, 16, 0}, {0, 0, 64, 64});
            }),
            QS_OK);
  // On failure the message prints how many calls were recorded instead.
  EXPECT_TRUE(Calls("Draw").empty()) << render.calls.size();
  EXPECT_TRUE(Calls("SetTexture").empty());
}

TEST_F(GraphicsTest, RectanglesAndLinesDrawInTheContextColourWithTheGeometryShader) {
  ASSERT_EQ(Frame([](Graphics& g) {
              g.SetColorRGBA(0.0f, 0.0f, 1.0f, 1.0f);
              // No width: still two (degenerate) triangles.
              g.FillRect({10, 20, 0, 30});
            }),
            QS_OK);
  // Zero width: all four x values stay at 10 - 0.5, and vertices 0 and 1 sit at the top y (19.5)
  // while 2 and 3 sit at the bottom, 20 + 30 - 0.5.
  const std::vector<SVertexGeom> corners = Geometry(4);
  const float expected[4][2] = {{9.5f, 19.5f}, {9.5f, 19.5f}, {9.5f, 49.5f}, {9.5f, 49.5f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(corners[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(corners[i].y, expected[i][1]) << i;
    // Opaque blue in ARGB order, from SetColorRGBA(0, 0, 1, 1).
    EXPECT_EQ(corners[i].diffuse, 0xFF0000FFu) << i;
  }
  // Geometry uses the 32-bit index cache, with the same two-triangle pattern as image quads.
  EXPECT_EQ((Read<std::uint32_t>(render.GetIndexCache32()->GetPrimaryBuffer(), 6)),
            (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(Calls("SetShader "), std::vector<std::string>{"SetShader geom"});
  // Against the image draws, the second field is 4 instead of 2, matching the 32-bit instead of
  // the 16-bit index cache.
  EXPECT_EQ(Calls("DrawIndexedPrimitive"), std::vector<std::string>{"DrawIndexedPrimitive 3 4 0 2 0 4"});

  ASSERT_EQ(Frame([](Graphics& g) { g.DrawLine({1, 2}, {3, 4}); }), QS_OK);
  const std::vector<SVertexGeom> line = Geometry(2);
  EXPECT_FLOAT_EQ(line[0].x, 0.5f);
  EXPECT_FLOAT_EQ(line[1].y, 3.5f);
  // A fresh context draws in opaque white; the colour set in the previous frame's context is not
  // carried over.
  EXPECT_EQ(line[0].diffuse, 0xFFFFFFFFu);
  // A line is one primitive from vertex 0, drawn without indices.
  EXPECT_EQ(Calls("DrawPrimitive"), std::vector<std::string>{"DrawPrimitive 1 0 1"});
}

TEST_F(GraphicsTest, CustomDrawsDeriveTheirPrimitiveCount) {
  using render::DrawCustomParam;
  struct Case {
    int type;
    std::int64_t n, primitives;
  };
  // Counts traced: points n, line list n / 2 (5 -> 2), line strip n - 1, triangle list n / 3 (7 ->
  // 2), strip and fan n - 2. Too few vertices give 0, but a fan of one gives -1, and PrimitiveNone
  // gives 0.
  for (const Case& c : std::vector<Case>{{render::PrimitivePointList, 5, 5},
                                         {render::PrimitiveLineList, 5, 2},
                                         {render::PrimitiveLineStrip, 5, 4},
                                         {render::PrimitiveTriangleList, 7, 2},
                                         {render::PrimitiveTriangleStrip, 5, 3},
                                         {render::PrimitiveTriangleFan, 5, 3},
                                         {render::PrimitiveLineStrip, 1, 0},
                                         {render::PrimitiveTriangleList, 2, 0},
                                         {render::PrimitiveTriangleFan, 1, -1},
                                         {render::PrimitiveNone, 9, 0}}) {
    EXPECT_EQ(DrawCustomParam::PrimitivesOf(c.type, c.n), c.primitives) << c.type << " over " << c.n;
  }

  // Too few vertices for one primitive records nothing; a strip of three records one.
  ASSERT_EQ(Frame([](Graphics& g) {
              render::VertexCache<SVertexGeom>* cache = render::GetVertexCache<SVertexGeom>(*g.GetRender());
              SVertexGeom* v = nullptr;
              render::BufferRange range;
              // Each Alloc reserves vertices in the geometry cache and fills range with where they
              // sit; the three allocations are consecutive.
              ASSERT_EQ(cache->Alloc(2, v, &range), QS_OK);
              g.DrawCustom(render::PrimitiveTriangleList, v, range, nullptr);
              ASSERT_EQ(cache->Alloc(1, v, &range), QS_OK);
              g.DrawCustom(render::PrimitiveLineStrip, v, range, nullptr);
              ASSERT_EQ(cache->Alloc(3, v, &range), QS_OK);
              g.DrawCustom(render::PrimitiveTriangleStrip, v, range, nullptr);
            }),
            QS_OK);
  // Only the strip of three is drawn, starting at vertex 3 after the 2 + 1 vertices reserved
  // before it, as one primitive.
  EXPECT_EQ(Calls("Draw"), std::vector<std::string>{"DrawPrimitive 4 3 1"});
}

TEST_F(GraphicsTest, TheLayerTransformMovesEveryVertex) {
  std::unique_ptr<render::Image> image = MakeImage("A", 4, 2);
  layer::Transform compact;
  // Steps apply in order to a point: corner (0, 0), drawn at (5, 5), becomes (15, 5), then (30,
  // 15), then (31, 16); corner (4, 2) goes (9, 7), (19, 7), (38, 21), (39, 22).
  compact.Translate({10, 0, 0});
  compact.Scale({2, 3, 1});
  compact.Translate({1, 1, 0});
  ASSERT_FALSE(compact.IsMatrixMode());
  ASSERT_EQ(Frame([&](Graphics& g) {
              g.transform = &compact;
              g.DrawImage(image.get()).Translate({5, 5});
            }),
            QS_OK);
  // ((p + (5, 5)) + (10, 0)) x (2, 3) + (1, 1)
  ExpectQuad(Quads(), Corners(31, 16, 39, 22, 0, 1, 0, 1));

  layer::Transform turned;
  turned.Translate({100, 0, 0});
  turned.Rotate({0, 0, 0.5f});
  ASSERT_EQ(Frame([&](Graphics& g) {
              g.transform = &turned;
              g.DrawImage(image.get());
            }),
            QS_OK);
  // A rotated layer is checked against its own matrix, so the test does not depend on the unit
  // Rotate takes.
  const math::Matrix4& matrix = turned.GetMatrix();
  const std::vector<SVertex2D> quad = Quads();
  const float corners[4][2] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
  for (int i = 0; i < 4; ++i) {
    math::Vector3 p{corners[i][0], corners[i][1], 0};
    matrix.TransformPoint(p);
    EXPECT_NEAR(quad[i].x, p.x - 0.5f, 1e-4) << i;
    EXPECT_NEAR(quad[i].y, p.y - 0.5f, 1e-4) << i;
  }
}

TEST_F(GraphicsTest, DrawsOfOneTextureMergeAndTextureChangesSplitThem) {
  std::unique_ptr<render::Image> a = MakeImage("A", 4, 4);
  std::unique_ptr<render::Image> b = MakeImage("B", 4, 4);
  std::unique_ptr<render::Image> c = MakeImage("C", 4, 4);
  ASSERT_EQ(Frame([&](Graphics& g) {
              // Three draws of one texture merge into one call of 6 primitives over 12 vertices.
              for (int i = 0; i < 3; ++i) g.DrawImage(c.get()).Translate({4.0f * i, 0});
            }),
            QS_OK);
  EXPECT_EQ(Calls("Draw"), std::vector<std::string>{"DrawIndexedPrimitive 3 2 0 6 0 12"});
  ASSERT_EQ(Frame([&](Graphics& g) {
              g.DrawImage(a.get());
              g.DrawImage(b.get());
              g.DrawImage(a.get());
            }),
            QS_OK);
  // A, B, A splits into three calls of 2 primitives each; the first index moves 0, 6, 12 and the
  // first vertex 0, 4, 8, so within one frame the caches keep growing across the splits.
  EXPECT_EQ(Calls("Draw"), (std::vector<std::string>{"DrawIndexedPrimitive 3 2 0 2 0 4",
                                                     "DrawIndexedPrimitive 3 2 6 2 4 4",
                                                     "DrawIndexedPrimitive 3 2 12 2 8 4"}));
  EXPECT_EQ(Calls("SetTexture"),
            (std::vector<std::string>{"SetTexture mult.TextureSampler A", "SetTexture mult.TextureSampler B",
                                      "SetTexture mult.TextureSampler A"}));
}

TEST_F(GraphicsTest, DrawHintsSayWhereTexelsSitOnPixelsAndWhereEveryPixelIsOpaque) {
  // kHintTexelsOnPixels holds where every texel lands on a whole pixel; kHintOpaque holds where
  // every sampled texel is opaque and nothing lowers alpha.
  constexpr unsigned kTexels = render::kHintTexelsOnPixels, kOpaque = render::kHintOpaque;
  std::vector<std::uint32_t> pixels(12 * 10, 0xFF336699u);
  const std::unique_ptr<render::Image> opaque = PixelImage(12, 10, pixels);
  // Alpha 0xFE in a single texel is enough to lose the opaque state.
  pixels[57] = 0xFE336699u;
  const std::unique_ptr<render::Image> nearlyOpaque = PixelImage(12, 10, pixels);
  const std::unique_ptr<render::Image> sized = MakeImage("sized", 12, 10);  // no pixels known
  const std::unique_ptr<render::Image> lead = MakeImage("lead", 4, 4);
  // Mipmapped, 4 x 4 of three levels: a shrunk draw samples the smaller ones.
  const auto mipmapped = [&](const std::string& name, std::uint32_t level2) {
    std::string file = test::DdsFile(4, 4, "", test::ArgbBytes(std::vector<std::uint32_t>(16, 0xFF336699u)) +
                                                   test::ArgbBytes(std::vector<std::uint32_t>(4, 0xFF336699u)) +
                                                   test::ArgbBytes({level2}));
    // The mip count is set to 3 levels of 16, 4 and 1 pixels; only the last level differs between
    // the two files.
    test::PutU32(file, test::kDdsMipCountAt, 3);
    Put(name, file);
    std::unique_ptr<render::Image> image;
    EXPECT_EQ(render.CreateImage(std::wstring(name.begin(), name.end()), nullptr, image), QS_OK);
    return image;
  };
  const std::unique_ptr<render::Image> opaqueLevels = mipmapped("opaque_levels.dds", 0xFF336699u);
  const std::unique_ptr<render::Image> clearLevel = mipmapped("clear_level.dds", 0x80336699u);
  ASSERT_TRUE(opaque->GetDeviceTexture()->IsFullyOpaque());
  ASSERT_FALSE(nearlyOpaque->GetDeviceTexture()->IsFullyOpaque());
  ASSERT_TRUE(opaqueLevels && opaqueLevels->GetDeviceTexture()->IsFullyOpaque());
  ASSERT_TRUE(clearLevel && !clearLevel->GetDeviceTexture()->IsFullyOpaque());
  std::unique_ptr<render::RenderTarget> target, unprojected;
  ASSERT_EQ(render.CreateRenderTarget(30, 20, target, true), QS_OK);
  ASSERT_EQ(render.CreateRenderTarget(30, 20, unprojected, false), QS_OK);
  layer::Transform quarterTurn;
  quarterTurn.Translate({40, 40, 0});
  // acos(0) is a quarter turn in radians.
  quarterTurn.Rotate({0, 0, std::acos(0.0f)});
  layer::Transform moved;
  moved.Translate({7, 3, 0});
  std::unique_ptr<render::ShaderImpl> customPair;
  ASSERT_EQ(render.CreateShader("glow vertex", "glow pixel", customPair), QS_OK);
  // A shader built from its own sources rather than a built-in mode; InitVariables has to succeed
  // before it is used.
  render::ShaderTextured custom(std::move(customPair), &render);
  ASSERT_EQ(custom.InitVariables(), QS_OK);

  struct Case {
    const char* label;
    std::function<void(Graphics&)> draw;
    std::vector<unsigned> hints;  // at each device draw
  };
  // Each case lists the hints expected at each of its device draws.
  const std::vector<Case> cases = {
      {"whole pixels", [&](Graphics& g) { g.DrawImage(opaque.get()).Translate({5, 7}); }, {kTexels | kOpaque}},
      {"mirrored both ways",
       [&](Graphics& g) {
         auto param = g.DrawImage(opaque.get()).Translate({5, 7});
         param->flipX = param->flipY = true;
       },
       {kTexels | kOpaque}},
      {"centred on a whole pixel: its half size is whole too",
       [&](Graphics& g) {
         auto param = g.DrawImage(opaque.get()).Translate({50, 50});
         // 12 x 10 has a whole half size (6, 5), so centring on (50, 50) keeps texels on pixels.
         param->alignX = param->alignY = render::DrawImageParam::AlignCentre;
       },
       {kTexels | kOpaque}},
      {"half a pixel across", [&](Graphics& g) { g.DrawImage(opaque.get()).Translate({5.5f, 7}); }, {kOpaque}},
      {"scaled", [&](Graphics& g) { g.DrawImage(opaque.get()).Scale(2); }, {kOpaque}},
      {"a whole source rectangle",
       [&](Graphics& g) { g.DrawImageRect(opaque.get(), {2, 3, 4, 5}).Translate({9, 9}); },
       {kTexels | kOpaque}},
      {"a source rectangle between texels",
       [&](Graphics& g) { g.DrawImageRect(opaque.get(), {2.5f, 3, 4, 5}).Translate({9, 9}); },
       {kOpaque}},
      {"a layer moving it by whole pixels",
       [&](Graphics& g) {
         g.transform = &moved;
         g.DrawImage(opaque.get());
       },
       {kTexels | kOpaque}},
      {"a quarter turn",
       [&](Graphics& g) {
         g.transform = &quarterTurn;
         g.DrawImage(opaque.get());
       },
       {kOpaque}},
      {"colour alpha below one",
       [&](Graphics& g) {
         g.SetColorRGBA(1, 1, 1, 0.99f);
         g.DrawImage(opaque.get());
       },
       {kTexels}},
      {"tint shader, tinted", [&](Graphics& g) {
         // The tint shader with a tint keeps both hints, unlike a colour alpha below one.
         g.SetShaderMode(render::kShaderTexturedTint);
         g.tint = 0.5f;
         g.DrawImage(opaque.get());
       },
       {kTexels | kOpaque}},
      {"one texel of alpha 254", [&](Graphics& g) { g.DrawImage(nearlyOpaque.get()); }, {kTexels}},
      {"a texture of unknown pixels", [&](Graphics& g) { g.DrawImage(sized.get()); }, {kTexels}},
      {"mipmapped, every level opaque", [&](Graphics& g) { g.DrawImage(opaqueLevels.get()).Scale(0.25f); }, {kOpaque}},
      {"mipmapped, a smaller level with alpha", [&](Graphics& g) { g.DrawImage(clearLevel.get()).Scale(0.25f); }, {0}},
      {"a custom shader",
       [&](Graphics& g) {
         g.SetShader(&custom);
         g.DrawImage(opaque.get());
       },
       {0}},
      {"into a render target with its projection",
       [&](Graphics&) { Graphics(target.get()).DrawImage(opaque.get()).Translate({1, 2}); },
       {kTexels | kOpaque}},
      {"into a render target without a pixel projection",
       [&](Graphics&) { Graphics(unprojected.get()).DrawImage(opaque.get()).Translate({1, 2}); },
       {kOpaque}},
      {"a render target drawn 1:1, its pixels unknown",
       [&](Graphics& g) { g.DrawImage(target.get()).Translate({100, 100}); },
       {kTexels}},
      {"merged draws keep what holds for all",
       [&](Graphics& g) {
         // The draw at 20.25 still merges with the opaque ones but drops the texel hint for all
         // three; the two nearly opaque draws form a second call keeping only the texel hint.
         g.DrawImage(opaque.get()).Translate({0, 0});
         g.DrawImage(opaque.get()).Translate({20.25f, 0});
         g.DrawImage(opaque.get()).Translate({40, 0});
         g.DrawImage(nearlyOpaque.get()).Translate({60, 0});
         g.DrawImage(nearlyOpaque.get()).Translate({80, 0});
       },
       {kOpaque, kTexels}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Drawn after an image without hints, so that each case's hints are set.
    render.hintsAtDraws.clear();
    ASSERT_EQ(Frame([&](Graphics& g) {
                // Offset by half a pixel and with no known pixels, this draw has hint 0, so the
                // case's first draw always changes the hints and is recorded.
                g.DrawImage(lead.get()).Translate({0.5f, 0});
                // Resets the colour to opaque white so that every case starts from the same
                // colour.
                g.SetColorRGBA(1, 1, 1, 1);
                c.draw(g);
              }),
              QS_OK);
    std::vector<unsigned> expected = c.hints;
    // The leading 0 is the lead draw's.
    expected.insert(expected.begin(), 0u);
    EXPECT_EQ(render.hintsAtDraws, expected);
  }

  // The same hints again set nothing: only changes reach the back end.
  ASSERT_EQ(Frame([&](Graphics& g) { g.DrawImage(opaque.get()); }), QS_OK);
  // Hint state carries across frames: the frame before left the opaque image's hints set, so the
  // first draw below changes nothing, the unknown-pixel image changes them once, and the opaque
  // image once more.
  const int changes = render.hintChanges;
  ASSERT_EQ(Frame([&](Graphics& g) {
              g.DrawImage(opaque.get());
              g.DrawImage(sized.get()).Translate({0, 20});
              g.DrawImage(opaque.get()).Translate({0, 40});
            }),
            QS_OK);
  EXPECT_EQ(render.hintChanges, changes + 2);
}

TEST_F(GraphicsTest, ShaderModesAndBlendModesReachTheDevice) {
  std::unique_ptr<render::Image> image = MakeImage("A", 4, 4);
  ASSERT_EQ(Frame([&](Graphics& g) {
              // A new context starts in the multiply mode.
              EXPECT_EQ(g.GetShaderMode(), render::kShaderTexturedMult);
              EXPECT_EQ(g.SetShaderMode(render::kShaderTexturedTint), QS_OK);
              g.SetBlendMode(render::BlendAdditive);
              g.DrawImage(image.get());
              g.SetShader(nullptr);
              // A null shader switches the mode to custom, yet the device shader recorded for the
              // second draw is mult.
              EXPECT_EQ(g.GetShaderMode(), render::kShaderCustom);
              g.SetBlendMode(render::BlendOpaque);
              g.DrawImage(image.get());
            }),
            QS_OK);
  EXPECT_EQ(Calls("SetShader "), (std::vector<std::string>{"SetShader tint", "SetShader mult"}));
  // Additive blending records as 2 and opaque as 0; the default blend records as 1 in the
  // render-target frame below.
  EXPECT_EQ(Calls("SetBlendMode"), (std::vector<std::string>{"SetBlendMode 2", "SetBlendMode 0"}));

  // Without the built-in shaders (before the renderer is initialised) images draw nothing.
  test::RecordingRender bare;
  Graphics g(&bare);
  EXPECT_EQ(g.GetShader(), nullptr);
  // With no built-in shaders, SetShaderMode fails but still stores the requested mode.
  EXPECT_EQ(g.SetShaderMode(render::kShaderTexturedTint), QS_FAIL);
  EXPECT_EQ(g.GetShaderMode(), render::kShaderTexturedTint);
}

TEST_F(GraphicsTest, ARenderTargetContextOpenedOutsideASceneReplaysWhenItEnds) {
  std::unique_ptr<render::Image> image = MakeImage("A", 4, 4);
  std::unique_ptr<render::RenderTarget> target;
  ASSERT_EQ(render.CreateRenderTarget(32, 16, target, true), QS_OK);
  render.calls.clear();
  {
    Graphics g(target.get());
    // No scene was open, so this context opens one itself and records into it without touching the
    // device.
    EXPECT_TRUE(g.OpenedScene());
    // The context uses the target's own projection: 2/32 = 0.0625 and -2/16 = -0.125.
    EXPECT_EQ(&g.GetProjection(), &target->GetProjection());
    g.Clear(render::kClearTarget, {0, 0, 0, 0}, 1.0f, 0);
    g.DrawImage(image.get());
    EXPECT_TRUE(render.calls.empty());
  }
  const std::string vertices = test::RecordingRender::NameOf(render::GetVertexCache<SVertex2D>(render)->GetPrimaryBuffer());
  const std::string indices = test::RecordingRender::NameOf(render.GetIndexCache16()->GetPrimaryBuffer());
  // At the end of the context the whole recording is replayed, from BeginScene through the target
  // switch, clear and draw to EndScene, and the scene is closed again.
  EXPECT_EQ(render.calls, (std::vector<std::string>{
                              "BeginScene", "SetRenderTarget t1", "Clear 1 0 0 0 0 1 0", "SetShader mult",
                              "SetVertexFormat 0", "SetStreamSource " + vertices, "SetIndices " + indices,
                              "SetBlendMode 1", "SetMatrix mult.Proj 0.0625 -0.125 -1 1",
                              "SetTexture mult.TextureSampler A", "DrawIndexedPrimitive 3 2 0 2 0 4", "EndScene"}));
  EXPECT_FALSE(render.IsInScene());

  // Inside a scene it only records, between the screen's draws; the frame's replay draws it.
  render.calls.clear();
  ASSERT_EQ(render.RecordBeginScene(), QS_OK);
  {
    Graphics screen(&render);
    screen.DrawImage(image.get());
    {
      Graphics g(target.get());
      // Inside an open scene the target context neither opens nor replays anything; its commands
      // join the frame's recording.
      EXPECT_FALSE(g.OpenedScene());
      g.DrawImage(image.get());
    }
    screen.DrawImage(image.get());
  }
  EXPECT_TRUE(render.calls.empty());
  ASSERT_EQ(render.RecordEndScene(), QS_OK);
  ASSERT_EQ(render.Replay(), QS_OK);
  // The back buffer is set, then the target, then the back buffer again, and the texture change of
  // context ends the merge, giving three separate draws.
  EXPECT_EQ(Calls("SetRenderTarget"), (std::vector<std::string>{"SetRenderTarget null", "SetRenderTarget t1",
                                                                "SetRenderTarget null"}));
  EXPECT_EQ(Calls("Draw").size(), 3u);

  // Flush replays what is recorded so far, and the scene stays open.
  render.calls.clear();
  {
    Graphics g(target.get());
    g.Clear(render::kClearTarget, {0, 0, 0, 0}, 1.0f, 0);
    // Flush replays what is recorded up to this point while the scene stays open; EndScene is
    // replayed only when the context ends.
    EXPECT_EQ(g.Flush(), QS_OK);
    EXPECT_EQ(render.calls, (std::vector<std::string>{"BeginScene", "SetRenderTarget t1", "Clear 1 0 0 0 0 1 0"}));
    EXPECT_TRUE(render.IsInScene());
  }
  EXPECT_EQ(render.calls.back(), "EndScene");
}

}  // namespace
