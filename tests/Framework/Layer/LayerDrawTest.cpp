// Content layers drawn through the drawing context over the recording back end: where the
// quads land, their colour, tint and blending, and the context left as it was found.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/Vertex.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "tests/support/RecordingRender.h"

namespace {

using render::SVertex2D;

class LayerDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(render.Init(), QS_OK); }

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
  std::vector<SVertex2D> Quads(std::size_t count) const {
    const auto& bytes =
        static_cast<test::MemoryBuffer*>(render::GetVertexCache<SVertex2D>(render)->GetPrimaryBuffer())->Bytes();
    std::vector<SVertex2D> out(4 * count);
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(SVertex2D));
    return out;
  }
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : render.calls) {
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
  }

  test::RecordingRender render;
};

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
  const std::vector<SVertex2D> quads = Quads(2);
  // Tinted: 4 x 4 scaled by 2 at (10, 20); plain: 4 x 4 at (110, 20). Pixel centres sit half
  // a pixel up and left.
  const float tx[] = {9.5f, 17.5f, 17.5f, 9.5f}, ty[] = {19.5f, 19.5f, 27.5f, 27.5f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(quads[static_cast<std::size_t>(i)].x, tx[i]);
    EXPECT_FLOAT_EQ(quads[static_cast<std::size_t>(i)].y, ty[i]);
    EXPECT_FLOAT_EQ(quads[static_cast<std::size_t>(i) + 4].x, tx[i] + 100.0f - (i == 1 || i == 2 ? 4.0f : 0.0f));
    EXPECT_EQ(quads[static_cast<std::size_t>(i)].diffuse, 0x3FFF7F00u);      // alpha 0.5 x 0.5
    EXPECT_EQ(quads[static_cast<std::size_t>(i)].specular, 0x7F80u);         // tint 0.5
    EXPECT_EQ(quads[static_cast<std::size_t>(i) + 4].diffuse, 0x7FFFFFFFu);  // white at 0.5
  }
  // Additive for the tinted one, alpha blending for the plain one.
  EXPECT_EQ(Calls("SetBlendMode"), (std::vector<std::string>{"SetBlendMode 2", "SetBlendMode 1"}));
  EXPECT_EQ(Calls("DrawIndexedPrimitive").size(), 2u);
}

TEST_F(LayerDrawTest, ImageLayerOwnsOnlyWhatItIsGivenToOwn) {
  render::Image borrowed(render.MakeTexture("B", 8, 2));
  layer::ImageLayer l;
  l.SetImage(std::make_unique<render::Image>(render.MakeTexture("O", 4, 4)));
  EXPECT_TRUE(l.OwnsImage());
  l.SetImage(l.GetImage(), true);  // the same owned image again: kept
  ASSERT_NE(l.GetImage(), nullptr);
  EXPECT_EQ(l.GetImage()->GetWidth(), 4u);
  l.SetImage(&borrowed);  // the owned one goes (ASan sees a leak or a double free otherwise)
  EXPECT_FALSE(l.OwnsImage());
  l.UpdateBounds();
  EXPECT_EQ(l.GetOwnBounds().max.x, 8.0f);
  EXPECT_EQ(l.GetOwnBounds().max.y, 2.0f);
}

}  // namespace
