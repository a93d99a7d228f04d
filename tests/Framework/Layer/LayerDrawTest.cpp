// Content layers drawn through the drawing context over the recording back end: where the
// quads land, their colour, tint and blending, and the context left as it was found.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Particles/ParticleEmitter.h"
#include "Core/Render/Font.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/Vertex.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/ParticlesLayer.h"
#include "Framework/Layer/TextLayer.h"
#include "tests/support/RecordingRender.h"

namespace {

using render::SVertex2D;

// Each test gets a fresh recording render, initialised in SetUp. Frame records one scene and
// replays it, Quads reads back the vertices that scene wrote, and Calls filters the call log of
// the last Frame.
class LayerDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(render.Init(), QS_OK); }

  // Clearing the log first means Calls sees only this frame. The Graphics lives in an inner block,
  // so its destructor runs before the scene is closed. The result is the replay's, while begin and
  // end are only checked.
  QSResultEnum Frame(const std::function<void(render::Graphics&)>& draw) {
    render.calls.clear();
    EXPECT_EQ(render.RecordBeginScene(), QS_OK);
    {
      render::Graphics graphics(&render);
      draw(graphics);
    }
    EXPECT_EQ(render.RecordEndScene(), QS_OK);
    return render.Replay();
  }
  // Copies the first count quads, four vertices each, from the start of the SVertex2D cache's
  // primary buffer. This assumes the frame's quads sit there in draw order.
  std::vector<SVertex2D> Quads(std::size_t count) const {
    const auto& bytes =
        static_cast<test::MemoryBuffer*>(render::GetVertexCache<SVertex2D>(render)->GetPrimaryBuffer())->Bytes();
    std::vector<SVertex2D> out(4 * count);
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(SVertex2D));
    return out;
  }
  // The compare against position 0 is a starts-with test, so "SetBlendMode" matches "SetBlendMode
  // 2". Matches keep their recorded order.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : render.calls) {
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
  }

  test::RecordingRender render;
};

// The root sits at (10, 20) with alpha 0.5. The empty image layer has no image and must add no
// quad. Every piece of context state set before the draw must read the same after it.
TEST_F(LayerDrawTest, ImagesDrawAtTheirWorldPlaceWithTheirColourAndLeaveTheContextAsItWas) {
  render::Image picture(render.MakeTexture("P", 4, 4));
  layer::Layer root;
  layer::ImageLayer tinted(&picture), plain(&picture), empty;
  root.SetPosition(10, 20);
  root.SetAlpha(0.5f);
  root.AddChild(&tinted);
  root.AddChild(&plain);
  root.AddChild(&empty);
  tinted.SetScale(2, 2);
  tinted.SetAlpha(0.5f);
  tinted.SetColor({1.0f, 0.5f, 0.0f, 0.9f});  // the layer's own colour alpha is not used
  tinted.SetTintMode(true);
  tinted.SetTint(0.5f);
  tinted.SetAdditive(true);
  plain.SetPosition(100, 0);

  layer::Transform outer;
  // Colour, tint, transform and opaque blending are set on the context first. The checks after
  // DrawTree show that each was put back, even though the layers changed them while drawing.
  ASSERT_EQ(Frame([&](render::Graphics& g) {
              g.SetColorRGBA(0.1f, 0.2f, 0.3f, 0.4f);
              g.tint = 0.7f;
              g.transform = &outer;
              ASSERT_EQ(g.SetBlendMode(render::BlendOpaque), QS_OK);
              ASSERT_EQ(root.DrawTree(&g), QS_OK);
              EXPECT_EQ(g.color.r, 0.1f);
              EXPECT_EQ(g.color.a, 0.4f);
              EXPECT_EQ(g.tint, 0.7f);
              EXPECT_EQ(g.transform, &outer);
              EXPECT_EQ(g.GetShaderMode(), render::kShaderTexturedMult);
              EXPECT_EQ(g.GetState().blend, render::BlendOpaque);
            }),
            QS_OK);
  // Only two quads are read, because the empty layer contributes none.
  const std::vector<SVertex2D> quads = Quads(2);
  // Tinted: 4 x 4 scaled by 2 at (10, 20); plain: 4 x 4 at (110, 20). Pixel centres sit half
  // a pixel up and left.
  const float tx[] = {9.5f, 17.5f, 17.5f, 9.5f}, ty[] = {19.5f, 19.5f, 27.5f, 27.5f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(quads[static_cast<std::size_t>(i)].x, tx[i]);
    EXPECT_FLOAT_EQ(quads[static_cast<std::size_t>(i)].y, ty[i]);
    // The plain layer is unscaled, so its right corners are 110 + 4 − 0.5 = 113.5. That equals the
    // tinted 17.5 + 100 − 4.
    EXPECT_FLOAT_EQ(quads[static_cast<std::size_t>(i) + 4].x, tx[i] + 100.0f - (i == 1 || i == 2 ? 4.0f : 0.0f));
    // The context colour 0.1, 0.2, 0.3 does not reach the quad: red stays full and green is the
    // layer's 0.5.
    EXPECT_EQ(quads[static_cast<std::size_t>(i)].diffuse, 0x3FFF7F00u);      // alpha 0.5 x 0.5
    // The tint comes from the layer's 0.5, not the context's 0.7.
    EXPECT_EQ(quads[static_cast<std::size_t>(i)].specular, 0x7F80u);         // tint 0.5
    EXPECT_EQ(quads[static_cast<std::size_t>(i) + 4].diffuse, 0x7FFFFFFFu);  // white at 0.5
  }
  // Additive for the tinted one, alpha blending for the plain one.
  EXPECT_EQ(Calls("SetBlendMode"), (std::vector<std::string>{"SetBlendMode 2", "SetBlendMode 1"}));
  // Two draws only: the layer without an image issues none.
  EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 2u);
}

TEST_F(LayerDrawTest, ImageLayerOwnsOnlyWhatItIsGivenToOwn) {
  render::Image borrowed(render.MakeTexture("B", 8, 2));
  layer::ImageLayer l;
  // Handing over a unique_ptr makes the layer the owner.
  l.SetImage(std::make_unique<render::Image>(render.MakeTexture("O", 4, 4)));
  EXPECT_TRUE(l.OwnsImage());
  l.UpdateBounds();
  EXPECT_EQ(l.GetOwnBounds().max.x, 4.0f);
  // Passing back its own pointer with the owning flag set must neither free it nor drop it.
  l.SetImage(l.GetImage(), true);  // the same owned image again: kept
  ASSERT_NE(l.GetImage(), nullptr);
  EXPECT_EQ(l.GetImage()->GetWidth(), 4u);
  l.SetImage(&borrowed);  // the owned one goes (ASan sees a leak or a double free otherwise)
  EXPECT_FALSE(l.OwnsImage());
  l.UpdateBounds();  // a new image is measured again
  // The bounds are now the borrowed image's 8 x 2.
  EXPECT_EQ(l.GetOwnBounds().max.x, 8.0f);
  EXPECT_EQ(l.GetOwnBounds().max.y, 2.0f);
}

// Ten pixels per character, twenty high, base line at 15; notes what each draw saw.
class BlockFont final : public render::Font {
 public:
  // Base 15 of a 20 size puts the base-line case at y −15 to 5.
  BlockFont() {
    mBase = 15.0f;
    mSize = 20.0f;
  }
  QSResultEnum Destroy() override { return QS_OK; }
  QSResultEnum DoLoad() override { return QS_OK; }
  QSResultEnum DoUnLoad() override { return QS_OK; }
  bool HasChar(std::uint32_t) const override { return true; }
  // Calls without a context only measure. Calls with one note the text, the box width, whether the
  // context's current font is this one, and the context alpha in hundredths. They then return
  // result, so a test can make drawing fail.
  QSResultEnum DrawText(render::Graphics* context, render::DrawTextParam*, std::wstring_view text,
                        const render::TextFormat& format, float* outWidth, float* outHeight) override {
    if (outWidth) *outWidth = 10.0f * static_cast<float>(text.size());
    if (outHeight) *outHeight = 20.0f;
    if (context) {
      draws.push_back(std::wstring(text) + L" box=" + std::to_wstring(static_cast<int>(format.boxWidth)) +
                      (context->font == this ? L" font" : L" other") +
                      L" a=" + std::to_wstring(static_cast<int>(context->color.a * 100.0f)));
    }
    return result;
  }
  std::vector<std::wstring> draws;
  QSResultEnum result = QS_OK;
};

// Wraps a font that the test keeps on its stack in a resource handle, with SetUncounted.
resource::ResourcePtr Handle(render::Font* font) {
  resource::ResourcePtr handle;
  handle.SetUncounted(font);
  return handle;
}

// "abcd" measures 40 x 20. Align codes move the box: 1 ends at the origin, 2 centres on it and 3
// on y puts the base line there. With no font or no text the box stays inverted, FLT_MAX above
// −FLT_MAX.
TEST(TextLayerTest, BoundsFollowAlignmentAndEveryChangeOfTextFontOrFormat) {
  BlockFont font;
  struct Case {
    const char* name;
    std::function<void(layer::TextLayer&)> change;
    math::Vector3 min, max;
  };
  const Case cases[] = {
      {"left, top", [](layer::TextLayer&) {}, {0, 0, 0}, {40, 20, 0}},
      {"right, bottom", [](layer::TextLayer& t) { t.SetAlign(1, 1); }, {-40, -20, 0}, {0, 0, 0}},
      {"centred", [](layer::TextLayer& t) { t.SetAlign(2, 2); }, {-20, -10, 0}, {20, 10, 0}},
      {"on the base line", [](layer::TextLayer& t) { t.SetAlign(0, 3); }, {0, -15, 0}, {40, 5, 0}},
      {"new text", [](layer::TextLayer& t) { t.SetText(L"ab"); }, {0, 0, 0}, {20, 20, 0}},
      {"no font", [](layer::TextLayer& t) { t.SetFont(resource::ResourcePtr()); },
       {FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}},
      {"empty text", [](layer::TextLayer& t) { t.SetText(L""); },
       {FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer::Layer root;
    layer::TextLayer text(Handle(&font), L"abcd");
    root.AddChild(&text);
    root.UpdateBounds();  // measured once before the change: the change must invalidate it
    c.change(text);
    root.UpdateBounds();
    // The root is untransformed, so its parent box is exactly the text layer's box.
    EXPECT_EQ(root.GetParentBox().min.x, c.min.x);
    EXPECT_EQ(root.GetParentBox().min.y, c.min.y);
    EXPECT_EQ(root.GetParentBox().max.x, c.max.x);
    EXPECT_EQ(root.GetParentBox().max.y, c.max.y);
  }
}

TEST(TextLayerTest, SnapToPixelsPutsTheBlockCornerOnWholePixelsAndOnlyMovesWhenNeeded) {
  BlockFont font;
  layer::TextLayer text(Handle(&font), L"abcde");  // 50 x 20
  text.SetAlign(2, 2);                             // corner at (-25, -10)
  text.SetPosition(10.3f, 7.6f);
  // The block corner at x is 10.3 − 25 = −14.7, which floors to −15, so x drops 0.3 to 10. At y,
  // 7.6 − 10 = −2.4 floors to −3, giving 7.
  text.SnapToPixels();
  EXPECT_EQ(text.GetPosition().x, 10.0f);  // -14.7 → -15
  EXPECT_EQ(text.GetPosition().y, 7.0f);   // -2.4 → -3
  // DrawTree consumes the changed flag.
  ASSERT_EQ(text.DrawTree(nullptr), QS_OK);
  EXPECT_FALSE(text.IsTransformChanged());
  // The corner is already whole, so a second snap must not mark the transform changed.
  text.SnapToPixels();
  EXPECT_FALSE(text.IsTransformChanged());
}

TEST_F(LayerDrawTest, TextDrawsInItsOwnFontAndKeepsItsText) {
  BlockFont font, contextFont;
  layer::Layer root;
  // The extra arguments are box width 120, first-line indent 8, line alignment 3 and no letter
  // justifying, as the checks below confirm.
  layer::TextLayer plain(Handle(&font), L"hello"), boxed(Handle(&font), L"wrapped", 120.0f, 8.0f, 3, false),
      empty(Handle(&font), L"");
  root.SetAlpha(0.5f);
  root.AddChild(&plain);
  root.AddChild(&boxed);
  root.AddChild(&empty);
  EXPECT_EQ(boxed.GetFormat().firstLineIndent, 8.0f);
  EXPECT_EQ(boxed.GetFormat().lineAlignment, 3);
  EXPECT_FALSE(boxed.GetFormat().justifyLetters);
  ASSERT_EQ(Frame([&](render::Graphics& g) {
              // The context carries another font; each layer must draw in its own font and hand
              // the context's font back.
              g.font = &contextFont;
              ASSERT_EQ(root.DrawTree(&g), QS_OK);
              EXPECT_EQ(g.font, &contextFont);
              // The second pass fails at "hello", so the log gets just one more line, and
              // "wrapped" is not drawn again. Empty text adds no line in either pass. a=50 is the
              // root's alpha reaching the context colour.
              font.result = static_cast<QSResultEnum>(5);
              EXPECT_EQ(root.DrawTree(&g), 5);  // the font's failure comes back
              EXPECT_EQ(g.font, &contextFont);
            }),
            QS_OK);
  EXPECT_EQ(font.draws, (std::vector<std::wstring>{L"hello box=0 font a=50", L"wrapped box=120 font a=50",
                                                   L"hello box=0 font a=50"}));
  EXPECT_EQ(plain.GetText(), L"hello");
  // The font left on the context is never drawn with.
  EXPECT_TRUE(contextFont.draws.empty());
}

TEST_F(LayerDrawTest, ParticlesLayerDrawsNothingWithoutParticlesAndOwnsOnlyWhatItIsGiven) {
  layer::ParticlesLayer particles;
  particles.SetParticles(std::make_unique<render::ParticleEmitter>(nullptr, 0));
  EXPECT_TRUE(particles.OwnsParticles());
  // Its own owned pointer, handed back as owned, must not be freed.
  particles.SetParticles(particles.GetParticles(), true);  // the same one again: kept
  ASSERT_NE(particles.GetParticles(), nullptr);
  render::ParticleEmitter borrowed(nullptr, 0);
  particles.SetParticles(&borrowed);  // the owned one goes
  EXPECT_FALSE(particles.OwnsParticles());
  // Drawing with no particles must leave the additive blending set before it untouched.
  ASSERT_EQ(Frame([&](render::Graphics& g) {
              ASSERT_EQ(g.SetBlendMode(render::BlendAdditive), QS_OK);
              EXPECT_EQ(particles.DrawTree(&g), QS_OK);
              EXPECT_EQ(g.GetState().blend, render::BlendAdditive);
            }),
            QS_OK);
  // An emitter made from nullptr and 0 produces no indexed draw.
  EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
  // No bounds of its own: never hit.
  EXPECT_FALSE(particles.HasOwnBounds());
}

}  // namespace
